#include "draw/LabelPreview.h"

#include "draw/DeviceCanvas.h"
#include "label/LabelFonts.h"
#include "platform/WinResult.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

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

// Draws the ruler and returns where its last number ends, in the canvas's logical units
// (0 without numbers), so that the scroll range can take it in whole.
int DrawRuler(DeviceCanvas& canvas, QPaintDevice& device, const RulerPlan& ruler)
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

// On a printer that does not reach the tape's edges, the band it does reach, as a thin
// outline over the label. The page is fed turned by a quarter and the label drawn turned
// by a half, so the paper's right edge runs along the label's top.
void DrawPrintableBand(DeviceCanvas& canvas, const PreviewPlan& plan, float previewScale, const PrintableBand& band)
{
    if (!band.CutsLabel())
        return;
    // The label is printed in the middle of the band, so the band's edges lie equally far
    // inside the label's.
    const std::int32_t inset = (LabelGeometry::kLabelHeight - band.Printable()) / 2;
    const int left = plan.labelTopLeft.x;
    const int right = plan.labelBottomRight.x;
    const int top = plan.labelTopLeft.y - ScaledLength(previewScale, inset);
    const int bottom = plan.labelBottomRight.y + ScaledLength(previewScale, inset);
    for (const int y : {top, bottom})
        canvas.Line(left, y, right, y, PreviewColors::kPrintableBand);
    for (const int x : {left, right})
        canvas.Line(x, top, x, bottom, PreviewColors::kPrintableBand);
}

int LengthToPixels(std::int32_t length, int pixelsPerInch)
{
    return MulDiv(length, pixelsPerInch, 2540);
}

} // namespace

PreviewScales SetUpPreviewScales(PreviewScaling& scaling, const AppSettings& settings, int clientHeightPixels,
                                 int scrollBarHeightPixels, bool scrollBarShowing, int pixelsPerInch)
{
    const auto toLength = [pixelsPerInch](int pixels) {
        return pixelsPerInch > 0 ? MulDiv(pixels, 2540, pixelsPerInch) : 0;
    };
    const PreviewScales scales = ComputePreviewScales(toLength(clientHeightPixels), toLength(scrollBarHeightPixels),
                                                      scrollBarShowing, settings.zoomFactor);
    scaling.fitScale = scales.fitScale;
    scaling.previewScale = scales.previewScale;
    RebuildLabelFonts(scaling, settings);
    return scales;
}

int PreviewPaintWidth(QPaintDevice& device, const QRect& client, std::int32_t labelLength)
{
    const DeviceMapping mapping = DeviceMapping::For(device, MapMode::HiMetric);
    const int labelEnd = mapping.ToDevice(static_cast<double>(labelLength) + kPreviewScrollExtra, 0).x();
    return std::max(client.right() + 1, labelEnd) - client.left();
}

std::int32_t PaintLabelPreview(QPainter& painter, QPaintDevice& device, const QRect& client, QPoint scroll,
                               const AppSettings& settings, const PreviewScaling& scaling,
                               const LabelLayoutState& layout, const LabelDrawing& label)
{
    const float previewScale = scaling.previewScale;
    const float fitScale = scaling.fitScale;
    const PreviewPlan plan = PlanPreview(layout.screenMetrics, layout.photoWidth, previewScale,
                                         fitScale, label.photo);

    // Everything is laid out from the drawing's own origin, which the scroll position
    // moves to the left.
    const QPointF origin(-scroll.x(), -scroll.y());
    DeviceCanvas canvas(painter, device, MapMode::Text, origin);
    // The ground reaches the view's right edge however far it is scrolled: the scroll
    // range may run past the label's end for the ruler's last number.
    const int groundWidth = std::max(PreviewPaintWidth(device, client, plan.labelLength), scroll.x() + client.width());
    canvas.FillDeviceRect(QRect(origin.toPoint(), QSize(groundWidth, client.height())), PreviewColors::kBackground);

    canvas.SetMapMode(MapMode::HiMetric);
    canvas.Rectangle(plan.labelTopLeft.x, plan.labelTopLeft.y, plan.labelBottomRight.x, plan.labelBottomRight.y,
                     PreviewColors::kLabelOutline, PreviewColors::kLabelFill);

    const LabelFontSet fonts = PreviewFontSet(scaling);
    const auto items = LabelTextItems(fonts, label.texts);
    for (std::size_t i = 0; i < items.size(); ++i)
        canvas.TextOut(plan.texts[i].x, plan.texts[i].y, items[i].text, *items[i].font, Qt::black);

    const LogFont unitFont = RulerFont(RulerUnitTextHeight(previewScale));
    // Where the ruler's last number ends, in 0.01 mm.
    std::int32_t numbersEnd = 0;
    if (settings.unitMm == 1) {
        canvas.TextOut(0, 0, QStringLiteral("[mm]"), unitFont, PreviewColors::kRuler);
        numbersEnd = DrawRuler(canvas, device,
                               PlanRuler(RulerUnit::Millimetre, plan.labelLength, layout.rulerScale, fitScale,
                                         previewScale));
    } else if (settings.unitInch == 1) {
        canvas.TextOut(0, 0, QStringLiteral("[inch]"), unitFont, PreviewColors::kRuler);
        canvas.SetMapMode(MapMode::HiEnglish);
        const int end = DrawRuler(
            canvas, device, PlanRuler(RulerUnit::Inch, plan.labelLength, layout.rulerScale, fitScale, previewScale));
        numbersEnd = static_cast<std::int32_t>(std::ceil(end * 2.54));
        canvas.SetMapMode(MapMode::HiMetric);
    }

    if (label.HasPhoto()) {
        const PhotoThumbnail& thumbnail = *label.thumbnail;
        const QImage pixels = WrapThumbnailPixels(thumbnail.bits.data(), static_cast<qsizetype>(thumbnail.bits.size()),
                                                  thumbnail.thumbnailWidth, thumbnail.thumbnailHeight);
        // The slot's position and size as pixel lengths, then placed like the rest in
        // pixel mode, so the photo scrolls with the label.
        const int ppiX = device.logicalDpiX();
        const int ppiY = device.logicalDpiY();
        canvas.SetMapMode(MapMode::Text);
        canvas.DrawImage(ApplyRotateFlip(pixels, UprightRotateFlip(label.photo)),
                         LengthToPixels(plan.photoLeft, ppiX), LengthToPixels(plan.photoTopBelow, ppiY),
                         LengthToPixels(plan.photoWidth, ppiX), LengthToPixels(plan.photoHeight, ppiY));
    }
    // Over everything, so that what the printer cuts off shows.
    canvas.SetMapMode(MapMode::HiMetric);
    DrawPrintableBand(canvas, plan, previewScale, layout.printerBand);
    // A number that runs past the label's end and its margin widens the range by what it
    // needs and a millimetre more.
    return std::max(plan.scrollWidth, numbersEnd > 0 ? numbersEnd + 100 : 0);
}
