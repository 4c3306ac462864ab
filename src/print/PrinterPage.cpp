#include "print/PrinterPage.h"

#include "print/PrintScheduler.h"
#include "res/StringTable.h"
#include "text/OneDecimal.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

void UseWholePage(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

void UseQueueDefaults(QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()) {
        const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
        if (paper.isValid())
            printer.setPageSize(paper);
    }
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

QStringList PrintWarnings(const QPrinter& printer)
{
    QStringList warnings;
    const QPageSize paper = printer.pageLayout().pageSize();
    if (!IsTapePaper(paper)) {
        warnings.append(LoadResString(Ids::kNotTapeWarning)
                            .arg(printer.printerName(), FormatMillimetres(paper.size(QPageSize::Millimeter).width())));
        const QStringList tapes = TapeQueueNames();
        if (!tapes.isEmpty())
            warnings.append(LoadResString(Ids::kTapeQueueList).arg(tapes.join(QStringLiteral(", "))));
        return warnings;
    }
    const PrintableBand band = PrintableAcrossPaper(printer);
    if (band.CutsLabel())
        warnings.append(
            LoadResString(Ids::kPrintableBandWarning).arg(FormatMillimetres(std::max(band.Printable(), 0) / 100.0)));
    return warnings;
}

std::unique_ptr<QPrinter> OpenDefaultPrinter(SchedulerWait wait)
{
    AskPrintScheduler();
    const SchedulerAnswer answer = wait == SchedulerWait::UpToTheLimit ? WaitForPrintScheduler()
                                                                       : PrintSchedulerAnswer();
    if (answer != SchedulerAnswer::Answers)
        return nullptr;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    UseQueueDefaults(*printer);
    return printer;
}

void RecalcLabelLayout(LabelLayoutState& state, const LabelTexts& texts, const PhotoShape& photo,
                       const AppSettings& settings, const PreviewScaling& scaling, QPaintDevice& preview)
{
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter(SchedulerWait::None);
    RecalcLabelLayout(state, texts, photo, settings, scaling, preview, printer.get());
}
