/*
 * Prepares printers for the label and judges how well their paper suits it. The opening functions
 * at the end first make sure the print scheduler answers, then build a printer for a queue and put
 * it on that queue's paper with the whole page to draw on. The warning and offer functions take
 * such a printer and compare its printable band with the label's band, both counted in hundredths
 * of a millimetre. The layout function joins the two halves: it opens the starting printer without
 * waiting and hands it, or null, to the layout that takes a printer.
 */
#include "print/PrinterPage.h"

#include "print/PrintScheduler.h"
#include "res/StringTable.h"
#include "text/OneDecimal.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

void UseWholePage(QPrinter& printer)
{
    // Full page puts the drawing origin at the paper's corner. The minimum margins are read in the
    // layout's own unit, so that unit is passed along with them.
    printer.setFullPage(true);
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

void UseQueueDefaults(QPrinter& printer)
{
    // Only a printer that sends to a queue takes the queue's paper; one with an output file keeps
    // the size it has.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
        const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
        // A queue that reports no valid default size leaves the printer's paper unchanged.
        if (paper.isValid())
            printer.setPageSize(paper);
    }
    // Last, because the minimum margins are read from the page layout as it stands after the paper
    // is chosen.
    UseWholePage(printer);
}

QStringList TapeQueueNames()
{
    QStringList names;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (IsTapePaper(info.defaultPageSize()))
            names.append(info.printerName());
    return names;
}

QStringList PrintWarnings(const QPrinter& printer, TapeFit fit)
{
    QStringList warnings;
    const QPageSize paper = printer.pageLayout().pageSize();
    if (!IsTapePaper(paper)) {
        // Both arguments go into one call, so a "%2" inside a printer's name is not taken for a
        // placeholder.
        warnings.append(LoadResString(Ids::kNotTapeWarning)
                            .arg(printer.printerName(), FormatMillimetres(paper.size(QPageSize::Millimeter).width())));
        const QStringList tapes = TapeQueueNames();
        if (!tapes.isEmpty())
            warnings.append(LoadResString(Ids::kTapeQueueList).arg(tapes.join(QStringLiteral(", "))));
        // The band is not measured on a sheet: its width says nothing about a cut at the tape's
        // edges.
        return warnings;
    }
    const PrintableBand band = PrintableAcrossPaper(printer);
    const double scale = fit == TapeFit::FitTape ? FitTapeScale(printer) : 1.0;
    // Rounded to whole hundredths, the unit CutFromBand gets for the printable band too.
    const auto labelBand = static_cast<std::int32_t>(std::lround(LabelGeometry::kPhotoHeight * scale));
    const BandCut cut = CutFromBand(band.Printable(), labelBand);
    if (band.paperWidth > 0 && cut.lostEachSide > 0)
        warnings.append(LoadResString(Ids::kPrintableBandWarning)
                            .arg(FormatMillimetres(band.paperWidth / 100.0),
                                 FormatMillimetres(std::max(band.Printable(), 0) / 100.0),
                                 FormatMillimetres(labelBand / 100.0), FormatMillimetres(cut.lostEachSide / 100.0),
                                 CutPartsText(cut)));
    return warnings;
}

FitTapeOffer OfferFitTape(const QPrinter& printer)
{
    if (!IsTapePaper(printer.pageLayout().pageSize()))
        return FitTapeOffer::None;
    const PrintableBand band = PrintableAcrossPaper(printer);
    if (band.paperWidth <= 0 || band.Printable() <= 0)
        return FitTapeOffer::None;
    // The cut is tested at the label's own size and before the scale, so a band that loses
    // anything is Narrow. Of the rest, a scale of 1.04 gives None and 1.10 gives Wide.
    if (CutFromBand(band.Printable(), LabelGeometry::kPhotoHeight).lostEachSide > 0)
        return FitTapeOffer::Narrow;
    return FitTapeScale(printer) >= 1.05 ? FitTapeOffer::Wide : FitTapeOffer::None;
}

