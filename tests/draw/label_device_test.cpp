// Drawing and measuring on real devices with the installed fonts: the platform layer and
// the layout that uses it.

#include "support/QtTestApplication.h"

#include "draw/DeviceCanvas.h"
#include "draw/LabelLayout.h"
#include "draw/LabelMeasure.h"
#include "label/LabelFonts.h"
#include "print/PrinterPage.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Checks that text, coordinates, images and label layout come out right when measured with the
// fonts installed on the machine. The early tests go from a DeviceImage of a chosen resolution
// through a DeviceMapping to a realized QFont or a DeviceCanvas, and compare the results with
// lengths in hundredths of a millimetre or with the pixels drawn. The later ones run
// RecalcLabelLayout on a 96 dpi screen and a 600 dpi printer, both plain images, and look at the
// LabelLayoutState it fills. That state carries over from one call to the next, so the order of
// calls within a layout test matters. Googletest owns the environment registered here and sets it
// up before the first test runs.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

const QString kGothic = QString::fromUtf16(u"ＭＳ ゴシック");

// Height follows the Windows convention: negative gives the em, positive the whole character cell.
// Escapement is in tenths of a degree, so 1800 is half a turn. Fields not set here keep LogFont's
// own defaults.
LogFont Font(std::int32_t height, const QString& face, std::uint8_t italic = 0, std::int32_t escapement = 0)
{
    LogFont font;
    font.height = height;
    font.faceName = face;
    font.italic = italic;
    font.escapement = escapement;
    return font;
}

AppSettings LabelSettings(std::int32_t italic)
{
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontItalic = italic;
    settings.fontFaceName = kGothic;
    settings.unitMm = 1;
    return settings;
}

// A preview at `previewScale` (fitted at it too), with its fonts made from `settings`.
PreviewScaling LabelScaling(float previewScale, const AppSettings& settings)
{
    // The scales go in before the fonts are rebuilt, because the fonts have to come out at the
    // preview's size; the zoom test depends on that.
    PreviewScaling scaling;
    scaling.previewScale = previewScale;
    scaling.fitScale = previewScale;
    RebuildLabelFonts(scaling, settings);
    return scaling;
}

TEST(DeviceFonts, windowsFacesResolveToInstalledJapaneseFaces)
{
    // Four pixels each way are enough, since nothing is drawn: the image only lends its resolution
    // to the mapping and the metrics.
    QImage screen = DeviceImage(4, 4, 96);
    const DeviceMapping mapping = DeviceMapping::For(screen, MapMode::HiMetric);
    // The last name belongs to no font, so it exercises the fallback. The machine needs an IPA or
    // CJK family installed for this test to pass.
    for (const QString& face : {kGothic, QStringLiteral("Meiryo UI"), QStringLiteral("No Such Face")}) {
        SCOPED_TRACE(face.toStdString());
        const std::optional<QFont> font = RealizeFont(Font(-353, face), screen, mapping);
        ASSERT_TRUE(font);
        const QFontMetricsF metrics(*font, &screen);
        EXPECT_TRUE(metrics.inFont(QChar(u'写')));
        EXPECT_TRUE(metrics.inFont(QChar(u'ゴ')));
        // A Japanese face, not a Latin fallback that would draw boxes.
        const QString family = QFontInfo(*font).family();
        EXPECT_TRUE(family.contains(QStringLiteral("IPA")) || family.contains(QStringLiteral("CJK")))
            << family.toStdString();
    }
}

