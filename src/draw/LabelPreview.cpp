#include "draw/LabelPreview.h"

#include "draw/DeviceCanvas.h"
#include "label/LabelFonts.h"
#include "platform/WinResult.h"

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

void DrawRuler(DeviceCanvas& canvas, const RulerPlan& ruler)
{
    if (!ruler.ticks.empty())
        canvas.Line(ruler.baselineStart, ruler.baselineY, ruler.baselineEnd, ruler.baselineY, PreviewColors::kRuler);
    for (const RulerTick& tick : ruler.ticks)
        canvas.Line(tick.x, tick.top, tick.x, ruler.baselineY, PreviewColors::kRuler);
    const LogFont numberFont = RulerFont(ruler.numberFontHeight);
    for (const RulerNumber& number : ruler.numbers)
        canvas.TextOut(number.topLeft.x, number.topLeft.y, QString::number(number.value), numberFont,
                       PreviewColors::kRuler);
}

// On a printer that does not reach the tape's edges, the band it does reach, as a thin
// outline over the label. The page is fed turned by a quarter and the label drawn turned
// by a half, so the paper's right edge runs along the label's top.
void DrawPrintableBand(DeviceCanvas& canvas, const PreviewPlan& plan, float previewScale, const PrintableBand& band)
{
    if (!band.CutsLabel())
        return;
    const int left = plan.labelTopLeft.x;
    const int right = plan.labelBottomRight.x;
    const int top = plan.labelTopLeft.y - ScaledLength(previewScale, band.rightMargin);
    const int bottom = plan.labelBottomRight.y + ScaledLength(previewScale, band.leftMargin);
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

PreviewScales SetUpPreviewScales(AppSettings& settings, int clientHeightPixels, int scrollBarHeightPixels,
                                 bool scrollBarShowing, int pixelsPerInch)
{
    const auto toLength = [pixelsPerInch](int pixels) {
        return pixelsPerInch > 0 ? MulDiv(pixels, 2540, pixelsPerInch) : 0;
    };
    const PreviewScales scales = ComputePreviewScales(toLength(clientHeightPixels), toLength(scrollBarHeightPixels),
                                                      scrollBarShowing, settings.zoomFactor);
    settings.fitScale = scales.fitScale;
    settings.previewScale = scales.previewScale;
    RebuildLabelFonts(settings);
    return scales;
}

int PreviewPaintWidth(QPaintDevice& device, const QRect& client, std::int32_t labelLength)
{
    const DeviceMapping mapping = DeviceMapping::For(device, MapMode::HiMetric);
    const int labelEnd = mapping.ToDevice(static_cast<double>(labelLength) + kPreviewScrollExtra, 0).x();
    return std::max(client.right() + 1, labelEnd) - client.left();
}

std::int32_t PaintLabelPreview(QPainter& painter, QPaintDevice& device, const QRect& client, QPoint scroll,
                               const AppSettings& settings, const LabelPreviewContent& content)
{
    const float previewScale = settings.previewScale;
    const float fitScale = settings.fitScale;
    const PreviewPlan plan = PlanPreview(content.layout.screenMetrics, content.layout.photoWidth, previewScale,
                                         fitScale, content.photo);

    // Everything is laid out from the drawing's own origin, which the scroll position
    // moves to the left.
    const QPointF origin(-scroll.x(), -scroll.y());
    DeviceCanvas canvas(painter, device, MapMode::Text, origin);
    canvas.FillDeviceRect(QRect(origin.toPoint(),
                                QSize(PreviewPaintWidth(device, client, plan.labelLength), client.height())),
                          PreviewColors::kBackground);

    canvas.SetMapMode(MapMode::HiMetric);
    canvas.Rectangle(plan.labelTopLeft.x, plan.labelTopLeft.y, plan.labelBottomRight.x, plan.labelBottomRight.y,
                     PreviewColors::kLabelOutline, PreviewColors::kLabelFill);

    const LabelFontSet fonts = PreviewFontSet(settings);
    const auto items = LabelTextItems(fonts, content.texts);
    for (std::size_t i = 0; i < items.size(); ++i)
        canvas.TextOut(plan.texts[i].x, plan.texts[i].y, items[i].text, *items[i].font, Qt::black);

    const LogFont unitFont = RulerFont(RulerUnitTextHeight(previewScale));
    if (settings.unitMm == 1) {
        canvas.TextOut(0, 0, QStringLiteral("[mm]"), unitFont, PreviewColors::kRuler);
        DrawRuler(canvas, PlanRuler(RulerUnit::Millimetre, plan.labelLength, content.layout.rulerScale, fitScale,
                                    previewScale));
    } else if (settings.unitInch == 1) {
        canvas.TextOut(0, 0, QStringLiteral("[inch]"), unitFont, PreviewColors::kRuler);
        canvas.SetMapMode(MapMode::HiEnglish);
        DrawRuler(canvas,
                  PlanRuler(RulerUnit::Inch, plan.labelLength, content.layout.rulerScale, fitScale, previewScale));
        canvas.SetMapMode(MapMode::HiMetric);
    }

    const PhotoThumbnail& thumbnail = content.thumbnail;
    if (!thumbnail.IsEmpty()) {
        const QImage pixels = WrapThumbnailPixels(thumbnail.bits.data(), static_cast<qsizetype>(thumbnail.bits.size()),
                                                  thumbnail.thumbnailWidth, thumbnail.thumbnailHeight);
        // The slot's position and size as pixel lengths, then placed like the rest in
        // pixel mode, so the photo scrolls with the label.
        const int ppiX = device.logicalDpiX();
        const int ppiY = device.logicalDpiY();
        canvas.SetMapMode(MapMode::Text);
        canvas.DrawImage(ApplyRotateFlip(pixels, UprightRotateFlip(content.photo)),
                         LengthToPixels(plan.photoLeft, ppiX), LengthToPixels(plan.photoTopBelow, ppiY),
                         LengthToPixels(plan.photoWidth, ppiX), LengthToPixels(plan.photoHeight, ppiY));
    }
    // Over everything, so that what the printer cuts off shows.
    canvas.SetMapMode(MapMode::HiMetric);
    DrawPrintableBand(canvas, plan, previewScale, content.layout.printerBand);
    return plan.scrollWidth;
}
