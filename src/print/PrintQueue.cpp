#include "print/PrintQueue.h"

#include "print/PrintScheduler.h"
#include "res/FileErrors.h"
#include "res/StringTable.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QList>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The toolkit keeps the print dialog's scheduler options (job options, the printer's own
// settings) under this engine property, as name and value pairs.
constexpr auto kSchedulerOptionsProperty = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);

// The scheduler's options of one job, freed with it.
class JobOptions
{
public:
    JobOptions() = default;
    ~JobOptions() { cupsFreeOptions(count_, options_); }
    JobOptions(const JobOptions&) = delete;
    JobOptions& operator=(const JobOptions&) = delete;

    void Set(const QByteArray& name, const QByteArray& value)
    {
        count_ = cupsAddOption(name.constData(), value.constData(), count_, &options_);
    }
    int Count() const { return count_; }
    cups_option_t* Options() const { return options_; }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// "Custom.WIDTHxLENGTHmm" to the hundredth of a millimetre: in this form the scheduler
// passes the size on as it is, where a size it has to find for itself is cut to whole
// points.
QByteArray CustomSizeName(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return "Custom." + QByteArray::number(mm.width(), 'f', 2) + 'x' + QByteArray::number(mm.height(), 'f', 2) + "mm";
}

void SetPrinterOptions(const QPrinter& printer, const QueueTraits& queue, QueueHandOver handOver,
                       JobOptions& options)
{
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList chosen = engine->property(kSchedulerOptionsProperty).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            options.Set(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
    }
    const QPageLayout layout = printer.pageLayout();
    const QByteArray size = CustomSizeName(layout.pageSize());
    options.Set("media", size);
    options.Set("PageSize", size);
    // Only what is meant: a landscape page is turned onto the paper the way the queue's
    // description turns landscape pages (4 a quarter turn anticlockwise, 5 clockwise).
    // An empty "landscape" would read as false.
    if (layout.orientation() == QPageLayout::Landscape)
        options.Set("orientation-requested", queue.landscapeTurn < 0 ? "5" : "4");
    // A driver that renders PostScript with Ghostscript gets the pages turned into
    // PostScript by Ghostscript as well: the other converter writes each page's size in
    // whole points rounded up, and keeps the size of the page before when the next is
    // within 5 points of it, so labels of close lengths came out at one length.
    if (queue.rendersWithGhostscript)
        options.Set("pdftops-renderer", "gs");
    if (printer.copyCount() > 1 && handOver == QueueHandOver::OnTheJobsPaper) {
        options.Set("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            options.Set("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.Set("sides", "one-sided"); break;
    case QPrinter::DuplexLongSide: options.Set("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.Set("sides", "two-sided-short-edge"); break;
    case QPrinter::DuplexAuto:
        options.Set("sides",
                    layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    }
}

// Why the scheduler did not take the job, in the interface's language: the client library
// says "No such file or directory" both when the scheduler has stopped and when the queue
// has been deleted, so those are asked again; a refusal the program knows by its status
// gets a text of its own, any other the scheduler's own words as the detail.
void SayWhyNotTaken(const QByteArray& queue, PrintOutcome& outcome)
{
    const ipp_status_t status = cupsLastError();
    const QString said = QString::fromUtf8(cupsLastErrorString());
    const QString name = QString::fromUtf8(queue);
    switch (AskQueueState(queue)) {
    case QueueState::SchedulerGone:
        outcome.error = LoadResString(Ids::kCliSchedulerGone);
        outcome.gone = PrintOutcome::Gone::Scheduler;
        return;
    case QueueState::QueueGone:
        outcome.error = LoadResString(Ids::kCliQueueGone).arg(name);
        outcome.gone = PrintOutcome::Gone::Queue;
        return;
    case QueueState::There: break;
    }
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        outcome.error = LoadResString(Ids::kPrintQueueNotAccepting).arg(name);
        break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
        outcome.error = LoadResString(Ids::kPrintNotAllowed).arg(name);
        break;
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        outcome.error = LoadResString(Ids::kPrintSchedulerBusy);
        break;
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        outcome.error = LoadResString(Ids::kPrintJobTooLarge);
        break;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_DOCUMENT_UNPRINTABLE:
        outcome.error = LoadResString(Ids::kPrintFormatRefused).arg(name);
        break;
    case IPP_STATUS_ERROR_NOT_FOUND:
        outcome.error = LoadResString(Ids::kCliQueueGone).arg(name);
        outcome.gone = PrintOutcome::Gone::Queue;
        break;
    default: outcome.error = LoadResString(Ids::kPrintSchedulerRefused).arg(said); break;
    }
}

} // namespace

PrintOutcome SendToQueue(const QPrinter& printer, const QueueTraits& queueTraits, const QString& spoolPath,
                         const QString& jobName, QueueHandOver handOver, int documents)
{
    PrintOutcome outcome;
    // A queue named "name/instance" is the queue "name" with saved settings of its own;
    // the settings are already in `printer`.
    const QByteArray queue = printer.printerName().section(u'/', 0, 0).toUtf8();
    if (queue.isEmpty()) {
        outcome.error = LoadResString(Ids::kCliNoPrinter);
        return outcome;
    }
    JobOptions options;
    SetPrinterOptions(printer, queueTraits, handOver, options);
    // Said to be PDF that the scheduler's first step has already made, the file skips that
    // step, which would put every page on the job's one paper size.
    const char* format = handOver == QueueHandOver::PagesAsDrawn ? "application/vnd.cups-pdf" : CUPS_FORMAT_AUTO;
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), jobName.toUtf8().constData(),
                                    options.Count(), options.Options());
    if (jobId <= 0) {
        SayWhyNotTaken(queue, outcome);
        return outcome;
    }
    QFile spool(spoolPath);
    if (!spool.open(QIODevice::ReadOnly)) {
        const int error = errno;
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
        outcome.error = LoadResString(Ids::kPrintSpoolUnreadable).arg(FileErrorText(error));
        return outcome;
    }
    const QByteArray bytes = spool.readAll();
    const QByteArray documentName = QFileInfo(spoolPath).fileName().toUtf8();
    for (int document = 0; document < std::max(documents, 1); ++document) {
        const bool last = document + 1 >= std::max(documents, 1);
        bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), jobId, documentName.constData(), format,
                                      last ? 1 : 0) == HTTP_STATUS_CONTINUE;
        sent = sent && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                           HTTP_STATUS_CONTINUE;
        const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
        if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
            // Asked before the cancel, whose own answer would replace the scheduler's.
            SayWhyNotTaken(queue, outcome);
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
            return outcome;
        }
    }
    outcome.printed = true;
    outcome.jobId = jobId;
    return outcome;
}

