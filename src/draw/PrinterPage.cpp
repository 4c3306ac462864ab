#include "draw/PrinterPage.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace {

bool SetPaperSize(QPrinter& printer, double widthMm, double lengthMm)
{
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

} // namespace

bool SetPaperLength(QPrinter& printer, int tenthsOfMm)
{
    if (tenthsOfMm <= 0)
        return false;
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
