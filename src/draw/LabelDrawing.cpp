#include "draw/LabelDrawing.h"

#include "draw/DeviceCanvas.h"
#include "draw/LabelLayout.h"
#include "draw/LabelPreview.h"
#include "draw/PrintedLabel.h"
#include "label/Label.h"
#include "label/LabelFonts.h"
#include "settings/AppSettings.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace LabelGeometry;

namespace {

LogFont RulerFont(std::int32_t height)
{
    LogFont font;
    font.height = height;
    font.weight = 0;
    font.faceName = kDialogFace.toString();
    return font;
}

// Draws the ticks and numbers of `ruler` and returns where its last number ends, in the
// canvas's logical units (0 without numbers), so that the scroll range can take it in whole.
int DrawRulerScale(DeviceCanvas& canvas, QPaintDevice& device, const RulerPlan& ruler)
{
    if (!ruler.ticks.empty())
        canvas.Line(ruler.baselineStart, ruler.baselineY, ruler.baselineEnd, ruler.baselineY, PreviewColors::kRuler);
    for (const RulerTick& tick : ruler.ticks)
        canvas.Line(tick.x, tick.top, tick.x, ruler.baselineY, PreviewColors::kRuler);
    const LogFont numberFont = RulerFont(ruler.numberFontHeight);
    const std::optional<QFont> realised = RealizeFont(numberFont, device, canvas.Mapping());
    int numbersEnd = 0;
    for (const RulerNumber& number : ruler.numbers) {
        const QString text = QString::number(number.value);
        canvas.TextOut(number.topLeft.x, number.topLeft.y, text, numberFont, PreviewColors::kRuler);
        if (realised)
            numbersEnd = std::max(numbersEnd, number.topLeft.x + TextExtent(*realised, device, canvas.Mapping(), text));
    }
    return numbersEnd;
}

// The unit's name at the view's corner, then the scale; where its last number ends, 0.01 mm.
std::int32_t DrawRuler(DeviceCanvas& canvas, QPaintDevice& device, const LabelPlacement::Ruler& ruler)
{
    const bool inch = ruler.plan.unit == RulerUnit::Inch;
    canvas.SetMapMode(MapMode::HiMetric);
    canvas.TextOut(0, 0, inch ? QStringLiteral("[inch]") : QStringLiteral("[mm]"), RulerFont(ruler.unitTextHeight),
                   PreviewColors::kRuler);
    if (!inch)
        return DrawRulerScale(canvas, device, ruler.plan);
    canvas.SetMapMode(MapMode::HiEnglish);
    const int end = DrawRulerScale(canvas, device, ruler.plan);
    canvas.SetMapMode(MapMode::HiMetric);
    return static_cast<std::int32_t>(std::ceil(end * 2.54));
}

void DrawOutline(DeviceCanvas& canvas, const LabelPlacement::Outline& band, const QColor& colour)
{
    for (const int y : {band.topLeft.y, band.bottomRight.y})
        canvas.Line(band.topLeft.x, y, band.bottomRight.x, y, colour);
    for (const int x : {band.topLeft.x, band.bottomRight.x})
        canvas.Line(x, band.topLeft.y, x, band.bottomRight.y, colour);
}

// Undoes what the drawing did to the painter, however it ends.
struct PainterState
{
    explicit PainterState(QPainter& painter) : painter(painter) { painter.save(); }
    ~PainterState() { painter.restore(); }
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;
    QPainter& painter;
};

} // namespace

LabelDrawing LabelDrawing::Of(const Label& label)
{
    return {label.Texts(), &label.Thumbnail(), label.Photo()};
}

