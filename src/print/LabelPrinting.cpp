#include "print/LabelPrinting.h"

#include "draw/LabelLayout.h"
#include "draw/PdfPageSizes.h"
#include "draw/SpoolFolder.h"
#include "print/PrinterPage.h"
#include "res/StringTable.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>

using namespace LabelGeometry;

namespace {

PrintOutcome TooLongOutcome()
{
    PrintOutcome refused;
    refused.error = LoadResString(Ids::kLabelTooLong);
    return refused;
}

} // namespace

void PresetFirstPrint(QPrinter& printer, std::int32_t& printCount)
{
    if (printCount == 0)
        SetLandscape(printer);
    ++printCount;
}

bool SizePaperToLabel(QPrinter& printer, const LabelTexts& texts, const PhotoShape& photo, const AppSettings& settings,
                      LabelPrintJob& job, TapeFit fit)
{
    if (!SizePageToLabel(printer, texts, photo, settings, job, fit))
        return false;
    // The label is drawn from the paper's corner on every path (the dialog, the default
    // printer, the command line): the tape has no room for margins of the toolkit's own.
    if (printer.printerState() != QPrinter::Active)
        UseWholePage(printer);
    return true;
}

LabelPrintSpool::LabelPrintSpool(QPrinter& printer, std::size_t labels, TapeFit fit)
    : printer_(printer), labels_(labels), fit_(fit)
{
}

LabelPrintSpool::~LabelPrintSpool()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    if (spoolDir_)
        printer_.setOutputFileName(QString());
    // The printer is the run's: its next job starts from the orientation the user chose.
    if (turnPages_)
        SetLandscape(printer_);
}

bool LabelPrintSpool::AddLabel(const LabelDrawing& label, const AppSettings& settings, LabelPrintJob& job)
{
    if (failed_)
        return false;
    const bool first = !painter_;
    if (first && printer_.outputFormat() == QPrinter::NativeFormat && printer_.outputFileName().isEmpty()) {
        // A printer for a queue: the pages go into a file of ours, sent whole at the end.
        spoolDir_ = MakeSpoolFolder();
        if (!spoolDir_->isValid()) {
            failed_ = true;
            return false;
        }
        // Not ".pdf": that name would turn the printer into a plain PDF writer and lose
        // the queue it was set up for.
        printer_.setOutputFileName(spoolDir_->filePath(QStringLiteral("label.spool")));
        queue_ = ReadQueueTraits(printer_.printerName());
        turnPages_ = labels_ > 1 && printer_.pageLayout().orientation() == QPageLayout::Landscape;
        if (turnPages_)
            copies_ = std::max(printer_.copyCount(), 1);
    }
    // Every label is measured on the tape the job started on: a page sized to the label
    // before is a custom size, whose margins (often none) are not the loaded tape's, so
    // the printable band, and with it the fit to the tape, would change after the first.
    if (first)
        tape_ = printer_.pageLayout().pageSize();
    else if (tape_.isValid())
        printer_.setPageSize(tape_);
    if (!SizePaperToLabel(printer_, label.texts, label.photo, settings, job, fit_)) {
        // A label too long is refused alone: nothing of it was drawn, the next may follow.
        failed_ = failed_ || !job.tooLong;
        return false;
    }
    KeepOwnSize(job);
    if (turnPages_)
        printer_.setPageOrientation(QPageLayout::Portrait);
    // Uncollated copies of turned pages: the label again on the next pages.
    const int times = turnPages_ && !printer_.collateCopies() ? copies_ : 1;
    for (int time = 0; time < times; ++time)
        if (!DrawPage(label, settings, job, first && time == 0))
            return false;
    return true;
}

void LabelPrintSpool::KeepOwnSize(LabelPrintJob& job)
{
    if (queue_.nearSizes.sizes.empty())
        return;
    // Narrower only while the paper still holds the label's band inside the queue's margins.
    const PrintableBand band = PrintableAcrossPaper(printer_);
    const double needed = (std::lround(job.bandHeight * job.scale) + band.leftMargin + band.rightMargin) * 72.0 / 2540.0;
    const QSizeF paper = PaperPoints(printer_);
    const double width = WidthClearOfListedSizes(paper, queue_.nearSizes, needed);
    if (width < paper.width() && SetPaperWidthMm(printer_, width * 25.4 / 72.0))
        CentreBandAcrossPaper(printer_, job);
}

