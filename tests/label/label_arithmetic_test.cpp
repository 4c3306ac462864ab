// The label's arithmetic, as plain numbers.

#include "label/LabelArithmetic.h"
#include "label/LabelFonts.h"
#include "label/LabelPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The preview width is computed from the scale and the printer width from a photo height already
// rounded to whole units, so one case can expect two slightly different widths.
struct PhotoWidthCase
{
    const char* name;
    PhotoShape photo;
    float scale;
    std::int32_t photoHeight; // E on the printer
    std::int32_t previewWidth;
    std::int32_t printerWidth;
};

TEST(LabelArithmetic, photoWidthFollowsTheStoredTurn)
{
    // The photo's fields are width, height, the flag that an orientation is known, and the
    // orientation. Upright, 1517 × 400 ÷ 300 gives 2022; turned, 1517 × 300 ÷ 400 gives 1137. At
    // half scale the preview keeps the fraction, 758.5 × 4 ÷ 3 = 1011, while the printer starts
    // from 758 and gets 1010.
    const PhotoWidthCase cases[] = {
        {"landscape, orientation 6", {400, 300, 1, 6}, 1.0f, 1517, 1137, 1137},
        {"landscape, orientation 1", {400, 300, 1, 1}, 1.0f, 1517, 2022, 2022},
        {"orientation 6 without its flag", {400, 300, 0, 6}, 1.0f, 1517, 2022, 2022},
        {"orientation 5 turned", {400, 300, 1, 5}, 1.0f, 1517, 1137, 1137},
        {"orientation 8 turned", {400, 300, 1, 8}, 1.0f, 1517, 1137, 1137},
        {"orientation 9 is not a turn", {400, 300, 1, 9}, 1.0f, 1517, 2022, 2022},
        {"half scale", {400, 300, 1, 1}, 0.5f, 758, 1011, 1010},
        {"no thumbnail", {0, 0, 1, 1}, 1.0f, 1517, 0, 0},
        {"zero height does not divide by zero", {400, 0, 1, 1}, 1.0f, 1517, 0, 0},
        {"zero width with a turn", {0, 300, 1, 6}, 1.0f, 1517, 0, 0},
    };
    for (const PhotoWidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A quarter turn makes the stored width the divisor, which is why a zero width with
        // orientation 6 is tested beside a zero height without a turn.
        EXPECT_EQ(PreviewPhotoWidth(c.scale, c.photo), c.previewWidth);
        EXPECT_EQ(PrinterPhotoWidth(c.photoHeight, c.photo), c.printerWidth);
    }
}

TEST(LabelArithmetic, columnsAndLengthTakeTheWidestTexts)
{
    LabelMetrics metrics;
    metrics.titleCaptionWidth = 300;
    metrics.authorCaptionWidth = 420;
    metrics.titleWidth = 0;
    metrics.authorWidth = 100;
    metrics.infoLineWidth = {900, 2500, 0, 1200};
    // The left column is as wide as the widest of both captions and both texts, here the author's
    // caption. The right one follows the longest info line, and an empty line has no effect.
    EXPECT_EQ(LeftColumnWidth(metrics), 420);
    EXPECT_EQ(RightColumnWidth(metrics), 2500);
    // Photo 2022, four gaps of 212, A 420, B 2500.
    EXPECT_EQ(LabelLength(2022, 212, metrics), 2022 + 848 + 420 + 2500);
    EXPECT_EQ(LabelLength(0, 0, LabelMetrics{}), 0);
}

TEST(LabelArithmetic, printerLengthsComeFromPointsOnThePrinter)
{
    struct Case
    {
        int points;
        int pixelsPerInch;
        std::int32_t himetric;
    };
    // The length is rounded twice, first to whole printer pixels and then to hundredths of a
    // millimetre. 43 points at 600 per inch are 358.33 pixels, so 358, and 358 × 2540 ÷ 600 =
    // 1515.53 gives 1516. Converting directly would give 1517. A resolution of 0 gives 0.
    const Case cases[] = {
        {6, 600, 212},   {43, 600, 1516}, {43, 1200, 1518}, {6, 300, 212},
        {10, 1200, 353}, {7, 96, 238},    {14, 72, 494},    {43, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " pt at " << c.pixelsPerInch << " dpi");
        EXPECT_EQ(PrinterPointsToHimetric(c.points, c.pixelsPerInch), c.himetric);
    }
}

