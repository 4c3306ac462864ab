#pragma once
// The series window: many labels, one under another, each shown as the form's preview
// shows one (ruler and label, scrolling sideways when long), with the labels' count and
// the tape they take. Opened from a table or from several photos; its photos are read on
// a few threads while the window shows the labels that are done, and the photos and rows
// that cannot be used are listed in one message at the end. It prints through the form's
// print command, so the print dialog and its choices are the form's.

#include "draw/LabelDrawing.h"
#include "draw/LabelLayout.h"
#include "series/LabelSeries.h"
#include "settings/AppSettings.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CQuilletView;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;

// The labels one under another, each in a band as high as the form's preview.
class CSeriesPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Draws with `settings` and the scales and fonts of `scaling` (the form's preview's),
    // which must outlive it.
    CSeriesPreview(AppSettings& settings, const PreviewScaling& scaling, QWidget* parent = nullptr);
    ~CSeriesPreview() override;

    void Clear();
    // Lays the label out on this view and on `printer` (the stand-in printer when null)
    // and shows it after the others; false, leaving it out, when it would be longer than a
    // label may be.
    bool Add(SeriesLabel&& label, QPaintDevice* printer);

    std::size_t Count() const { return entries_.size(); }
    const SeriesLabel& Label(std::size_t index) const { return entries_[index].label; }
    // What is drawn of the label, in the preview and on the printed page; it shares the
    // label's photo, so it lasts until the series changes.
    LabelDrawing Drawing(std::size_t index) const { return entries_[index].Drawing(); }
    // The label's printed length, 0.01 mm, as measured on the printer it was laid out on.
    std::int32_t PrintedLength(std::size_t index) const;
    // The tape all the labels take, 0.01 mm: nothing is added between them.
    std::int64_t TotalPrintedLength() const;
    // The height of one label's band in pixels, and where band `index` starts in the
    // scrolled content.
    int BandHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry
    {
        SeriesLabel label;
        LabelTexts texts;
        LabelLayoutState layout;
        LabelDrawing Drawing() const { return {texts, &label.Thumbnail(), label.Photo()}; }
    };
    void UpdateScrollRanges();
    std::int32_t PreviewLength(const Entry& entry) const;

    AppSettings& settings_;
    const PreviewScaling& scaling_;
    std::vector<Entry> entries_;
};

class CSeriesView : public QWidget
{
    Q_OBJECT
public:
    // A window of its own beside `form`, whose print command it prints through. `settings`
    // are the run's; both must outlive the window.
    CSeriesView(AppSettings& settings, CQuilletView& form, QWidget* parent = nullptr);
    ~CSeriesView() override;
    CSeriesView(const CSeriesView&) = delete;
    CSeriesView& operator=(const CSeriesView&) = delete;

    // The series command: the open dialog (a table, or several photos), then the load.
    void OnOpenSeries();
    // Shows the window and loads a series: a table when `paths` is one ".csv" file,
    // otherwise the photos in their order. A load that runs is stopped first.
    void Load(const QStringList& paths);
    bool IsLoading() const { return loading_; }
    // The whole series as one job through the form's print command.
    void OnPrint();

    // Where the open dialog's choice comes from; empty for a cancelled dialog.
    using OpenDialogRunner = std::function<QStringList(QWidget* parent, const QString& filter)>;
    void SetOpenDialogRunner(OpenDialogRunner runner);

    CSeriesPreview* Preview() const { return preview_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* PrintButton() const { return printButton_; }
    QProgressBar* ProgressBar() const { return progressBar_; }

signals:
    // The load has ended and its message, if any, was shown.
    void seriesLoaded(int labels, int leftOut);

protected:
    void customEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StopLoading();
    void OnSeriesDone();
    void UpdateSummary();

    AppSettings& settings_;
    CQuilletView& form_;
    CSeriesPreview* preview_ = nullptr;
    QLabel* summary_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* printButton_ = nullptr;

    SeriesSource source_;
    std::vector<SeriesReject> rejects_;
    std::unique_ptr<QPrinter> layoutPrinter_; // the printer a print starts on, which measures the labels
    std::jthread worker_;
    int generation_ = 0; // tells a stopped load's late events from the current load's
    bool loading_ = false;
    bool placed_ = false; // put over the main window once, at its first showing
    OpenDialogRunner openDialogRunner_;
};
