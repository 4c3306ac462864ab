#include "label/LabelPlan.h"

#include <cmath>

using namespace LabelGeometry;

namespace {

std::int32_t Trunc(float value)
{
    return std::isfinite(value) ? static_cast<std::int32_t>(std::trunc(value)) : 0;
}

} // namespace

PreviewScales ComputePreviewScales(std::int32_t clientHeight, std::int32_t scrollBarHeight, bool scrollBarShowing,
                                   float zoomFactor)
{
    PreviewScales scales;
    scales.usableHeight = clientHeight - clientHeight / 30;
    if (!scrollBarShowing)
        scales.usableHeight -= scrollBarHeight;
    scales.fitScale = static_cast<float>(scales.usableHeight) / static_cast<float>(kPreviewFitHeight);
    scales.previewScale = zoomFactor * scales.fitScale;
    return scales;
}

PreviewPlan PlanPreview(const LabelMetrics& screenMetrics, std::int32_t photoWidth, float previewScale, float fitScale,
                        const PhotoShape& photo)
{
    PreviewPlan plan;
    plan.gap = ScaledLength(previewScale, kGap);
    const std::int32_t left = LeftColumnWidth(screenMetrics);
    plan.labelLength = LabelLength(photoWidth, plan.gap, screenMetrics);

    const std::int32_t top = Trunc(fitScale * static_cast<float>(-kPreviewLabelTop));
    plan.labelTopLeft = {kPreviewLeftMargin, top};
    plan.labelBottomRight = {plan.labelLength + kPreviewLeftMargin,
                             Trunc(fitScale * static_cast<float>(-kPreviewLabelTop) -
                                   previewScale * static_cast<float>(kLabelHeight))};
    plan.scrollWidth = plan.labelLength + kPreviewScrollExtra;

    const std::int32_t leftX = photoWidth + 2 * plan.gap + kPreviewLeftMargin;
    const std::int32_t rightX = photoWidth + 3 * plan.gap + left + kPreviewLeftMargin;
    for (int i = 0; i < kLabelTextCount; ++i) {
        const float offset = static_cast<float>(kPreviewTextOffsets[static_cast<std::size_t>(i)]);
        plan.texts[static_cast<std::size_t>(i)] = {i < kInfoLine1Text ? leftX : rightX,
                                                   Trunc(offset * previewScale -
                                                         fitScale * static_cast<float>(kPreviewLabelTop))};
    }

    plan.photoLeft = plan.gap + kPreviewLeftMargin;
    plan.photoTopBelow = Trunc(static_cast<float>(kTopMargin) * previewScale +
                               static_cast<float>(kPreviewLabelTop) * fitScale);
    plan.photoHeight = ScaledLength(previewScale, kPhotoHeight);
    plan.photoWidth = PreviewPhotoWidth(previewScale, photo);
    return plan;
}

RulerPlan PlanRuler(RulerUnit unit, std::int32_t labelLength, float rulerScale, float fitScale, float previewScale)
{
    const bool mm = unit == RulerUnit::Millimetre;
    RulerPlan plan;
    plan.unit = unit;
    plan.numberFontHeight = Trunc(previewScale * (mm ? -282.0f : -107.0f));
    plan.baselineY = Trunc(fitScale * (mm ? -1300.0f : -512.0f));
    plan.baselineStart = mm ? kPreviewLeftMargin : 197; // 5 mm either way
    plan.baselineEnd = plan.baselineStart;

    // One printed millimetre, or tenth of an inch, in preview units.
    const float spacing = rulerScale * 100.0f;
    if (!std::isfinite(spacing) || spacing <= 0.0f)
        return plan;
    // The count divides by the spacing in single precision, like every preview length; for
    // inches only the conversion by 2.54 is done in double first. Dividing by the spacing
    // in double as well can lose the last tick when the quotient lies just below a whole
    // number that single precision rounds up to.
    const float reach = mm ? static_cast<float>(labelLength + kPreviewLeftMargin)
                           : static_cast<float>(std::trunc((labelLength + kPreviewLeftMargin) / 2.54));
    const double count = std::trunc(static_cast<double>(reach / spacing));
    if (!std::isfinite(count) || count < 0 || count > static_cast<double>(kMaxRulerTicks))
        return plan;
    const auto n = static_cast<std::int32_t>(count);

    const std::int32_t longTop = Trunc(fitScale * (mm ? -900.0f : -315.0f));
    const std::int32_t shortTop = Trunc(fitScale * (mm ? -1100.0f : -433.0f));
    const std::int32_t numberTop = Trunc(fitScale * (mm ? -400.0f : -150.0f));
    for (std::int32_t i = 0; i <= n; ++i) {
        const float along = static_cast<float>(i) * spacing;
        const std::int32_t xi = Trunc(along);
        const std::int32_t x = plan.baselineStart + xi;
        if (mm) {
            if (i % 10 == 0) {
                plan.ticks.push_back({x, longTop});
                const std::int32_t numberX = i == 0 ? 350 : (i < 100 ? xi + 300 : xi + 200);
                plan.numbers.push_back({{numberX, numberTop}, i});
            } else if (i % 2 == 0) {
                plan.ticks.push_back({x, shortTop});
            }
        } else {
            if (i % 5 == 0)
                plan.ticks.push_back({x, longTop});
            else
                plan.ticks.push_back({x, shortTop});
            if (i % 10 == 0)
                plan.numbers.push_back({{Trunc(along + 150.0f), numberTop}, i / 10});
        }
        // The baseline runs on to every tick position, odd millimetres included.
        plan.baselineEnd = x;
    }
    return plan;
}