LabelPlacement PreviewPlacement(QPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                                const PreviewScaling& scaling, const LabelLayoutState& layout, const QRect& client,
                                QPoint scroll)
{
    const float previewScale = scaling.previewScale;
    const float fitScale = scaling.fitScale;
    const PreviewPlan plan = PlanPreview(layout.screenMetrics, layout.photoWidth, previewScale, fitScale, label.photo);

    LabelPlacement placement;
    // Everything is laid out from the drawing's own origin, which the scroll position
    // moves to the left.
    placement.origin = QPointF(-scroll.x(), -scroll.y());
    // The ground reaches the view's right edge however far it is scrolled: the scroll
    // range may run past the label's end for the ruler's last number.
    const int groundWidth = std::max(PreviewPaintWidth(device, client, plan.labelLength), scroll.x() + client.width());
    placement.ground = QRect(placement.origin.toPoint(), QSize(groundWidth, client.height()));
    placement.outline = LabelPlacement::Outline{plan.labelTopLeft, plan.labelBottomRight};

    placement.fonts = PreviewFontSet(scaling);
    placement.texts = plan.texts;

    // The slot's position and size as pixel lengths, then placed like the rest in pixel
    // mode, so the photo scrolls with the label.
    const int ppiX = device.logicalDpiX();
    const int ppiY = device.logicalDpiY();
    placement.photoMode = MapMode::Text;
    placement.photoSlot = {HiMetricToPixels(plan.photoLeft, ppiX), HiMetricToPixels(plan.photoTopBelow, ppiY),
                           HiMetricToPixels(plan.photoWidth, ppiX), HiMetricToPixels(plan.photoHeight, ppiY)};
    placement.photoTurn = UprightRotateFlip(label.photo);

    if (settings.unitMm == 1 || settings.unitInch == 1) {
        const RulerUnit unit = settings.unitMm == 1 ? RulerUnit::Millimetre : RulerUnit::Inch;
        placement.ruler = LabelPlacement::Ruler{PlanRuler(unit, plan.labelLength, layout.rulerScale, fitScale,
                                                          previewScale),
                                                RulerUnitTextHeight(previewScale)};
    }

    // On a printer that does not reach the tape's edges, the band it does reach. The page
    // is fed turned by a quarter and the label drawn turned by a half, so the paper's right
    // edge runs along the label's top; the label is printed in the middle of the band, so
    // the band's edges lie equally far inside the label's.
    const PrintableBand& band = layout.printerBand;
    if (band.CutsLabel()) {
        const std::int32_t inset = ScaledLength(previewScale, (kLabelHeight - band.Printable()) / 2);
        placement.band = LabelPlacement::Outline{{plan.labelTopLeft.x, plan.labelTopLeft.y - inset},
                                                 {plan.labelBottomRight.x, plan.labelBottomRight.y + inset}};
    }
    placement.extent = plan.scrollWidth;
    return placement;
}

LabelPlacement PagePlacement(QPaintDevice& device, const LabelDrawing& label, const AppSettings& settings,
                             const LabelPrintJob& job)
{
    const PrinterLengths lengths = MeasurePrinterLengths(device, settings, kTurnedTextEscapement);
    const PrintPlan plan = PlanPrintedLabel(job.printMetrics, lengths.gap, lengths.photoHeight, label.photo,
                                            job.bandTop);

    LabelPlacement placement;
    // A label fitted to the tape: everything about the page's corner by one factor.
    placement.scale = job.scale;
    placement.fonts = lengths.fonts;
    placement.texts = plan.texts;
    placement.needsEveryFont = true;
    // First row at −photoHeight, last at 0: on the y-up page the mirrored photo lands
    // turned by 180°.
    placement.photoMode = MapMode::HiMetric;
    placement.photoSlot = {plan.photoOrigin.x, plan.photoOrigin.y, plan.photoWidth, plan.photoHeight};
    placement.photoTurn = PrintRotateFlip(label.photo);
    placement.extent = plan.labelLength;
    return placement;
}

DrawnLabel DrawLabel(QPainter& painter, QPaintDevice& device, const LabelDrawing& label,
                     const LabelPlacement& placement)
{
    const PainterState state(painter);
    painter.scale(placement.scale, placement.scale);
    DeviceCanvas canvas(painter, device, MapMode::HiMetric, placement.origin);
    if (placement.ground)
        canvas.FillDeviceRect(*placement.ground, PreviewColors::kBackground);

    const LabelFontSet& fonts = placement.fonts;
    if (placement.needsEveryFont)
        for (const LogFont* font : {&fonts.caption, &fonts.info, &fonts.author, &fonts.title})
            if (!RealizeFont(*font, device, canvas.Mapping()))
                return {};

    if (placement.outline)
        canvas.Rectangle(placement.outline->topLeft.x, placement.outline->topLeft.y, placement.outline->bottomRight.x,
                         placement.outline->bottomRight.y, PreviewColors::kLabelOutline, PreviewColors::kLabelFill);

    if (label.HasPhoto()) {
        const PhotoThumbnail& thumbnail = *label.thumbnail;
        const QImage pixels = WrapThumbnailPixels(thumbnail.bits.data(), static_cast<qsizetype>(thumbnail.bits.size()),
                                                  thumbnail.thumbnailWidth, thumbnail.thumbnailHeight);
        const LabelPlacement::Slot& slot = placement.photoSlot;
        canvas.SetMapMode(placement.photoMode);
        canvas.DrawImage(ApplyRotateFlip(pixels, placement.photoTurn), slot.x, slot.y, slot.width, slot.height);
        canvas.SetMapMode(MapMode::HiMetric);
    }

    const auto items = LabelTextItems(fonts, label.texts);
    for (std::size_t i = 0; i < items.size(); ++i)
        canvas.TextOut(placement.texts[i].x, placement.texts[i].y, items[i].text, *items[i].font, Qt::black);

    DrawnLabel drawn{true, placement.extent};
    if (placement.ruler) {
        // A number that runs past the label's end and its margin widens the reach by what
        // it needs and a millimetre more.
        const std::int32_t numbersEnd = DrawRuler(canvas, device, *placement.ruler);
        drawn.extent = std::max(drawn.extent, numbersEnd > 0 ? numbersEnd + 100 : 0);
    }
    // Over everything, so that what the printer cuts off shows.
    if (placement.band)
        DrawOutline(canvas, *placement.band, PreviewColors::kPrintableBand);
    return drawn;
}