ChosenLabels TakeChosenLabels(QPrinter& printer, std::size_t count)
{
    std::optional<QPageRanges> ranges;
    QString given;
    if (printer.printRange() == QPrinter::PageRange)
        ranges = printer.pageRanges();
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    // The dialog of a scheduler's queue passes a range typed as "Pages" on as this option.
    if (QPrintEngine* engine = printer.printEngine()) {
        QStringList options = engine->property(kSchedulerOptionsProperty).toStringList();
        for (qsizetype i = 0; i + 1 < options.size();) {
            if (options[i] == u"page-ranges") {
                given = options[i + 1];
                ranges = QPageRanges::fromString(given);
                options.remove(i, 2);
            } else {
                i += 2;
            }
        }
        engine->setProperty(kSchedulerOptionsProperty, options);
    }
    ChosenLabels labels;
    for (std::size_t i = 0; i < count; ++i)
        if (!ranges || ranges->contains(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX))))
            labels.indexes.push_back(i);
    if (ranges && labels.indexes.empty()) {
        labels.chosen = false;
        labels.range = given.isEmpty() ? ranges->toString() : given;
    }
    return labels;
}

namespace {

// The queue's printer description as the scheduler serves it; empty when there is none.
QByteArray QueueDescription(const QString& queueName)
{
    const QByteArray queue = queueName.section(u'/', 0, 0).toUtf8();
    QTemporaryFile description;
    if (queue.isEmpty() || !description.open())
        return {};
    const QByteArray resource = "/printers/" + queue + ".ppd";
    if (cupsGetFd(CUPS_HTTP_DEFAULT, resource.constData(), description.handle()) != HTTP_STATUS_OK)
        return {};
    description.seek(0);
    return description.readAll();
}

} // namespace

