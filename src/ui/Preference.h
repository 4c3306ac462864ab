#pragma once
// The preferences dialog: the label's font face and style, the shooting-information
// fields the label shows, and the ruler's unit. OK writes the choices into the settings
// and re-creates the four preview fonts; Cancel leaves the settings as they were.

#include "label/LabelFonts.h"
#include "settings/AppSettings.h"

#include <QDialog>

#include <array>
#include <cstdint>

class CColorButtonBase;
class CColorCheckBox;
class CColorRadio;
class CFontComboBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class CPreference : public QDialog
{
    Q_OBJECT
public:
    // The sixteen field check boxes and then the two unit radios, in the order of the
    // display flags they stand for.
    static constexpr int kFieldCount = 16;
    static constexpr int kDisplayFlagCount = 18;

    // The dialog edits `settings`, which must outlive it; OK makes the fonts of `preview`
    // (the scaling of the view that shows the label, when there is one) again.
    explicit CPreference(AppSettings& settings, QWidget* parent = nullptr, PreviewScaling* preview = nullptr);

    // Runs the dialog modally: QDialog::Accepted after OK, QDialog::Rejected otherwise.
    int DoModal();

    // OK and Cancel, as their buttons do them.
    void OnOK();
    void OnCancel();

    // The controls, for the owner's tests to set and read.
    CColorCheckBox& FieldCheckBox(int k) { return *fieldBoxes_.at(static_cast<std::size_t>(k)); }
    CColorRadio& MmRadio() { return *mmRadio_; }
    CColorRadio& InchRadio() { return *inchRadio_; }
    CFontComboBox& FaceBox() { return *faceBox_; }
    QComboBox& StyleBox() { return *styleBox_; }

    // The style box entry for a weight and italic byte, and back.
    static int StyleIndexFor(std::int32_t fontWeight, std::int32_t fontItalic);
    struct FontStyle
    {
        std::int32_t fontWeight;
        std::int32_t fontItalic;
    };
    static FontStyle StyleForIndex(int index);

    // Makes the dialog no larger than `area` (a screen's free area) leaves room for; its
    // page scrolls where it does not fit. Done for the dialog's screen when it is made.
    void FitTo(const QRect& area);
    QScrollArea& Scroller() { return *scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClickedMm();
    void OnClickedInch();
    // Display flag k of the settings: the sixteen fields, then mm and inch.
    std::int32_t& DisplayFlag(int k) const;
    // The control of row k: a field check box, then the mm and inch radios.
    CColorButtonBase& RowButton(int k) const;

    AppSettings& settings_;
    PreviewScaling* preview_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QRect fontPanel_;
    QRect fieldPanel_;
    std::array<CColorCheckBox*, kFieldCount> fieldBoxes_{};
    CColorRadio* mmRadio_ = nullptr;
    CColorRadio* inchRadio_ = nullptr;
    CFontComboBox* faceBox_ = nullptr;
    QComboBox* styleBox_ = nullptr;
    // The face the box showed when the dialog opened: OK keeps the stored name unless the
    // user picked another.
    QString shownFace_;
};
