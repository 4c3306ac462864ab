/*
 * Sizes a paged device to the label and draws labels on it as a series of pages. SizePageToLabel
 * comes first: it fills the job with widths, length, scale and band position, which DrawLabelPage
 * then hands to PagePlacement. DrawLabelPage can be called repeatedly with one painter and one
 * list of page sizes; ending the painter is left to the caller.
 */
#include "draw/PrintedLabel.h"

#include "draw/DeviceCanvas.h"
#include "draw/LabelLayout.h"
#include "draw/PageSetup.h"
#include "label/LabelPlan.h"
#include "res/StringTable.h"
#include "text/TextRules.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

using namespace LabelGeometry;

double FitTapeScale(const QPagedPaintDevice& device)
{
    const PrintableBand band = PrintableAcrossPaper(device);
    // Margins that use up the whole width would give a zero or negative scale, and
    // CentreBandAcrossPaper divides by it. With 24 mm paper and 1.5 mm margins, 21 mm over the
    // label's 18 mm gives about 1.17.
    if (band.paperWidth <= 0 || band.Printable() <= 0)
        return 1.0;
    return static_cast<double>(band.Printable()) / kLabelHeight;
}

bool SizePageToLabel(QPagedPaintDevice& device, const LabelTexts& texts, const PhotoShape& photo,
                     const AppSettings& settings, LabelPrintJob& job, TapeFit fit)
{
    job = {};
    const PrinterLengths lengths = MeasurePrinterLengths(device, settings, kTurnedTextEscapement);
    const std::optional<LabelMetrics> metrics = MeasureLabelMetrics(device,
                                                                    DeviceMapping::For(device, MapMode::HiMetric),
                                                                    lengths.fonts, texts,
                                                                    IsItalicStyle(settings.fontItalic));
    if (!metrics)
        return false;
    job.printMetrics = *metrics;
    job.labelLength = PlanPrintedLabel(job.printMetrics, lengths.gap, lengths.photoHeight, photo).labelLength;
    job.measured = true;
    job.scale = fit == TapeFit::FitTape ? FitTapeScale(device) : 1.0;
    const auto pageLength = static_cast<std::int32_t>(std::lround(job.labelLength * job.scale));
    // Both lengths are tested because the scale works either way: at 1.5 a label of 20000 needs a
    // page of 30000, while below 1 a short page could hide a label that is too long. On refusal
    // the job keeps its measurements.
    if (IsLabelTooLong(job.labelLength) || IsLabelTooLong(pageLength)) {
        job.tooLong = true;
        return false;
    }
    SetPaperLength(device, PaperLengthTenthsOfMm(pageLength));
    // Band height and scale must be in the job before the centring, which reads both.
    job.bandHeight = lengths.photoHeight;
    CentreBandAcrossPaper(device, job);
    return true;
}

void CentreBandAcrossPaper(const QPagedPaintDevice& device, LabelPrintJob& job)
{
    // The page's top edge runs along the paper's left edge (landscape, turned as printer
    // descriptions turn it).
    const PrintableBand band = PrintableAcrossPaper(device);
    const auto scaledBand = static_cast<std::int32_t>(std::lround(job.bandHeight * job.scale));
    // The band is centred at its scaled size, then its top is divided by the scale to return to
    // label units: at scale 1.25, a top of 250 on paper is stored as 200.
    job.bandTop = static_cast<std::int32_t>(
        std::lround(CentredBandTop(band.paperWidth, band.leftMargin, band.rightMargin, scaledBand) / job.scale));
}

QSizeF PaperPoints(const QPagedPaintDevice& device)
{
    // 72 points to 25.4 mm: 62 mm become about 175.7 points.
    return device.pageLayout().pageSize().size(QPageSize::Millimeter) * (72.0 / 25.4);
}

QSizeF PagePoints(const QPagedPaintDevice& device)
{
    const QSizeF points = PaperPoints(device);
    // The page size itself ignores orientation, so landscape swaps it: 62 × 100 mm paper gives
    // about 283.5 × 175.7 points.
    return device.pageLayout().orientation() == QPageLayout::Landscape ? points.transposed() : points;
}

bool DrawLabelPage(QPainter& painter, QPagedPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                   const LabelPrintJob& job, std::vector<QSizeF>& pagePoints, const QTransform& turn)
{
    // An inactive painter marks the first page, so the caller must pass the same painter, still
    // active, for later ones.
    if (!painter.isActive()) {
        if (!painter.begin(&device))
            return false;
    } else if (!device.newPage()) {
        return false;
    }
    // Recorded once the page exists and before drawing, so the list matches the pages begun even
    // if the label fails.
    pagePoints.push_back(PagePoints(device));
    painter.save();
    // `true` combines `turn` with the painter's current transform; save and restore keep it from
    // building up from page to page.
    painter.setWorldTransform(turn, true);
    const bool drawn = DrawLabel(painter, device, label, PagePlacement(device, label, settings, job)).drawn;
    painter.restore();
    return drawn;
}