std::int32_t RulerUnitTextHeight(float previewScale)
{
    return static_cast<std::int32_t>(std::trunc(static_cast<double>(previewScale) * 353.0 + 0.5));
}

PrintPlan PlanPrintedLabel(const LabelMetrics& printMetrics, std::int32_t gap, std::int32_t photoHeight,
                           const PhotoShape& photo, std::int32_t bandTop)
{
    PrintPlan plan;
    plan.gap = gap;
    plan.photoHeight = photoHeight;
    plan.leftColumn = LeftColumnWidth(printMetrics);
    plan.rightColumn = RightColumnWidth(printMetrics);
    plan.photoWidth = PrinterPhotoWidth(photoHeight, photo);
    plan.labelLength = LabelLength(plan.photoWidth, gap, printMetrics);

    const std::int32_t leftColumnRight = plan.leftColumn + plan.rightColumn + 2 * gap;
    const std::int32_t infoRight = gap + plan.rightColumn;
    for (int i = 0; i < kLabelTextCount; ++i)
        plan.texts[static_cast<std::size_t>(i)] = {i < kInfoLine1Text ? leftColumnRight : infoRight,
                                                   kPrintTextY[static_cast<std::size_t>(i)] - bandTop};
    plan.photoOrigin = {plan.leftColumn + plan.rightColumn + 3 * gap, -photoHeight - bandTop};
    return plan;
}

BandCut CutFromBand(std::int32_t printable, std::int32_t band)
{
    BandCut cut;
    // A hundredth of a millimetre over is what sizes in whole points take off a tape
    // that prints to its edges; it cuts nothing.
    constexpr std::int32_t kTolerance = 10;
    if (printable <= 0 || printable + kTolerance >= band)
        return cut;
    cut.lostEachSide = (band - printable + 1) / 2;
    cut.photo = true;
    // Each text's cell below the label's top edge, against the strips lost at the top and
    // the bottom of the band (which starts at the top margin and is the photo's height).
    constexpr std::array<std::int32_t, kLabelTextCount> heights{kCaptionFontHeight, kCaptionFontHeight,
                                                                kTitleFontHeight,   kAuthorFontHeight,
                                                                kInfoFontHeight,    kInfoFontHeight,
                                                                kInfoFontHeight,    kInfoFontHeight};
    const std::int32_t topLost = kTopMargin + cut.lostEachSide;
    const std::int32_t bottomLost = kTopMargin + kPhotoHeight - cut.lostEachSide;
    for (const LabelText text : {kTitleCaptionText, kTitleText, kAuthorCaptionText, kAuthorText, kInfoLine1Text,
                                 kInfoLine2Text, kInfoLine3Text, kInfoLine4Text}) {
        const std::int32_t top = -kPreviewTextOffsets[static_cast<std::size_t>(text)];
        const std::int32_t bottom = top + heights[static_cast<std::size_t>(text)];
        if (top < topLost || bottom > bottomLost)
            cut.texts.push_back(text);
    }
    return cut;
}

std::int32_t CentredBandTop(std::int32_t paperWidth, std::int32_t nearMargin, std::int32_t farMargin,
                            std::int32_t band)
{
    const std::int64_t printable = static_cast<std::int64_t>(paperWidth) - nearMargin - farMargin;
    if (printable <= 0 || nearMargin < 0 || farMargin < 0)
        return static_cast<std::int32_t>((static_cast<std::int64_t>(paperWidth) - band) / 2);
    return static_cast<std::int32_t>(nearMargin + (printable - band) / 2);
}