TEST(LabelArithmetic, paperLengthAndRulerScale)
{
    // Hundredths of a millimetre become tenths by dropping the last digit, so 9999 gives 999 and
    // is not rounded up to 1000.
    EXPECT_EQ(PaperLengthTenthsOfMm(9999), 999);
    EXPECT_EQ(PaperLengthTenthsOfMm(10), 1);
    EXPECT_EQ(PaperLengthTenthsOfMm(9), 0);
    EXPECT_FLOAT_EQ(RulerScale(3000, 6000), 0.5f);
    // Nothing measured on a printer: no scale the ruler could use.
    EXPECT_EQ(RulerScale(3000, 0), 0.0f);
}

TEST(LabelArithmetic, turnsShowThePhotoUprightAndMirrorItOnPaper)
{
    struct Case
    {
        std::int32_t known;
        std::uint16_t orientation;
        RotateFlipType upright;
        RotateFlipType print;
    };
    using R = RotateFlipType;
    // The print turn is the upright turn with a horizontal flip added, so where the upright turn
    // already flips, the two cancel: orientation 5 goes from Rotate90FlipX to Rotate90FlipNone.
    // Orientations outside 1 to 8, and those not marked as known, are treated like 1.
    const Case cases[] = {
        {1, 1, R::RotateNoneFlipNone, R::RotateNoneFlipX}, {1, 2, R::RotateNoneFlipX, R::RotateNoneFlipNone},
        {1, 3, R::Rotate180FlipNone, R::Rotate180FlipX},   {1, 4, R::Rotate180FlipX, R::Rotate180FlipNone},
        {1, 5, R::Rotate90FlipX, R::Rotate90FlipNone},     {1, 6, R::Rotate90FlipNone, R::Rotate90FlipX},
        {1, 7, R::Rotate270FlipX, R::Rotate270FlipNone},   {1, 8, R::Rotate270FlipNone, R::Rotate270FlipX},
        {1, 0, R::RotateNoneFlipNone, R::RotateNoneFlipX}, {1, 9, R::RotateNoneFlipNone, R::RotateNoneFlipX},
        {0, 6, R::RotateNoneFlipNone, R::RotateNoneFlipX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "known " << c.known << ", orientation " << c.orientation);
        const PhotoShape photo{400, 300, c.known, c.orientation};
        EXPECT_EQ(UprightRotateFlip(photo), c.upright);
        EXPECT_EQ(PrintRotateFlip(photo), c.print);
    }
}

TEST(LabelFonts, rebuildMakesTheFourFontsFromScaleAndStyle)
{
    AppSettings settings;
    PreviewScaling scaling;
    scaling.previewScale = 0.5f;
    settings.fontWeight = 700;
    // An unusual value for a flag: it has to reach the font as 255 and not be reduced to 1.
    settings.fontItalic = 255;
    settings.fontFaceName = QStringLiteral("Face");
    RebuildLabelFonts(scaling, settings);
    // Stops the test if a font is missing, since each of the four is dereferenced below.
    ASSERT_TRUE(scaling.infoFont && scaling.captionFont && scaling.titleFont && scaling.authorFont);
    // A negative height asks, as in a Windows LOGFONT, for the height of the characters and not of
    // the whole line cell. The fraction is cut off: 176.5 becomes 176.
    EXPECT_EQ(scaling.infoFont->height, -176);    // trunc(0.5 × 353)
    EXPECT_EQ(scaling.captionFont->height, -123); // trunc(0.5 × 247)
    EXPECT_EQ(scaling.titleFont->height, -247);
    EXPECT_EQ(scaling.authorFont->height, -211);
    EXPECT_EQ(scaling.titleFont->weight, 700);
    EXPECT_EQ(scaling.titleFont->italic, 255);
    EXPECT_EQ(scaling.titleFont->faceName, QStringLiteral("Face"));
    EXPECT_EQ(scaling.titleFont->escapement, 0);
    EXPECT_EQ(scaling.titleFont->quality, 0);

    // Rebuilds into the same scaling, so the fonts made above are replaced. The style changes
    // quality and family but leaves the height alone.
    RebuildLabelFonts(scaling, settings, LabelFontStyle::Proof);
    EXPECT_EQ(scaling.infoFont->height, -176);
    EXPECT_EQ(scaling.infoFont->quality, LogFont::kProofQuality);
    EXPECT_EQ(scaling.infoFont->pitchAndFamily, LogFont::kFamilySwiss | LogFont::kVariablePitch);
}

