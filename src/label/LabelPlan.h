#pragma once
// Where everything of the label goes, as numbers: on the preview (with its ruler) and on
// the printed page. The drawing code only draws what these plans say.

#include "label/LabelArithmetic.h"
#include "label/LabelGeometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct LogicalPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

// The preview's scale, fixed once from the height of its window.
struct PreviewScales
{
    std::int32_t usableHeight = 0; // 0.01 mm
    float fitScale = 0.0f;
    float previewScale = 0.0f;
};

// The window's client height and a horizontal scroll bar's height, both in 0.01 mm; the
// bar's height is set aside when it is not showing yet, so that the label still fits
// once it appears.
PreviewScales ComputePreviewScales(std::int32_t clientHeight, std::int32_t scrollBarHeight, bool scrollBarShowing,
                                   float zoomFactor);

struct PreviewPlan
{
    std::int32_t gap = 0;
    std::int32_t labelLength = 0;
    // The label outline, from its top-left to its bottom-right corner.
    LogicalPoint labelTopLeft;
    LogicalPoint labelBottomRight;
    std::int32_t scrollWidth = 0;
    std::array<LogicalPoint, LabelGeometry::kLabelTextCount> texts{};
    // The photo slot: left edge and distance of its top below the view's top, size.
    std::int32_t photoLeft = 0;
    std::int32_t photoTopBelow = 0;
    std::int32_t photoWidth = 0;
    std::int32_t photoHeight = 0;
};

PreviewPlan PlanPreview(const LabelMetrics& screenMetrics, std::int32_t photoWidth, float previewScale, float fitScale,
                        const PhotoShape& photo);

enum class RulerUnit { Millimetre, Inch };

struct RulerTick
{
    std::int32_t x = 0;
    std::int32_t top = 0; // the tick runs from here down to the baseline
    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};

struct RulerNumber
{
    LogicalPoint topLeft;
    std::int32_t value = 0;
};

// In 0.01 mm for millimetres, 0.001 in for inches.
struct RulerPlan
{
    RulerUnit unit = RulerUnit::Millimetre;
    std::int32_t numberFontHeight = 0; // negative: character height
    std::int32_t baselineY = 0;
    std::int32_t baselineStart = 0;
    std::int32_t baselineEnd = 0; // equal to the start when there are no ticks
    std::vector<RulerTick> ticks;
    std::vector<RulerNumber> numbers;
};

// More ticks than this means the scale is no usable number.
inline constexpr std::int64_t kMaxRulerTicks = 100000;

// The ruler over a label of `labelLength` preview units; no ticks when the ruler's scale
// is 0, not finite, or so small that the ticks could not be drawn.
RulerPlan PlanRuler(RulerUnit unit, std::int32_t labelLength, float rulerScale, float fitScale, float previewScale);

// Cell height of the "[mm]" / "[inch]" text.
std::int32_t RulerUnitTextHeight(float previewScale);

struct PrintPlan
{
    std::int32_t gap = 0;
    std::int32_t photoHeight = 0;
    std::int32_t leftColumn = 0;
    std::int32_t rightColumn = 0;
    std::int32_t photoWidth = 0;
    std::int32_t labelLength = 0;
    // Lower-right anchors of the eight texts, which are drawn turned by 180°.
    std::array<LogicalPoint, LabelGeometry::kLabelTextCount> texts{};
    // The photo's first row lies at y = −(bandTop + photoHeight) and its last at −bandTop.
    LogicalPoint photoOrigin;
};

// The printed label's band (as high as the photo, `photoHeight`, and holding every text)
// lies `bandTop` below the page's top edge, which runs along one edge of the tape.
PrintPlan PlanPrintedLabel(const LabelMetrics& printMetrics, std::int32_t gap, std::int32_t photoHeight,
                           const PhotoShape& photo, std::int32_t bandTop = 0);

// How far below the page's top edge a band of `band` must start to sit in the middle of
// what the printer prints across its paper: `paperWidth` across, of which it leaves
// `nearMargin` unprinted along the top edge and `farMargin` along the other. A printer
// that says it prints nothing gets the band in the middle of the paper. All 0.01 mm.
std::int32_t CentredBandTop(std::int32_t paperWidth, std::int32_t nearMargin, std::int32_t farMargin,
                            std::int32_t band);

// What a printer that prints only `printable` (0.01 mm) across the tape cuts off a label
// whose band is `band` high, centred on what it prints: how much at each side of the
// band, and the parts reaching into it (the photo, then the texts from the label's top).
struct BandCut
{
    std::int32_t lostEachSide = 0; // 0.01 mm; 0 when the band fits
    bool photo = false;
    std::vector<LabelGeometry::LabelText> texts;
};
BandCut CutFromBand(std::int32_t printable, std::int32_t band);
