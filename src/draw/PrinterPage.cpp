/*
 * Adjusts a QPrinter's page for printing labels and reads back how that page fits them. The
 * setters work straight on the printer's own layout and the readers take their figures from it, so
 * no state is kept here and the answers hold only for the setup at that moment. Lengths come in as
 * tenths of a millimetre, pass through Qt as millimetres, and are compared with the label in
 * hundredths. PrintWarnings joins the readers: paper of the wrong width ends the check, and only
 * tape goes on to the margin test.
 */
#include "draw/PrinterPage.h"

#include "label/LabelGeometry.h"
#include "res/StringTable.h"
#include "text/OneDecimal.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {

bool SetPaperSize(QPrinter& printer, double widthMm, double lengthMm)
{
    // Written as negations so that NaN is refused along with zero and negative sizes.
    if (!(widthMm > 0) || !(lengthMm > 0))
        return false;
    // An exact custom size: a label must not be snapped to the nearest standard sheet.
    const QPageSize size(QSizeF(widthMm, lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return printer.setPageSize(size);
}

QSizeF PaperSizeMm(const QPrinter& printer)
{
    return printer.pageLayout().pageSize().size(QPageSize::Millimeter);
}

std::int32_t MmToHimetric(double mm)
{
    // Rounds, since a cast alone would drop the fraction: 17.639 mm becomes 1764, not 1763.
    return static_cast<std::int32_t>(std::lround(mm * 100.0));
}

} // namespace

bool SetPaperLength(QPrinter& printer, int tenthsOfMm)
{
    if (tenthsOfMm <= 0)
        return false;
    // QPageSize is not turned by the orientation, so its width is still the tape's on a landscape
    // page.
    return SetPaperSize(printer, PaperSizeMm(printer).width(), tenthsOfMm / 10.0);
}

bool SetPaperWidth(QPrinter& printer, int tenthsOfMm)
{
    if (tenthsOfMm <= 0)
        return false;
    return SetPaperSize(printer, tenthsOfMm / 10.0, PaperSizeMm(printer).height());
}

void SetLandscape(QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
}

void UseWholePage(QPrinter& printer)
{
    printer.setFullPage(true);
    // minimumMargins() answers in the layout's current units, so those units must be passed along
    // with it.
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

void UseQueueDefaults(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
        const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
        if (paper.isValid())
            printer.setPageSize(paper);
    }
    // Comes after the paper change, so that the margins are read from the resulting layout.
    UseWholePage(printer);
}

PrintableBand PrintableAcrossPaper(const QPrinter& printer)
{
    // The minimum margins are those of the portrait paper whatever the orientation: the
    // scheduler's description gives them for the paper as it feeds.
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    // Set before the margins are read, because MmToHimetric takes millimetres.
    portrait.setUnits(QPageLayout::Millimeter);
    const QMarginsF margins = portrait.minimumMargins();
    PrintableBand band;
    band.paperWidth = MmToHimetric(portrait.pageSize().size(QPageSize::Millimeter).width());
    band.leftMargin = MmToHimetric(margins.left());
    band.rightMargin = MmToHimetric(margins.right());
    return band;
}

bool IsTapePaper(const QPageSize& size)
{
    if (!size.isValid())
        return false;
    // The paper's width is across the feed; its length follows the label.
    const double across = size.size(QPageSize::Millimeter).width();
    // With a label height of 1800, paper 17.64 mm wide is 36 off and passes, while 62 mm is 4400
    // off.
    return std::abs(across * 100.0 - LabelGeometry::kLabelHeight) <= PrintableBand::kTapeWidthPlay;
}

QStringList TapeQueueNames()
{
    QStringList names;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (IsTapePaper(info.defaultPageSize()))
            names.append(info.printerName());
    return names;
}

QStringList PrintWarnings(const QPrinter& printer)
{
    QStringList warnings;
    const QPageSize paper = printer.pageLayout().pageSize();
    if (!IsTapePaper(paper)) {
        // One arg call fills both places, so a "%2" inside a printer name is not replaced in turn.
        warnings.append(LoadResString(Ids::kNotTapeWarning)
                            .arg(printer.printerName(), FormatMillimetres(paper.size(QPageSize::Millimeter).width())));
        const QStringList tapes = TapeQueueNames();
        if (!tapes.isEmpty())
            warnings.append(LoadResString(Ids::kTapeQueueList).arg(tapes.join(QStringLiteral(", "))));
        return warnings;
    }
    const PrintableBand band = PrintableAcrossPaper(printer);
    // Paper of 1800 with margins of 100 on both sides leaves 1600, below the limit of 1790, and is
    // reported as 16 mm. Margins wider than the paper are shown as 0.
    if (band.CutsLabel())
        warnings.append(
            LoadResString(Ids::kPrintableBandWarning).arg(FormatMillimetres(std::max(band.Printable(), 0) / 100.0)));
    return warnings;
}