TEST(DeviceFonts, negativeHeightIsTheEmAndPositiveTheCell)
{
    QImage printer = DeviceImage(4, 4, 600);
    const DeviceMapping mapping = DeviceMapping::For(printer, MapMode::HiMetric);
    // 353 × 600 / 2540 = 83.39 pixels.
    const std::optional<QFont> em = RealizeFont(Font(-353, kGothic), printer, mapping);
    const std::optional<QFont> cell = RealizeFont(Font(353, kGothic), printer, mapping);
    ASSERT_TRUE(em && cell);
    // Points times 600 / 72 gives pixels again. The tolerance of 0.01 fails a size rounded to
    // whole pixels: 83 would be 0.386 off.
    EXPECT_NEAR(em->pointSizeF() * 600 / 72, 83.386, 0.01);
    EXPECT_NEAR(QFontMetricsF(*cell, &printer).height(), 83.4, 1.0);
    // The same 353 units must hold ascent and descent in one case and only the em in the other, so
    // the cell font is the smaller of the two.
    EXPECT_LT(QFontMetricsF(*cell, &printer).height(), QFontMetricsF(*em, &printer).height());

    // Sizes no raster device could build are refused, and nothing is drawn with them.
    EXPECT_FALSE(RealizeFont(Font(-2000000, kGothic), printer, mapping));
    // 2,000,000 units are 20 m, an em of about 472,441 pixels at 600 dpi. The canvas has to pass
    // the refusal on through its return value.
    QPainter painter(&printer);
    DeviceCanvas canvas(painter, printer, MapMode::HiMetric);
    EXPECT_FALSE(canvas.TextOut(0, 0, QStringLiteral("x"), Font(-2000000, kGothic), Qt::white));
}

