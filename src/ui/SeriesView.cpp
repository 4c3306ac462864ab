/*
 * Loads a series of labels on a worker thread, shows them as bands in a scrolling view and prints
 * them as one job. The worker's results come back as events posted to the window, so the labels,
 * the rejects and the widgets change on the GUI thread. Each label event goes to the preview,
 * which lays the label out and keeps it or turns it down; the done event ends the load and reports
 * what was left out. Starting a load or closing the window joins the worker and raises the
 * generation number, so that events still queued are ignored.
 */
#include "ui/SeriesView.h"

#include "draw/DarkPalette.h"
#include "draw/DeviceCanvas.h"
#include "draw/LabelPreview.h"
#include "label/LabelGeometry.h"
#include "print/LabelPrinting.h"
#include "print/PrinterPage.h"
#include "label/PhotoLoadOutcome.h"
#include "res/StringTable.h"
#include "res/FileErrors.h"
#include "series/SeriesProblemText.h"
#include "text/OneDecimal.h"
#include "text/TextRules.h"
#include "ui/MessageBox.h"
#include "ui/OpenDialogFilter.h"
#include "ui/QuilletView.h"
#include "ui/ScreenFit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The height of the form's preview, which every band takes: the label at the largest zoom
// ends at its bottom (15 mm of ruler and 1.4 × 18 mm of label, at the fit scale).
constexpr std::int32_t kBandLength = 4020;
// A strip of the window's ground between two bands, in pixels.
constexpr int kBandGap = 4;
// Bands the window shows at first.
constexpr int kBandsShown = 4;

// The numbers are registered at run time, so they cannot serve as switch labels; customEvent
// compares them one by one.
const QEvent::Type kSeriesLabelEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSeriesRejectEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSeriesDoneEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// What the loading thread hands over: a label, a photo left out, the end. Each carries the
// load it belongs to.
struct SeriesEvent : QEvent
{
    // The type decides which fields are filled: a label event sets index, line and label, a reject
    // event sets reject, and a done event sets none of them.
    SeriesEvent(QEvent::Type type, int loadGeneration) : QEvent(type), generation(loadGeneration) {}
    int generation;
    std::size_t index = 0;
    int line = 0;
    SeriesLabel label;
    SeriesReject reject;
};

} // namespace

// --- The preview of the series ---------------------------------------------------------

CSeriesPreview::CSeriesPreview(AppSettings& settings, const PreviewScaling& scaling, QWidget* parent)
    : QAbstractScrollArea(parent), settings_(settings), scaling_(scaling)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport itself, so Qt need not erase it first, which would
    // flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

CSeriesPreview::~CSeriesPreview() = default;

void CSeriesPreview::Clear()
{
    entries_.clear();
    UpdateScrollRanges();
    viewport()->update();
}

// The entry is built apart and stored last, so a label that is too long leaves the list and the
// scroll ranges as they were. The label has been moved from in either case; a caller that needs
// something from it afterwards must take it before the call.
bool CSeriesPreview::Add(SeriesLabel&& label, QPaintDevice* printer)
{
    Entry entry{std::move(label), {}, {}};
    // Read from entry.label, because the parameter was emptied by the move above.
    entry.texts = entry.label.Texts();
    RecalcLabelLayout(entry.layout, entry.texts, entry.label.Photo(), settings_, scaling_, *viewport(), printer);
    if (IsLabelTooLong(entry.layout.printedLength))
        return false;
    entries_.push_back(std::move(entry));
    UpdateScrollRanges();
    viewport()->update();
    return true;
}

std::int32_t CSeriesPreview::PrintedLength(std::size_t index) const
{
    return entries_[index].layout.printedLength;
}

std::int64_t CSeriesPreview::TotalPrintedLength() const
{
    // Summed in 64 bits, since many 32-bit lengths together could overflow 32.
    std::int64_t total = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        total += PrintedLength(i);
    return total;
}

int CSeriesPreview::BandHeight() const
{
    // Where the fit scale leaves the 4020 (40.2 mm) unchanged, 96 dpi gives about 152 pixels, and
    // the gap makes it 156. Painting and the scroll ranges both count in this height, so they must
    // go on sharing it.
    return HiMetricToPixels(ScaledLength(scaling_.fitScale, kBandLength), viewport()->logicalDpiY()) + kBandGap;
}

std::int32_t CSeriesPreview::PreviewLength(const Entry& entry) const
{
    return LabelLength(entry.layout.photoWidth, ScaledLength(scaling_.previewScale, LabelGeometry::kGap),
                       entry.layout.screenMetrics);
}