TEST(PreviewPlan, scaleFitsTheLargestZoomIntoTheUsableHeight)
{
    // 120 px at 96 dpi is 3175; a thirtieth (105) and a scroll bar of 449 go.
    PreviewScales scales = ComputePreviewScales(3175, 449, false, 1.4f);
    EXPECT_EQ(scales.usableHeight, 3175 - 105 - 449);
    EXPECT_FLOAT_EQ(scales.fitScale, 2621.0f / 4020.0f);
    EXPECT_FLOAT_EQ(scales.previewScale, 1.4f * scales.fitScale);
    // With the flag set, the scroll bar's height is not taken off: 3175 − 105 = 3070.
    scales = ComputePreviewScales(3175, 449, true, 1.0f);
    EXPECT_EQ(scales.usableHeight, 3070);
}

TEST(PreviewPlan, labelTopStaysWhileTheZoomGrowsItDownAndRight)
{
    LabelMetrics metrics;
    metrics.authorCaptionWidth = 400;
    metrics.infoLineWidth = {2000, 0, 0, 0};
    const float fit = 0.6f;
    const PhotoShape photo{400, 300, 1, 1};
    const PreviewPlan at10 = PlanPreview(metrics, PreviewPhotoWidth(fit, photo), fit, fit, photo);
    const PreviewPlan at14 = PlanPreview(metrics, PreviewPhotoWidth(1.4f * fit, photo), 1.4f * fit, fit, photo);

    // Logical y values run downwards into the negative, so the label's top lies 900 below the
    // origin. At both zooms the corner must be the same point.
    EXPECT_EQ(at10.labelTopLeft, (LogicalPoint{500, -900}));
    EXPECT_EQ(at14.labelTopLeft, at10.labelTopLeft);
    // At 1.4 the lower edge reaches 4020 × fitScale.
    EXPECT_EQ(at14.labelBottomRight.y, static_cast<std::int32_t>(-4020 * fit));
    // Lower on the screen means a smaller y, hence LT for the bottom edge and GT for the right
    // one.
    EXPECT_LT(at14.labelBottomRight.y, at10.labelBottomRight.y);
    EXPECT_GT(at14.labelBottomRight.x, at10.labelBottomRight.x);

    // Gap 127, photo 1213, A 400: columns at photo + 2g + 500 and + 3g + A + 500.
    EXPECT_EQ(at10.gap, 127);
    EXPECT_EQ(at10.photoWidth, 1213);
    EXPECT_EQ(at10.labelLength, 1213 + 4 * 127 + 400 + 2000);
    // The extra 1000 leaves a margin of 500 on either side of the label, the same 500 that appears
    // in the x positions below.
    EXPECT_EQ(at10.scrollWidth, at10.labelLength + 1000);
    EXPECT_EQ(at10.texts[LabelGeometry::kTitleCaptionText], (LogicalPoint{1213 + 254 + 500, -984}));
    EXPECT_EQ(at10.texts[LabelGeometry::kAuthorText], (LogicalPoint{1213 + 254 + 500, -1609}));
    EXPECT_EQ(at10.texts[LabelGeometry::kInfoLine4Text], (LogicalPoint{1213 + 381 + 400 + 500, -1636}));
    EXPECT_EQ(at10.photoLeft, 127 + 500);
    // A positive distance downwards, unlike the text positions: the title caption at the same
    // level has a y of −984.
    EXPECT_EQ(at10.photoTopBelow, 984);
    EXPECT_EQ(at10.photoHeight, 910);
}