TEST(DeviceCanvas, logicalUnitsMapByResolutionWithTheYAxisUp)
{
    QImage image = DeviceImage(4, 4, 96);
    // HiMetric has 2540 units to the inch and HiEnglish 1000. At 96 dpi, 500 gives 18.9 and rounds
    // to 19, and -1500 gives 56.7 and rounds to 57. Logical y points up, so negative values land
    // below the origin; Text mode passes pixels through unchanged.
    const struct
    {
        MapMode mode;
        int x, y;
        QPoint device;
    } cases[] = {
        {MapMode::HiMetric, 2540, -2540, {96, 96}},
        {MapMode::HiMetric, 500, -1500, {19, 57}},
        {MapMode::HiEnglish, 1000, -500, {96, 48}},
        {MapMode::Text, 7, 9, {7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(DeviceMapping::For(image, c.mode).ToDevice(c.x, c.y), c.device);
    }
    // The offset is in device pixels and is added after scaling: 2540 units are 96 pixels, and 96
    // - 40 = 56.
    DeviceMapping scrolled = DeviceMapping::For(image, MapMode::HiMetric, QPointF(-40, 0));
    EXPECT_EQ(scrolled.ToDevice(2540, 0), QPoint(56, 0));
}

// Expects white or coloured ink on an opaque black image. Faint antialiased pixels count as ink
// too, and so would transparent ones, because the comparison includes alpha. An image without ink
// gives a null rectangle.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(DeviceCanvas, textHangsFromItsAnchorOrTurnsAboutIt)
{
    for (const std::int32_t escapement : {0, 1800}) {
        SCOPED_TRACE(escapement);
        QImage image = DeviceImage(200, 200, 96);
        {
            // The inner scope ends the painter before the image is read for its ink.
            QPainter painter(&image);
            DeviceCanvas canvas(painter, image, MapMode::HiMetric);
            // Anchor at (100, 100) pixels.
            ASSERT_TRUE(
                canvas.TextOut(2646, -2646, QStringLiteral("HHH"), Font(-800, kGothic, 0, escapement), Qt::white));
        }
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        // Upright text extends right and down from the anchor; turned by half a turn about the
        // same point, it extends left and up.
        if (escapement == 0) {
            EXPECT_GE(ink.left(), 100);
            EXPECT_GE(ink.top(), 100);
        } else {
            EXPECT_LE(ink.right(), 100);
            EXPECT_LE(ink.bottom(), 100);
        }
        // The em is about 30 pixels (800 × 96 / 2540), so three letters have to cover more than
        // that; a stray mark would not pass.
        EXPECT_GT(ink.width(), 30);
    }
}

// Twice as wide as high, so a quarter turn shows in the size, and with a different colour in each
// corner, so no two of the eight turns look alike.
QImage FourCorners()
{
    // Red top-left, green top-right, blue bottom-left, yellow bottom-right.
    QImage image(4, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 0, qRgb(0, 255, 0));
    image.setPixel(3, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(0, 0, 255));
    image.setPixel(2, 1, qRgb(255, 255, 0));
    image.setPixel(3, 1, qRgb(255, 255, 0));
    return image;
}

TEST(DeviceCanvas, rotateFlipTurnsClockwiseThenMirrors)
{
    const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255), y = qRgb(255, 255, 0);
    using R = RotateFlipType;
    // Each row lists the corners after the operation. Rotate90FlipX: the clockwise turn gives
    // blue, red / yellow, green, and mirroring that gives red, blue / green, yellow. Mirroring
    // first would end with yellow at the top left, so the rows also pin the order.
    const struct
    {
        RotateFlipType type;
        bool swapped;
        QRgb topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {R::RotateNoneFlipNone, false, r, g, b, y}, {R::Rotate90FlipNone, true, b, r, y, g},
        {R::Rotate180FlipNone, false, y, b, g, r},  {R::Rotate270FlipNone, true, g, y, r, b},
        {R::RotateNoneFlipX, false, g, r, y, b},    {R::Rotate90FlipX, true, r, b, g, y},
        {R::Rotate180FlipX, false, b, y, r, g},     {R::Rotate270FlipX, true, y, g, b, r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const QImage turned = ApplyRotateFlip(FourCorners(), c.type);
        ASSERT_EQ(turned.size(), c.swapped ? QSize(2, 4) : QSize(4, 2));
        const int right = turned.width() - 1, bottom = turned.height() - 1;
        EXPECT_EQ(turned.pixel(0, 0), c.topLeft);
        EXPECT_EQ(turned.pixel(right, 0), c.topRight);
        EXPECT_EQ(turned.pixel(0, bottom), c.bottomLeft);
        EXPECT_EQ(turned.pixel(right, bottom), c.bottomRight);
    }
}

TEST(DeviceCanvas, thumbnailPixelsAreWrappedOnlyWhenComplete)
{
    // Four bytes a pixel: 24 bytes hold exactly 3 × 2. A 3 × 3 image would need 36 and must be
    // refused rather than read past the end.
    const std::vector<unsigned char> bits(4 * 3 * 2, 0x80);
    EXPECT_EQ(WrapThumbnailPixels(bits.data(), static_cast<qsizetype>(bits.size()), 3, 2).size(), QSize(3, 2));
    EXPECT_TRUE(WrapThumbnailPixels(bits.data(), static_cast<qsizetype>(bits.size()), 3, 3).isNull());
    EXPECT_TRUE(WrapThumbnailPixels(bits.data(), static_cast<qsizetype>(bits.size()), 0, 2).isNull());
    EXPECT_TRUE(WrapThumbnailPixels(nullptr, 0, 3, 2).isNull());
}

TEST(LabelMeasure, captionsSetTheLeftColumnWhenTitleAndAuthorAreEmpty)
{
    QImage screen = DeviceImage(4, 4, 96);
    const AppSettings settings = LabelSettings(0);
    const std::optional<LabelMetrics> metrics = MeasureLabelMetrics(screen,
                                                                    DeviceMapping::For(screen, MapMode::HiMetric),
                                                                    PreviewFontSet(LabelScaling(1.0f, settings)), LabelTexts{}, false);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->titleWidth, 0);
    EXPECT_EQ(metrics->authorWidth, 0);
    EXPECT_GT(metrics->authorCaptionWidth, metrics->titleCaptionWidth); // "Author" is the longer word
    EXPECT_EQ(LeftColumnWidth(*metrics), metrics->authorCaptionWidth);
    EXPECT_EQ(RightColumnWidth(*metrics), 0);
    // "Title" at 7 pt: five letters of about half an em (2.47 mm) each.
    EXPECT_GT(metrics->titleCaptionWidth, 400);
    // Five letters of half of 247 units come to about 617; the wide bounds leave room for
    // whichever face is installed.
    EXPECT_LT(metrics->titleCaptionWidth, 900);
}

TEST(LabelMeasure, italicOverhangWidensAndUprightDoesNot)
{
    QImage printer = DeviceImage(4, 4, 600);
    const DeviceMapping mapping = DeviceMapping::For(printer, MapMode::HiMetric);
    bool someTextWidened = false;
    for (const QString& text : {QStringLiteral("Tf"), QStringLiteral("Hill"), QStringLiteral("Photo f"),
                                QString::fromUtf16(u"写真"), QStringLiteral("50.0mm F/2.8")}) {
        SCOPED_TRACE(text.toStdString());
        for (const std::uint8_t italic : {std::uint8_t{0}, std::uint8_t{255}}) {
            // 494 units are 14 pt.
            const std::optional<QFont> font = RealizeFont(Font(-494, kGothic, italic), printer, mapping);
            ASSERT_TRUE(font);
            const int extent = TextExtent(*font, printer, mapping, text);
            // Negative when the last glyph leans out past its advance. If the font gives no
            // figure, 0 stands in and the plain extent is expected.
            const int trailing = CharTrailingWidth(*font, printer, mapping, text.back()).value_or(0);
            const int width = MeasureLabelTextWidth(*font, printer, mapping, text, italic == 255);
            EXPECT_GT(extent, 0);
            if (italic == 255) {
                // Only an overhang adds width: extent 500 with trailing -40 gives 540, while
                // trailing 10 leaves 500.
                EXPECT_EQ(width, extent + (trailing < 0 ? -trailing : 0));
                someTextWidened = someTextWidened || width > extent;
            } else {
                EXPECT_EQ(width, extent);
            }
        }
    }
    // Slanted glyphs must overhang somewhere, or the rule above was never exercised.
    EXPECT_TRUE(someTextWidened);
    // Empty text has no last character whose overhang could be looked up, so the result must be 0
    // even with the italic rule on.
    EXPECT_EQ(MeasureLabelTextWidth(*RealizeFont(Font(-494, kGothic, 255), printer, mapping), printer, mapping,
                                    QString(), true),
              0);
}

// Googletest builds a new fixture for each test, so a test may change the texts or settings
// without affecting the others.
struct LayoutFixture : ::testing::Test
{
    QImage screen = DeviceImage(4, 4, 96);
    QImage printer = DeviceImage(4, 4, 600);
    LabelTexts texts;
    PhotoShape photo{400, 300, 1, 1};
    AppSettings settings = LabelSettings(0);
    // Must stay declared after settings: members are initialised in declaration order, and the
    // fonts are made from settings here.
    PreviewScaling scaling = LabelScaling(0.7f, settings);

    LayoutFixture()
    {
        texts.labelTitle = QString::fromUtf16(u"夕暮れの港");
        texts.labelAuthor = QStringLiteral("Photographer");
        texts.infoLines = {QStringLiteral("Maker. Model"), QStringLiteral("50.0mm F/2.8 1/250s ISO100"), QString(),
                           QString()};
    }
};

TEST_F(LayoutFixture, printerMeasurementGivesTheRulerItsScale)
{
    LabelLayoutState state;
    RecalcLabelLayout(state, texts, photo, settings, scaling, screen, &printer);
    EXPECT_EQ(state.photoWidth, PreviewPhotoWidth(0.7f, photo));
    // The printer measures the label at full size and the screen at 0.7 of it, both in the same
    // units.
    EXPECT_GT(LeftColumnWidth(state.printerMetrics), LeftColumnWidth(state.screenMetrics));
    const std::int32_t screenLength = LabelLength(state.photoWidth, ScaledLength(0.7f, 212), state.screenMetrics);
    // 6 pt is 50 pixels at 600 dpi, and 50 × 2540 / 600 = 211.7, hence 212. Both literals go with
    // the fixture's 600 dpi printer.
    const std::int32_t printedLength = LabelLength(PrinterPhotoWidth(1516, photo), 212,
                                                   state.printerMetrics); // 43 and 6 pt at 600 dpi
    EXPECT_FLOAT_EQ(state.rulerScale, RulerScale(screenLength, printedLength));
    // The fonts measure for real, so the scale is near, not at, the preview scale.
    EXPECT_NEAR(state.rulerScale, 0.7f, 0.05f);
}

TEST_F(LayoutFixture, withoutAPrinterAStandInMeasuresTheCurrentTexts)
{
    // Before any printer: a stand-in at 360 dpi, so the ruler has its scale at once.
    LabelLayoutState state;
    RecalcLabelLayout(state, texts, photo, settings, scaling, screen, nullptr);
    QImage labelPrinter = DeviceImage(4, 4, 360);
    LabelLayoutState onLabelPrinter;
    RecalcLabelLayout(onLabelPrinter, texts, photo, settings, scaling, screen, &labelPrinter);
    EXPECT_EQ(state.printerMetrics, onLabelPrinter.printerMetrics);
    EXPECT_EQ(state.printerGap, onLabelPrinter.printerGap);
    EXPECT_FLOAT_EQ(state.rulerScale, onLabelPrinter.rulerScale);
    // The comparison above would also hold if both scales were 0, the value left by a failed
    // measurement; this rules that out.
    EXPECT_GT(state.rulerScale, 0.5f);

    // After a printer: a stand-in of its resolution, measuring the texts as they are now.
    RecalcLabelLayout(state, texts, photo, settings, scaling, screen, &printer);
    // A copy from before the title changes, to show below that the texts were measured again and
    // not just kept.
    const LabelLayoutState measured = state;
    texts.labelTitle = QStringLiteral("A much longer title than the one the printer measured");
    // Has to reuse the state that has already seen the 600 dpi printer: a fresh one would measure
    // at 360 dpi.
    RecalcLabelLayout(state, texts, photo, settings, scaling, screen, nullptr);
    LabelLayoutState onPrinter;
    RecalcLabelLayout(onPrinter, texts, photo, settings, scaling, screen, &printer);
    EXPECT_GT(state.printerMetrics.titleWidth, measured.printerMetrics.titleWidth);
    EXPECT_EQ(state.printerMetrics, onPrinter.printerMetrics);
    EXPECT_FLOAT_EQ(state.rulerScale, onPrinter.rulerScale);
    EXPECT_EQ(state.printerGap, 212);
    EXPECT_EQ(state.printerPhotoHeight, 1516);
}

TEST_F(LayoutFixture, aPrinterFontThatCannotBeMadeLeavesTheOldLayout)
{
    LabelLayoutState state;
    RecalcLabelLayout(state, texts, photo, settings, scaling, screen, &printer);
    const LabelLayoutState before = state;
    // A device so fine that 10 pt is beyond any font size.
    QImage impossible = DeviceImage(1, 1, 1000000);
    // Another shape than the fixture's photo, so a photo width stored before the font failed would
    // show up as a change.
    const PhotoShape portrait{300, 400, 1, 1};
    RecalcLabelLayout(state, texts, portrait, settings, scaling, screen, &impossible);
    // Only the ruler's scale is reset, to 0 for "none"; the measurements of the last successful
    // layout stay.
    EXPECT_EQ(state.rulerScale, 0.0f);
    EXPECT_EQ(state.photoWidth, before.photoWidth);
    EXPECT_EQ(state.printerMetrics, before.printerMetrics);
    EXPECT_EQ(state.printerPhotoHeight, before.printerPhotoHeight);
}

TEST_F(LayoutFixture, zoomScalesGapsAndPhotoButMeasuresTextsAnew)
{
    LabelLayoutState small, large;
    RecalcLabelLayout(small, texts, photo, settings, scaling, screen, &printer);
    // 0.7 × 1.4 = 0.98. The fonts are rebuilt at that size, so text widths need not grow by
    // exactly 1.4, which is why the ratio below has a tolerance.
    const PreviewScaling zoomed = LabelScaling(0.7f * 1.4f, settings);
    RecalcLabelLayout(large, texts, photo, settings, zoomed, screen, &printer);
    EXPECT_EQ(large.printerMetrics, small.printerMetrics);
    EXPECT_GT(large.screenMetrics.infoLineWidth[1], small.screenMetrics.infoLineWidth[1]);
    EXPECT_NEAR(large.rulerScale / small.rulerScale, 1.4f, 0.05f);
}

TEST(DefaultPrinter, layoutMeasuresOnTheSystemsDefaultPrinter)
{
    if (!OpenDefaultPrinter())
        GTEST_SKIP() << "no default printer (run .ci/start-cups)";
    QImage screen = DeviceImage(4, 4, 96);
    LabelTexts texts;
    texts.labelTitle = QStringLiteral("Harbour");
    LabelLayoutState state;
    const AppSettings settings = LabelSettings(0);
    // The printer argument is left out, where the other layout tests pass a device or nullptr; its
    // default is what is tested here.
    RecalcLabelLayout(state, texts, PhotoShape{400, 300, 1, 1}, settings, LabelScaling(0.7f, settings), screen);
    EXPECT_GT(state.printerMetrics.titleWidth, 0);
    // Loose bounds around the 0.7 preview scale, since the default printer's resolution differs
    // from machine to machine.
    EXPECT_GT(state.rulerScale, 0.5f);
    EXPECT_LT(state.rulerScale, 0.9f);
}

} // namespace
