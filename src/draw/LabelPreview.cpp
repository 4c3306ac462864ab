/*
 * Turns window pixels into lengths for the preview's scales, and the label's length back into
 * pixels for its paint width. The scales go into the shared PreviewScaling before its fonts are
 * rebuilt from it.
 */
#include "draw/LabelPreview.h"

#include "draw/DeviceCanvas.h"
#include "label/LabelFonts.h"
#include "platform/WinResult.h"

#include <QPaintDevice>

#include <algorithm>

using namespace LabelGeometry;

PreviewScales SetUpPreviewScales(PreviewScaling& scaling, const AppSettings& settings, int clientHeightPixels,
                                 int scrollBarHeightPixels, bool scrollBarShowing, int pixelsPerInch)
{
    // At 96 pixels per inch, 96 pixels become 2540 (0.01 mm units); a resolution of zero or less
    // gives 0 instead of a division by it.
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
    // QRect::right() is the last pixel inside, hence the + 1: a client from 0 to 599 gives 600,
    // and a label ending at 850 gives 850.
    return std::max(client.right() + 1, labelEnd) - client.left();
}