TEST(PreviewPlan, rulerTicksFollowThePrintedUnits)
{
    // One printed millimetre = one preview millimetre.
    const RulerPlan mm = PlanRuler(RulerUnit::Millimetre, 2500, 1.0f, 1.0f, 1.0f);
    // n = (2500 + 500) / 100 = 30: ticks at even millimetres, numbers every 10.
    EXPECT_EQ(mm.ticks.size(), 16u);
    ASSERT_EQ(mm.numbers.size(), 4u);
    EXPECT_EQ(mm.numbers[0].topLeft, (LogicalPoint{350, -400}));
    // The number 10 starts 200 to the left of its tick at 1500, whereas 0 starts 150 to the left
    // of its tick at 500, so the wider number is moved further.
    EXPECT_EQ(mm.numbers[1].topLeft, (LogicalPoint{1300, -400}));
    EXPECT_EQ(mm.numbers[3].value, 30);
    // Ticks are 2 mm apart, so index 5 is the one at 10 mm. A longer tick reaches a higher y, −900
    // against −1100.
    EXPECT_EQ(mm.ticks[5].top, -900); // 10 mm: long
    EXPECT_EQ(mm.ticks[1].top, -1100);
    EXPECT_EQ(mm.baselineEnd, 500 + 3000);
    EXPECT_EQ(mm.numberFontHeight, -282);

    const RulerPlan inch = PlanRuler(RulerUnit::Inch, 2100, 1.0f, 1.0f, 1.0f);
    // trunc((2100 + 500) / 2.54) = 1023 thousandths: ten whole tenths, long ticks at 0, 5, 10.
    ASSERT_EQ(inch.ticks.size(), 11u);
    // The inch ruler is laid out in thousandths of an inch. The left margin of 500 becomes 500 ÷
    // 2.54 = 197, and each further tenth adds 100.
    EXPECT_EQ(inch.ticks[0], (RulerTick{197, -315}));
    EXPECT_EQ(inch.ticks[1], (RulerTick{297, -433}));
    EXPECT_EQ(inch.ticks[5].top, -315);
    ASSERT_EQ(inch.numbers.size(), 2u);
    EXPECT_EQ(inch.numbers[1].value, 1);
    EXPECT_EQ(inch.numbers[1].topLeft, (LogicalPoint{1150, -150}));

    // trunc((847 + 500) / 2.54) = 530 thousandths over a spacing of 58.8888893: the quotient
    // is 8.9999999 in double but 9 in single precision, which the count is taken in.
    EXPECT_EQ(PlanRuler(RulerUnit::Inch, 847, 0.588888884f, 1.0f, 1.0f).ticks.size(), 10u);
}

TEST(PreviewPlan, rulerWithoutAUsableScaleHasNoTicks)
{
    // NaN compares false with any number, so a plain test for zero or less would let it through.
    // 1e-9 is positive and finite, but would ask for some 5.5 × 10^10 millimetres of ruler, more
    // than a 32-bit count can hold.
    for (const float scale :
         {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e-9f}) {
        SCOPED_TRACE(scale);
        for (const RulerUnit unit : {RulerUnit::Millimetre, RulerUnit::Inch}) {
            const RulerPlan plan = PlanRuler(unit, 5000, scale, 1.0f, 1.0f);
            EXPECT_TRUE(plan.ticks.empty());
            EXPECT_TRUE(plan.numbers.empty());
        }
    }
}

TEST(PrintPlan, pageIsThePreviewTurnedBy180Degrees)
{
    LabelMetrics metrics;
    metrics.titleCaptionWidth = 300;
    metrics.authorCaptionWidth = 420;
    metrics.titleWidth = 1000;
    metrics.infoLineWidth = {2500, 0, 0, 0};
    const PrintPlan plan = PlanPrintedLabel(metrics, 212, 1517, PhotoShape{400, 300, 1, 1});
    EXPECT_EQ(plan.photoWidth, 2022);
    // The left column is now 1000 wide, because the title is wider than both captions, and the
    // total is 6370.
    EXPECT_EQ(plan.labelLength, 2022 + 848 + 1000 + 2500);
    // Left column right-aligned at A + B + 2g, lines at g + B, photo after them.
    EXPECT_EQ(plan.texts[LabelGeometry::kTitleCaptionText], (LogicalPoint{1000 + 2500 + 424, -1517}));
    EXPECT_EQ(plan.texts[LabelGeometry::kAuthorText], (LogicalPoint{1000 + 2500 + 424, -520}));
    // Measured from the far end, the positions are those of the preview. The titles lie at 6370 −
    // 3924 = 2446, photo plus two gaps; the info lines at 6370 − 2712 = 3658, photo plus three
    // gaps and the left column.
    EXPECT_EQ(plan.texts[LabelGeometry::kInfoLine2Text], (LogicalPoint{212 + 2500, -1155}));
    EXPECT_EQ(plan.photoOrigin, (LogicalPoint{1000 + 2500 + 636, -1517}));

    // All texts empty and no photo: the captions and four gaps remain.
    LabelMetrics captionsOnly;
    captionsOnly.titleCaptionWidth = 300;
    captionsOnly.authorCaptionWidth = 420;
    // The four gaps are not reduced when the photo and the right column are empty, so the label is
    // 1268 long.
    EXPECT_EQ(PlanPrintedLabel(captionsOnly, 212, 1517, PhotoShape{}).labelLength, 848 + 420);
}

} // namespace
