#include "print/PrintCommand.h"

#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "cli/SeriesJob.h"
#include "platform/ExitStatus.h"
#include "platform/PathBytes.h"
#include "print/LabelPrinting.h"
#include "print/PrintScheduler.h"
#include "print/PrinterPage.h"
#include "res/StringTable.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <vector>

namespace {

const QString kPrinter = QStringLiteral("printer");
const QString kCopies = QStringLiteral("copies");
constexpr int kMaxCopies = 999;

bool ParseCopies(const QString& text, int& copies)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > kMaxCopies)
        return false;
    copies = value;
    return true;
}

// --fit-tape takes no value: taken out before the options with values are read (up to a
// "--", after which everything is a photo).
bool TakeFitTapeFlag(QStringList& arguments)
{
    bool found = false;
    for (qsizetype i = 0; i < arguments.size() && arguments[i] != u"--";) {
        if (arguments[i] == u"--fit-tape") {
            arguments.removeAt(i);
            found = true;
        } else {
            ++i;
        }
    }
    return found;
}

} // namespace

int RunPrintCommand(const QStringList& givenArguments, QTextStream& out, QTextStream& err, bool progress)
{
    QStringList arguments = givenArguments;
    const bool fitTapeGiven = TakeFitTapeFlag(arguments);
    // Asked now, so the answer comes while the photos load.
    AskPrintScheduler();
    CommandLineOptions options;
    if (!ParseCommandLineOptions(arguments, SeriesJobOptions() << kPrinter << kCopies, 0, options, err, kAnyNumber))
        return kExitUsage;
    int copies = 1;
    if (options.values.contains(kCopies) && !ParseCopies(options.values.value(kCopies), copies)) {
        err << "quillet: " << LoadResString(Ids::kCliCopiesRange).arg(kMaxCopies) << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }
    SeriesJob job;
    if (const int status = PrepareSeriesJob(options, options.positional, job, err); status != kExitOk)
        return status;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "quillet: " << LoadResString(Ids::kCliNeedsGui).arg(u"--print") << Qt::endl;
        return kExitUnusable;
    }

    // The queue first: without one there is nothing to print on, whatever the photo. A
    // scheduler that takes the question and never answers is named as such.
    if (WaitForPrintScheduler() != SchedulerAnswer::Answers) {
        err << "quillet: " << LoadResString(Ids::kCliSchedulerSilent) << Qt::endl;
        return kExitUnusable;
    }
    const QString name = options.values.value(kPrinter);
    const QPrinterInfo queue = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (queue.isNull()) {
        if (name.isEmpty())
            err << "quillet: " << LoadResString(Ids::kCliNoDefaultPrinter) << Qt::endl;
        else
            err << "quillet: " << LoadResString(Ids::kCliNoSuchPrinter).arg(name) << Qt::endl;
        return kExitUnusable;
    }
    QPrinter printer(queue, QPrinter::HighResolution);
    UseQueueDefaults(printer);
    // As the window's first print of a run: landscape.
    std::int32_t printCount = 0;
    PresetFirstPrint(printer, printCount);
    printer.setCopyCount(copies);
    // Copies of a series: the whole series again, in its order.
    printer.setCollateCopies(true);
    // Without --fit-tape, as the window printed on this queue last.
    const TapeFit fit = fitTapeGiven ? TapeFit::FitTape : RememberedTapeFit(job.settings, queue.printerName());

    // Every label is a page of the one job; what each report line says of its label is
    // kept until the queue has given the job its number.
    LabelPrintSpool spool(printer, job.source.items.size(), fit);
    struct PrintedPage
    {
        QString photo;
        std::int32_t labelLength;
    };
    std::vector<PrintedPage> pages;
    const SeriesRunResult result = RunSeriesJob(
        job, kCommandLinePixelsPerInch,
        [&](std::size_t, const SeriesLabel& label) {
            LabelPrintJob page;
            if (spool.AddLabel(LabelDrawing::Of(label), job.settings, page)) {
                pages.push_back({label.PhotoPath(), page.labelLength});
                return LabelDrawn::Drawn;
            }
            if (page.tooLong)
                return LabelDrawn::TooLong;
            if (const QString full = spool.FullDisk(); !full.isEmpty())
                err << "quillet: " << LoadResString(Ids::kCliPrintingFailed).arg(queue.printerName(), full) << Qt::endl;
            else
                err << "quillet: " << label.PhotoPath() << ": " << LoadResString(Ids::kCliLabelNotDrawn) << Qt::endl;
            return LabelDrawn::Failed;
        },
        progress, err);
    if (result.drawn == 0 || result.drawFailed)
        return kExitUnusable;

    for (const QString& warning : PrintWarnings(printer, fit))
        err << "quillet: " << queue.printerName() << ": " << QString(warning).replace(u'\n', u' ') << Qt::endl;
    const PrintOutcome printed = spool.Finish(SeriesPrintJobName(job.source));
    if (!printed.printed) {
        err << "quillet: " << LoadResString(Ids::kCliPrintingFailed).arg(queue.printerName(), printed.error) << Qt::endl;
        return kExitUnusable;
    }
    std::int64_t number = 0;
    for (const PrintedPage& page : pages) {
        JsonObjectText report;
        report.Add(QStringLiteral("printer"), queue.printerName())
            .Add(QStringLiteral("jobId"), static_cast<std::int64_t>(printed.jobId))
            .Add(QStringLiteral("photo"), PathForDisplay(page.photo))
            .Add(QStringLiteral("page"), ++number)
            .Add(QStringLiteral("copies"), static_cast<std::int64_t>(copies))
            .Add(QStringLiteral("labelLength"), static_cast<std::int64_t>(page.labelLength));
        out << report.Text() << Qt::endl;
    }
    return SeriesExitStatus(job, result);
}