bool LabelPrintSpool::DrawPage(const LabelDrawing& label, const AppSettings& settings, const LabelPrintJob& job,
                               bool first)
{
    if (first) {
        outputPath_ = printer_.outputFileName();
        painter_ = std::make_unique<QPainter>();
    }
    QTransform turn;
    if (turnPages_) {
        const QRect paper = printer_.pageLayout().fullRectPixels(printer_.resolution());
        if (queue_.landscapeTurn >= 0) {
            // A quarter turn anticlockwise: the landscape label's left edge along the
            // portrait paper's foot, its top edge along the paper's left.
            turn.translate(0, paper.height());
            turn.rotate(-90.0);
        } else {
            // Clockwise: its left edge along the paper's head, its top edge along the right.
            turn.translate(paper.width(), 0);
            turn.rotate(90.0);
        }
    }
    if (!DrawLabelPage(*painter_, printer_, label, settings, job, pagePoints_, turn)) {
        failed_ = true;
        return false;
    }
    return true;
}

PrintOutcome LabelPrintSpool::Finish(const QString& jobName)
{
    PrintOutcome outcome;
    const bool drawn = painter_ && painter_->end() && !failed_;
    painter_.reset();
    // A full disk under the spool is no fault of the label's.
    const auto fullDiskOr = [this](Ids id) {
        const QString full = FullDisk();
        return full.isEmpty() ? LoadResString(id) : full;
    };
    if (!drawn) {
        outcome.error = fullDiskOr(Ids::kCliLabelNotDrawn);
    } else if (!WriteExactPageSizes(outputPath_, pagePoints_)) {
        outcome.error = fullDiskOr(Ids::kCliPageNotWritten);
    } else if (spoolDir_) {
        // Collated copies of turned pages: the whole series again, as documents of the job.
        outcome = SendToQueue(printer_, queue_, outputPath_, jobName,
                              turnPages_ ? QueueHandOver::PagesAsDrawn : QueueHandOver::OnTheJobsPaper,
                              turnPages_ && printer_.collateCopies() ? copies_ : 1);
    } else {
        outcome.printed = true;
    }
    if (spoolDir_) {
        printer_.setOutputFileName(QString());
        spoolDir_.reset();
    }
    return outcome;
}

QString LabelPrintSpool::FullDisk() const
{
    if (!spoolDir_)
        return {};
    return SpoolRoomProblem(spoolDir_->isValid() ? spoolDir_->path() : QDir::tempPath());
}

PrintOutcome PrintLabel(QPrinter& printer, const LabelDrawing& label, const AppSettings& settings,
                        const QString& jobName, LabelPrintJob& job, TapeFit fit)
{
    return PrintLabels(printer, {label}, settings, jobName, job, fit);
}

PrintOutcome PrintLabels(QPrinter& printer, const std::vector<LabelDrawing>& labels, const AppSettings& settings,
                         const QString& jobName, LabelPrintJob& job, TapeFit fit)
{
    printer.setDocName(jobName);
    // Page N of the dialog's range is label N; the copies are made of the chosen ones.
    const ChosenLabels chosen = TakeChosenLabels(printer, labels.size());
    if (!chosen.chosen) {
        PrintOutcome outcome;
        outcome.error = LoadResString(Ids::kNoLabelInPages).arg(chosen.range).arg(labels.size());
        return outcome;
    }
    // Every chosen label measured on the printer before anything is drawn: one too long
    // refuses the job, and not even a file that the printer writes is begun.
    for (const std::size_t index : chosen.indexes) {
        const LabelDrawing& label = labels[index];
        if (IsLabelTooLong(MeasurePrintedLabelLength(label.texts, label.photo, settings, &printer).value_or(0)))
            return TooLongOutcome();
    }
    LabelPrintSpool spool(printer, chosen.indexes.size(), fit);
    for (const std::size_t index : chosen.indexes) {
        if (spool.AddLabel(labels[index], settings, job))
            continue;
        // Measured again on the page: a label that comes out longer there is refused too.
        if (job.tooLong)
            return TooLongOutcome();
        break;
    }
    return spool.Finish(jobName);
}