// Has to run after any change to the entries or to the viewport's size. The widest label sets the
// sideways range that all bands share. Ten bands of 156 pixels in a viewport 400 high give a
// vertical range of 0 to 1160; content that fits gives a range of 0, which hides the bar.
void CSeriesPreview::UpdateScrollRanges()
{
    QWidget* area = viewport();
    int widest = 0;
    for (const Entry& entry : entries_)
        widest = std::max(widest, PreviewPaintWidth(*area, QRect(), PreviewLength(entry)));
    const int high = static_cast<int>(entries_.size()) * BandHeight();
    horizontalScrollBar()->setRange(0, std::max(0, widest - area->width()));
    horizontalScrollBar()->setPageStep(std::max(1, area->width()));
    verticalScrollBar()->setRange(0, std::max(0, high - area->height()));
    verticalScrollBar()->setPageStep(std::max(1, area->height()));
    verticalScrollBar()->setSingleStep(std::max(1, BandHeight() / 4));
}

void CSeriesPreview::paintEvent(QPaintEvent* /*event*/)
{
    QWidget* area = viewport();
    QPainter painter(area);
    // Comes before the early return: with the opaque attribute set, nothing else would clear an
    // empty view. It also supplies the ground that shows in the gaps between bands.
    painter.fillRect(area->rect(), DarkPalette::kBackground);
    const int bandHeight = BandHeight();
    const int top = verticalScrollBar()->value();
    if (entries_.empty() || bandHeight <= kBandGap)
        return;
    // Each visible band is painted as the form paints its preview, into an image of the
    // band at the window's resolution, then put in its place.
    QImage band(std::max(1, area->width()), bandHeight - kBandGap, QImage::Format_RGB32);
    // QImage takes dots per metre: 96 dpi is 96 / 0.0254 = 3779.5, set as 3780. Left at its
    // default, the image could have a different resolution from the window, and lengths in
    // millimetres would come out at another size.
    band.setDotsPerMeterX(qRound(area->logicalDpiX() / 0.0254));
    band.setDotsPerMeterY(qRound(area->logicalDpiY() / 0.0254));
    const QRect client(QPoint(0, 0), band.size());
    // Bands above the viewport are skipped. With bands of 156 pixels and a scroll position of 400,
    // painting starts at band 2, whose y is 312 - 400 = -88, so its lower part shows at the top
    // edge.
    const std::size_t first = static_cast<std::size_t>(top / bandHeight);
    for (std::size_t i = first; i < entries_.size(); ++i) {
        const int y = static_cast<int>(i) * bandHeight - top;
        if (y >= area->height())
            break;
        const Entry& entry = entries_[i];
        {
            // The inner scope ends this painter before the image is drawn to the viewport and
            // before the next band opens another on it; an image takes one painter at a time.
            QPainter bandPainter(&band);
            const LabelDrawing drawing = entry.Drawing();
            DrawLabel(bandPainter, band, drawing,
                      PreviewPlacement(band, drawing, settings_, scaling_, entry.layout, client,
                                       QPoint(horizontalScrollBar()->value(), 0)));
        }
        painter.drawImage(0, y, band);
    }
}

void CSeriesPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void CSeriesPreview::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Every paint draws from the scroll positions; nothing is moved.
    viewport()->update();
}

// --- The series window -----------------------------------------------------------------

CSeriesView::CSeriesView(AppSettings& settings, CQuilletView& form, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings), form_(form)
{
    setWindowTitle(LoadResString(Ids::kSeriesTitle));
    setFont(form.font());
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, DarkPalette::kBackground);
    colors.setColor(QPalette::WindowText, DarkPalette::kText);
    setPalette(colors);

    summary_ = new QLabel(this);
    progressBar_ = new QProgressBar(this);
    progressBar_->setTextVisible(false);
    progressBar_->hide();
    printButton_ = new QPushButton(LoadResString(Ids::kFormPrint), this);
    printButton_->setEnabled(false);
    // The preview keeps a reference to the form's scaling, not a copy, so it sees later changes to
    // it.
    preview_ = new CSeriesPreview(settings_, form_.Preview()->scaling, this);

    auto* header = new QHBoxLayout;
    header->addWidget(summary_, 1);
    header->addWidget(progressBar_);
    header->addWidget(printButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(preview_, 1);

    connect(printButton_, &QPushButton::clicked, this, [this] { OnPrint(); });

    // As wide as the form's preview, and a few labels high.
    resize(FitWindowSize(QSize(form_.Preview()->width() + preview_->verticalScrollBar()->sizeHint().width() +
                                   2 * layout->contentsMargins().left(),
                               kBandsShown * preview_->BandHeight() + printButton_->sizeHint().height() +
                                   3 * layout->spacing()),
                         AvailableArea(*this), 0));
    // Needs the summary, the button and the preview, so it comes after all three are made. It sets
    // the text for an empty series.
    UpdateSummary();
}

