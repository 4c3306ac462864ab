#include "draw/PageSetup.h"

#include "label/LabelPlan.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>

#include <cmath>

namespace {

bool SetPaperSize(QPagedPaintDevice& device, double widthMm, double lengthMm)
{
    if (!(widthMm > 0) || !(lengthMm > 0))
        return false;
    // An exact custom size: a label must not be snapped to the nearest standard sheet.
    const QPageSize size(QSizeF(widthMm, lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return device.setPageSize(size);
}

QSizeF PaperSizeMm(const QPagedPaintDevice& device)
{
    return device.pageLayout().pageSize().size(QPageSize::Millimeter);
}

std::int32_t MmToHimetric(double mm)
{
    return static_cast<std::int32_t>(std::lround(mm * 100.0));
}

} // namespace

bool SetPaperLength(QPagedPaintDevice& device, int tenthsOfMm)
{
    if (tenthsOfMm <= 0)
        return false;
    return SetPaperSize(device, PaperSizeMm(device).width(), tenthsOfMm / 10.0);
}

bool SetPaperWidth(QPagedPaintDevice& device, int tenthsOfMm)
{
    return SetPaperWidthMm(device, tenthsOfMm / 10.0);
}

bool SetPaperWidthMm(QPagedPaintDevice& device, double mm)
{
    return SetPaperSize(device, mm, PaperSizeMm(device).height());
}

void SetLandscape(QPagedPaintDevice& device)
{
    device.setPageOrientation(QPageLayout::Landscape);
}

PrintableBand PrintableAcrossPaper(const QPagedPaintDevice& device)
{
    // The minimum margins are those of the portrait paper whatever the orientation: the
    // scheduler's description gives them for the paper as it feeds.
    QPageLayout portrait = device.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    portrait.setUnits(QPageLayout::Millimeter);
    const QMarginsF margins = portrait.minimumMargins();
    PrintableBand band;
    band.paperWidth = MmToHimetric(portrait.pageSize().size(QPageSize::Millimeter).width());
    band.leftMargin = MmToHimetric(margins.left());
    band.rightMargin = MmToHimetric(margins.right());
    return band;
}

bool PrintableBand::CutsLabel(double scale) const
{
    return paperWidth > 0 &&
           CutFromBand(Printable(), static_cast<std::int32_t>(std::lround(LabelGeometry::kPhotoHeight * scale)))
                   .lostEachSide > 0;
}

bool IsTapePaper(const QPageSize& size)
{
    if (!size.isValid())
        return false;
    // The paper's width is across the feed; its length follows the label.
    const double across = size.size(QPageSize::Millimeter).width();
    return across > 0 && across * 100.0 <= kMaxTapeWidth;
}
