#pragma once
// The label preview: a dark view with the ruler along its top and the label below it as
// it will print, scrolling sideways when the label is longer than the window. It keeps
// the label's texts, the last layout and the photo's thumbnail; the menu commands that
// reach it go on to the form view, which does all the editing.

#include "draw/LabelLayout.h"
#include "image/PhotoThumbnail.h"
#include "label/LabelArithmetic.h"
#include "label/LabelTexts.h"
#include "settings/AppSettings.h"
#include "shootinginfo/ShootingInfo.h"

#include <QAbstractScrollArea>
#include <QString>

#include <cstdint>

class QPaintDevice;
class QTimer;

// What the preview needs of the form view that owns it: somewhere to send the menu
// commands, and the label fields that say how the photo is turned.
class CPreviewHost
{
public:
    virtual bool OnCommand(int command) = 0;
    virtual const ShootingInfo& LabelFields() const = 0;

protected:
    ~CPreviewHost() = default;
};

class CSubScrollView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // The preview draws with the ruler unit and the font of `settings`, which must outlive
    // it.
    explicit CSubScrollView(AppSettings& settings, QWidget* parent = nullptr);
    ~CSubScrollView() override;

    // The form view that owns the preview: commands go there, and the photo's
    // orientation is read from its label fields.
    void SetFormView(CPreviewHost* formView) { formView_ = formView; }

    // Fixes the scale from the window's height, once, and makes the label fonts. Runs on
    // the first show when nobody called it before.
    void OnInitialUpdate();
    bool InitialUpdateDone() const { return initialUpdateDone_; }

    // Lays the label out on this view and on the printer a print starts on: the tape queue
    // printed on last, else the system's default printer (or on `printer` where one is
    // given, as tests do). Laid out before the print scheduler has
    // answered, on the stand-in, it is laid out again once the scheduler answers.
    void RecalcLabelLayout();
    void RecalcLabelLayout(QPaintDevice* printer);
    // What the preview tells a screen reader: the label's texts, one a line.
    QString LabelDescription() const;
    // Back to the label's start, then repaints at once.
    void ScrollToOriginAndRepaint();

    // The photo as the label uses it: the thumbnail's size and the orientation of the
    // form's label fields.
    PhotoShape Photo() const;

    // Forwards a menu command to the form view; false without a form view or for a
    // command the preview does not pass on.
    bool OnCommand(int command);
    // Zoom in is possible below the largest step, zoom out only above the smallest.
    static bool IsZoomInEnabled(float zoomFactor);
    static bool IsZoomOutEnabled(float zoomFactor);

    // The scales and fonts the label is shown with (the form's zoom and the preferences
    // change them).
    PreviewScaling scaling;

    // The label's data.
    LabelTexts texts;
    LabelLayoutState layout;
    PhotoThumbnail thumbnail;
    QString photoPath;

    // 0.01 mm: the scrollable width (label length + 10 mm once painted) and the height
    // the initial update found for ruler and label.
    std::int32_t scrollWidth = 0;
    std::int32_t usableHeight = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();
    void DescribeLabel();

    AppSettings& settings_;
    CPreviewHost* formView_ = nullptr;
    // Watches for the print scheduler's first answer after a layout made without it.
    QTimer* schedulerWatch_ = nullptr;
    bool initialUpdateDone_ = false;
};