CSeriesView::~CSeriesView()
{
    // The thread posts to this object, so it must have ended before any part of the window is
    // destroyed. Events still queued are removed by QObject's destructor.
    StopLoading();
}

void CSeriesView::SetOpenDialogRunner(OpenDialogRunner runner)
{
    openDialogRunner_ = std::move(runner);
}

void CSeriesView::OnOpenSeries()
{
    const QString filter = OpenDialogFilter(LoadResString(Ids::kSeriesTableFilter) + LoadResString(Ids::kOpenFilter));
    const QStringList chosen = openDialogRunner_ ? openDialogRunner_(this, filter)
                                                 : QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter);
    // A cancelled dialog gives an empty list and leaves the present series, even one still
    // loading, untouched.
    if (!chosen.isEmpty())
        Load(chosen);
}

void CSeriesView::Load(const QStringList& paths)
{
    // The order matters: once the old thread is joined it can post nothing more, and the new
    // number then outdates what it left in the queue. After a step from 3 to 4, a queued label of
    // load 3 cannot land in the cleared preview.
    StopLoading();
    ++generation_;
    preview_->Clear();
    rejects_.clear();
    if (!placed_) {
        // The first time, over the main window (the window manager would put it in the
        // screen's corner), and on the screen.
        placed_ = true;
        const QRect over = parentWidget() != nullptr ? parentWidget()->window()->frameGeometry() : QRect();
        if (!over.isEmpty()) {
            QRect placed(QPoint(0, 0), size());
            placed.moveCenter(over.center());
            if (const QScreen* screen = parentWidget()->window()->screen()) {
                const QRect area = screen->availableGeometry();
                // std::clamp needs an upper bound no lower than the lower one, which the max
                // ensures when the window is larger than the area; it then starts at the area's
                // left or top edge. With an area from 0 to 1919 and a width of 800, a left edge of
                // 1500 becomes 1119.
                placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())));
                placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height())));
            }
            move(placed.topLeft());
        }
    }
    show();
    raise();
    activateWindow();

    // Two or more .csv files do not count as tables; they go the way of photos.
    const bool table = paths.size() == 1 && paths.front().endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!table) {
        source_ = SeriesFromPhotos(paths, settings_);
    } else if (const int error = SeriesFromTable(paths.front(), settings_, source_); error != 0) {
        // No thread is started here and loading_ stays false, so the window is left empty with
        // printing disabled. The signal is still sent, so that a listener is told of the end of
        // this load too.
        UpdateSummary();
        ShowMessageBox(
            this,
            LoadResString(Ids::kSeriesTableUnreadable).arg(paths.front(), FileErrorText(error)),
            MessageIcon::Warning);
        emit seriesLoaded(0, 0);
        return;
    }

    // Like the main window, the series does not wait for the scheduler: until it has
    // answered, the labels are laid out on the stand-in printer.
    layoutPrinter_ = OpenStartingPrinter(settings_, SchedulerWait::None);
    // Set before UpdateSummary, which keeps the print button disabled while this is true.
    loading_ = true;
    progressBar_->setRange(0, static_cast<int>(source_.items.size()));
    progressBar_->setValue(0);
    // A progress bar whose range is 0 to 0 shows a busy animation, so it stays hidden when there
    // is nothing to load.
    progressBar_->setVisible(!source_.items.empty());
    UpdateSummary();

    // The thread gets its own copies: it reads nothing the window may change meanwhile.
    const int generation = generation_;
    // The resolution is read here, on the GUI thread, because widgets must not be used from
    // another one. Assigning to worker_ relies on StopLoading having joined the previous thread.
    worker_ = std::jthread([this, generation, items = source_.items, defaults = source_.defaults, settings = settings_,
                            pixelsPerInch = logicalDpiY()](std::stop_token stop) {
        // postEvent may be called from any thread and takes ownership of the event. The result
        // turns false once a stop is requested, and the callbacks pass it on to MakeSeriesLabels.
        // An event posted after that request does no harm, as its generation will be out of date.
        const auto post = [&](SeriesEvent* event) {
            QCoreApplication::postEvent(this, event);
            return !stop.stop_requested();
        };
        MakeSeriesLabels(items, settings, defaults, pixelsPerInch,
                         {[&](std::size_t index, SeriesLabel&& label) {
                              auto* event = new SeriesEvent(kSeriesLabelEvent, generation);
                              event->index = index;
                              event->line = items[index].line;
                              event->label = std::move(label);
                              return post(event);
                          },
                          [&](const SeriesReject& reject) {
                              auto* event = new SeriesEvent(kSeriesRejectEvent, generation);
                              event->reject = reject;
                              return post(event);
                          }});
        // Qt delivers events of equal priority to one receiver in the order they were posted, so
        // this one is handled after the labels and rejects posted before it. It is posted after a
        // stop as well.
        post(new SeriesEvent(kSeriesDoneEvent, generation));
    });
}