namespace {

bool RendersWithGhostscript(const QByteArray& description)
{
    const qsizetype start = description.indexOf("*FoomaticRIPCommandLine:");
    if (start < 0)
        return false;
    const qsizetype end = description.indexOf("*End", start);
    const QByteArray command = description.mid(start, end < 0 ? -1 : end - start);
    return command.contains("\"gs ") || command.contains(" gs ");
}

// The text between the first pair of quotes on a description's line.
QByteArray QuotedValue(const QByteArray& line)
{
    const qsizetype open = line.indexOf('"');
    const qsizetype close = line.indexOf('"', open + 1);
    return open < 0 || close < 0 ? QByteArray() : line.mid(open + 1, close - open - 1).simplified();
}

// Ghostscript's raster device takes a listed size for a page whose edges both lie within
// this share of the size's.
constexpr double kListedSizeReach = 0.01;

bool Near(double value, double listed)
{
    return listed > 0 && std::abs(value - listed) / listed < kListedSizeReach;
}

// The listed size's edge that the page's width meets when the size would take the page
// (either way round); 0 when it would not.
double WidthTaking(const QSizeF& page, const QSizeF& listed)
{
    if (Near(page.width(), listed.width()) && Near(page.height(), listed.height()))
        return listed.width();
    if (Near(page.width(), listed.height()) && Near(page.height(), listed.width()))
        return listed.height();
    return 0;
}

} // namespace

QueueTraits ReadQueueTraits(const QString& queueName)
{
    const QByteArray description = QueueDescription(queueName);
    QueueTraits traits;
    traits.rendersWithGhostscript = RendersWithGhostscript(description);
    bool takesSchedulerRaster = false;
    ListedSizes listed;
    constexpr QByteArrayView kLandscape("*LandscapeOrientation:");
    constexpr QByteArrayView kCustomWidth("*ParamCustomPageSize Width:");
    for (const QByteArray& given : description.split('\n')) {
        const QByteArray line = given.trimmed();
        if (line.startsWith(kLandscape)) {
            traits.landscapeTurn = line.mid(kLandscape.size()).trimmed() == "Minus90" ? -90 : 90;
        } else if (line.startsWith("*cupsFilter:") || line.startsWith("*cupsFilter2:")) {
            // "TYPE COST PROGRAM", or "TYPE OUTPUT-TYPE COST PROGRAM": a driver filter that
            // takes the scheduler's raster.
            takesSchedulerRaster = takesSchedulerRaster || QuotedValue(line).startsWith("application/vnd.cups-raster ");
        } else if (line.startsWith("*PaperDimension ")) {
            const QList<QByteArray> numbers = QuotedValue(line).split(' ');
            bool widthOk = false;
            bool lengthOk = false;
            const QSizeF size(numbers.value(0).toDouble(&widthOk), numbers.value(1).toDouble(&lengthOk));
            if (numbers.size() == 2 && widthOk && lengthOk && size.width() > 0 && size.height() > 0)
                listed.sizes.push_back(size);
        } else if (line.startsWith(kCustomWidth)) {
            // "ORDER points MIN MAX"
            const QList<QByteArray> words = line.mid(kCustomWidth.size()).simplified().split(' ');
            listed.narrowestCustomWidth = words.value(2).toDouble();
        }
    }
    if (traits.rendersWithGhostscript || takesSchedulerRaster)
        traits.nearSizes = std::move(listed);
    return traits;
}

double WidthClearOfListedSizes(const QSizeF& page, const ListedSizes& listed, double narrowest)
{
    QSizeF clear = page;
    // Each narrowing leaves behind every size that took the page; a narrower page may come
    // near another one, never again near those.
    for (std::size_t step = 0; step <= listed.sizes.size(); ++step) {
        double taking = 0;
        for (const QSizeF& size : listed.sizes)
            if (const double width = WidthTaking(clear, size); width > 0)
                taking = taking > 0 ? std::min(taking, width) : width;
        if (taking == 0)
            return clear.width();
        // The widest whole number of points beyond the reach: the PDF writer places what
        // it draws by the page's size in whole points, so a width between two would move
        // the label across the tape of a page drawn landscape.
        clear.setWidth(std::ceil(taking * (1.0 - kListedSizeReach)) - 1.0);
        if (clear.width() < std::max(narrowest, listed.narrowestCustomWidth))
            return page.width();
    }
    return page.width();
}
