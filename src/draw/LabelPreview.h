#pragma once
// The label preview's scale, colours and width: the dark view with its ruler and the
// label as it will print, which the window and the PNG export draw alike
// (PreviewPlacement).

#include "draw/DarkPalette.h"
#include "draw/LabelDrawing.h"
#include "draw/LabelLayout.h"
#include "label/LabelArithmetic.h"
#include "label/LabelPlan.h"
#include "settings/AppSettings.h"

#include <QColor>
#include <QPoint>
#include <QRect>

class QPainter;
class QPaintDevice;

namespace PreviewColors {
inline constexpr QColor kBackground = DarkPalette::kBackground;
inline constexpr QColor kLabelFill{252, 252, 252};
inline constexpr QColor kLabelOutline{255, 255, 255};
inline constexpr QColor kRuler = DarkPalette::kText;
// The thin outline of the band a narrow printer reaches across the tape.
inline constexpr QColor kPrintableBand{220, 60, 60};
} // namespace PreviewColors

// The height of the preview's horizontal scroll bar in the window's style, in pixels at
// 96 dpi: what the export takes, which has no style to ask.
inline constexpr int kPreviewScrollBarPixels = 14;

// The preview's scale from its window, once: sets fitScale and previewScale of `scaling`
// for the zoom of `settings` and rebuilds its four label fonts. Heights in device pixels
// of a device with `pixelsPerInch` vertical resolution.
PreviewScales SetUpPreviewScales(PreviewScaling& scaling, const AppSettings& settings, int clientHeightPixels,
                                 int scrollBarHeightPixels, bool scrollBarShowing, int pixelsPerInch);

// Width in device pixels that shows the whole label and the room after it.
int PreviewPaintWidth(QPaintDevice& device, const QRect& client, std::int32_t labelLength);