// Blocks the GUI thread until the worker has returned. It does nothing to events already queued,
// so a caller that keeps the window alive must raise generation_ afterwards. Calling it with no
// thread running is fine.
void CSeriesView::StopLoading()
{
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    loading_ = false;
}

void CSeriesView::customEvent(QEvent* event)
{
    if (event->type() != kSeriesLabelEvent && event->type() != kSeriesRejectEvent &&
        event->type() != kSeriesDoneEvent) {
        QWidget::customEvent(event);
        return;
    }
    auto* series = static_cast<SeriesEvent*>(event);
    if (series->generation != generation_)
        return; // from a load that was stopped
    if (event->type() == kSeriesLabelEvent) {
        // Copied before the label is moved into Add, since a label turned down there still needs
        // its path for the list of rejects.
        const QString photoPath = series->label.PhotoPath();
        if (!preview_->Add(std::move(series->label), layoutPrinter_.get()))
            rejects_.push_back({series->index, photoPath, series->line, LoadResult::kLabelTooLong});
    } else if (event->type() == kSeriesRejectEvent)
        rejects_.push_back(series->reject);
    else
        OnSeriesDone();
    // Counts what is finished either way: 7 labels shown and 2 left out put the bar at 9. A label
    // found too long counts among the rejects, so the bar moves for it too.
    progressBar_->setValue(static_cast<int>(preview_->Count() + rejects_.size()));
    UpdateSummary();
}

void CSeriesView::OnSeriesDone()
{
    // The done event is the last thing the thread posts, so this join has next to nothing to wait
    // for.
    if (worker_.joinable())
        worker_.join();
    // Cleared before UpdateSummary, which can then enable the print button ahead of any message.
    loading_ = false;
    progressBar_->hide();
    UpdateSummary();

    QStringList lines;
    if (!rejects_.empty()) {
        lines << LoadResString(Ids::kSeriesPhotosLeftOut);
        for (const SeriesReject& reject : rejects_)
            lines << reject.photoPath + QStringLiteral(": ") + UnusablePhotoReason(reject.photoPath, nullptr, reject.loadResult);
    }
    QStringList rows;
    for (const SeriesCsvProblem& problem : source_.problems)
        rows << SeriesProblemText(problem);
    // The blank line separates the two lists and is added when both exist. One photo and two rows
    // left out make six lines: heading, photo, blank, heading, row, row.
    if (!rows.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << LoadResString(Ids::kSeriesRowsLeftOut) << rows;
    }
    if (!lines.isEmpty())
        ShowMessageBox(this, lines.join(u'\n'), MessageIcon::Warning);
    emit seriesLoaded(static_cast<int>(preview_->Count()), static_cast<int>(rejects_.size()));
}

void CSeriesView::UpdateSummary()
{
    // Lengths are in 0.01 mm, so 12345 is passed on as 123.45 mm.
    summary_->setText(LoadResString(Ids::kSeriesSummary)
                          .arg(preview_->Count())
                          .arg(FormatMillimetres(static_cast<double>(preview_->TotalPrintedLength()) / 100.0)));
    printButton_->setEnabled(!loading_ && preview_->Count() > 0);
}

void CSeriesView::OnPrint()
{
    // The same condition that enables the button, repeated because OnPrint is public and can be
    // called without it.
    if (loading_ || preview_->Count() == 0)
        return;
    // The drawings refer to photos held by the preview's entries, so the series must not be
    // cleared or added to until PrintLabels returns.
    std::vector<LabelDrawing> labels;
    labels.reserve(preview_->Count());
    for (std::size_t i = 0; i < preview_->Count(); ++i)
        labels.push_back(preview_->Drawing(i));
    form_.PrintLabels(labels, SeriesPrintJobName(source_));
}

void CSeriesView::keyPressEvent(QKeyEvent* event)
{
    // Esc and the desktop's close key (Ctrl+W) close the window, as they close a dialog.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        // Goes through closeEvent, so the keys stop a running load just as the window's close
        // button does.
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSeriesView::closeEvent(QCloseEvent* event)
{
    // A closed window reads no more photos; what it shows stays until the next series.
    StopLoading();
    // Drops what the stopped thread left in the queue, the done event included: a load ended by
    // closing shows no message and sends no seriesLoaded.
    ++generation_;
    progressBar_->hide();
    // Loading is over by now, so the labels that arrived before the close become printable.
    UpdateSummary();
    QWidget::closeEvent(event);
}