QString FitTapeQuestion(const QPrinter& printer, FitTapeOffer offer)
{
    if (offer == FitTapeOffer::None)
        return {};
    const PrintableBand band = PrintableAcrossPaper(printer);
    return LoadResString(offer == FitTapeOffer::Narrow ? Ids::kFitTapeNarrowQuestion : Ids::kFitTapeWideQuestion)
        .arg(FormatMillimetres(band.Printable() / 100.0), QString::number(FitTapeScale(printer), 'f', 2));
}

TapeFit RememberedTapeFit(const AppSettings& settings, const QString& queueName)
{
    return settings.fitTapeByQueue.value(queueName, false) ? TapeFit::FitTape : TapeFit::LabelSize;
}

QString CutPartsText(const BandCut& cut)
{
    QStringList parts;
    if (cut.photo)
        parts.append(LoadResString(Ids::kCutPhoto));
    for (const LabelGeometry::LabelText text : cut.texts) {
        switch (text) {
        case LabelGeometry::kTitleCaptionText:
            parts.append(LoadResString(Ids::kCutCaption).arg(LoadResString(Ids::kCaptionTitle)));
            break;
        case LabelGeometry::kAuthorCaptionText:
            parts.append(LoadResString(Ids::kCutCaption).arg(LoadResString(Ids::kCaptionAuthor)));
            break;
        case LabelGeometry::kTitleText: parts.append(LoadResString(Ids::kCutTitle)); break;
        case LabelGeometry::kAuthorText: parts.append(LoadResString(Ids::kCutAuthor)); break;
        default:
            // Info lines are counted from 1 for the user: kInfoLine1Text itself gives 1, the value
            // after it 2.
            parts.append(LoadResString(Ids::kCutInfoLine).arg(text - LabelGeometry::kInfoLine1Text + 1));
            break;
        }
    }
    return parts.join(LoadResString(Ids::kCutListSeparator));
}

namespace {

// Whether the toolkit's printing calls may be made: the scheduler has answered (waiting
// for it within its limit where `wait` allows).
bool SchedulerAnswers(SchedulerWait wait)
{
    // Asked even when the caller will not wait, so that a later call can find the answer ready.
    AskPrintScheduler();
    const SchedulerAnswer answer = wait == SchedulerWait::UpToTheLimit ? WaitForPrintScheduler()
                                                                       : PrintSchedulerAnswer();
    return answer == SchedulerAnswer::Answers;
}

// A printer on the queue `info` on its own default paper; null for no queue.
std::unique_ptr<QPrinter> OpenQueue(const QPrinterInfo& info)
{
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    UseQueueDefaults(*printer);
    return printer;
}

} // namespace

std::unique_ptr<QPrinter> OpenDefaultPrinter(SchedulerWait wait)
{
    return SchedulerAnswers(wait) ? OpenQueue(QPrinterInfo::defaultPrinter()) : nullptr;
}

std::unique_ptr<QPrinter> OpenStartingPrinter(const AppSettings& settings, SchedulerWait wait)
{
    if (!SchedulerAnswers(wait))
        return nullptr;
    // A remembered queue that is gone gives a null info and so no printer, and the default printer
    // is tried next.
    if (!settings.printerName.isEmpty())
        if (std::unique_ptr<QPrinter> remembered = OpenQueue(QPrinterInfo::printerInfo(settings.printerName)))
            return remembered;
    return OpenQueue(QPrinterInfo::defaultPrinter());
}

void RecalcLabelLayout(LabelLayoutState& state, const LabelTexts& texts, const PhotoShape& photo,
                       const AppSettings& settings, const PreviewScaling& scaling, QPaintDevice& preview)
{
    // The printer lives until the call below returns, which borrows it as a plain pointer.
    const std::unique_ptr<QPrinter> printer = OpenStartingPrinter(settings, SchedulerWait::None);
    RecalcLabelLayout(state, texts, photo, settings, scaling, preview, printer.get());
}
