// What the preview and the printed page look like, read back from the pixels.

#include "support/QtTestApplication.h"

#include "draw/LabelDrawing.h"
#include "draw/LabelLayout.h"
#include "draw/LabelPreview.h"
#include "label/LabelFonts.h"
#include "platform/WinResult.h"
#include "print/LabelPrinting.h"
#include "print/PrinterPage.h"
#include "res/StringTable.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QRgb kTopLeft = qRgb(220, 30, 30);
const QRgb kTopRight = qRgb(30, 200, 30);
const QRgb kBottomLeft = qRgb(30, 30, 220);
const QRgb kBottomRight = qRgb(230, 210, 20);

// A stored thumbnail whose four quadrants have four colours.
PhotoThumbnail QuadrantThumbnail(int width, int height)
{
    PhotoThumbnail thumbnail;
    thumbnail.thumbnailWidth = width;
    thumbnail.thumbnailHeight = height;
    thumbnail.bits.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            const QRgb colour = bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
            unsigned char* pixel = &thumbnail.bits[static_cast<std::size_t>((y * width + x) * 4)];
            pixel[0] = static_cast<unsigned char>(qBlue(colour));
            pixel[1] = static_cast<unsigned char>(qGreen(colour));
            pixel[2] = static_cast<unsigned char>(qRed(colour));
            pixel[3] = 0;
        }
    return thumbnail;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// The colours at the middle of the four quadrants of `rect`.
std::array<QRgb, 4> QuadrantColours(const QImage& image, const QRect& rect)
{
    const auto at = [&](double fx, double fy) {
        return image.pixel(rect.left() + static_cast<int>(fx * rect.width()),
                           rect.top() + static_cast<int>(fy * rect.height()));
    };
    return {at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)};
}

void ExpectQuadrants(const std::array<QRgb, 4>& seen, const std::array<QRgb, 4>& expected)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(seen[i], expected[i]))
            << "quadrant " << i << ": " << std::hex << seen[i] << " expected " << expected[i];
}

// A label's settings in the regular Gothic face.
AppSettings GothicSettings()
{
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
    return settings;
}

// A printer that writes PDF, on 18 mm tape 100 mm long.
void UseTapePdf(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QSizeF(18, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

struct PreviewFixture : ::testing::Test
{
    static constexpr int kClientWidth = 700;
    static constexpr int kClientHeight = 150;
    QImage printer = DeviceImage(4, 4, 600);
    QImage measuring = DeviceImage(4, 4, 96);
    AppSettings settings;
    PreviewScaling scaling;
    LabelTexts texts;

    PreviewFixture()
    {
        settings.zoomFactor = 1.0f;
        settings.fontWeight = 400;
        settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
        settings.unitMm = 1;
        SetUpPreviewScales(scaling, settings, kClientHeight, 17, false, 96);
        texts.labelTitle = QStringLiteral("Title text");
        texts.infoLines = {QStringLiteral("Maker. Model"), QStringLiteral("50.0mm F/2.8 1/250s ISO100"), QString(),
                           QString()};
    }

    QImage Render(const PhotoThumbnail& thumbnail, const PhotoShape& photo, QPaintDevice* printerDevice,
                  LabelLayoutState* layoutOut = nullptr)
    {
        LabelLayoutState layout;
        RecalcLabelLayout(layout, texts, photo, settings, scaling, measuring, printerDevice);
        QImage image = DeviceImage(kClientWidth, kClientHeight, 96);
        QPainter painter(&image);
        const LabelDrawing label{texts, &thumbnail, photo};
        DrawLabel(painter, image, label,
                  PreviewPlacement(image, label, settings, scaling, layout, QRect(0, 0, kClientWidth, kClientHeight),
                                   QPoint(0, 0)));
        if (layoutOut)
            *layoutOut = layout;
        return image;
    }

    QRect PhotoSlot(const LabelLayoutState& layout, const PhotoShape& photo) const
    {
        const PreviewPlan plan = PlanPreview(layout.screenMetrics, layout.photoWidth, scaling.previewScale,
                                             scaling.fitScale, photo);
        return QRect(MulDiv(plan.photoLeft, 96, 2540), MulDiv(plan.photoTopBelow, 96, 2540),
                     MulDiv(plan.photoWidth, 96, 2540), MulDiv(plan.photoHeight, 96, 2540));
    }
};

TEST_F(PreviewFixture, photoIsShownUprightForEachOrientation)
{
    // What sits at the shown top-left, top-right, bottom-left and bottom-right.
    const struct
    {
        std::uint16_t orientation;
        std::array<QRgb, 4> shown;
    } cases[] = {
        {1, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
        {3, {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
        {6, {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
        {8, {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
    };
    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const PhotoShape photo{40, 30, 1, c.orientation};
        LabelLayoutState layout;
        const QImage image = Render(thumbnail, photo, &printer, &layout);
        const QRect slot = PhotoSlot(layout, photo);
        // Turned photos are shown narrower than high.
        EXPECT_EQ(slot.width() < slot.height(), c.orientation >= 5);
        ExpectQuadrants(QuadrantColours(image, slot), c.shown);
        // The label's fill lies just left of the slot, inside the outline.
        EXPECT_EQ(image.pixel(slot.left() - 2, slot.top() + 2), PreviewColors::kLabelFill.rgb());
    }
}

int RulerPixelsOnBaseline(const QImage& image, int baselineY, int fromX)
{
    int count = 0;
    for (int x = fromX; x < image.width(); ++x)
        count += image.pixel(x, baselineY) == PreviewColors::kRuler.rgb();
    return count;
}

TEST_F(PreviewFixture, rulerHasTicksWheneverTheTextsWereMeasured)
{
    const PhotoThumbnail none;
    const PhotoShape photo{};
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit == 0 ? "mm" : "inch");
        settings.unitMm = unit == 0;
        settings.unitInch = unit == 1;
        const int rowY = static_cast<int>(unit == 0 ? std::trunc(scaling.fitScale * 1300) * 96 / 2540
                                                    : std::trunc(scaling.fitScale * 512) * 96 / 1000 + 0.5);
        LabelLayoutState layout;
        const QImage measured = Render(none, photo, &printer, &layout);
        ASSERT_GT(layout.rulerScale, 0.0f);
        // The baseline runs from 5 mm to past the label's end; search the rows around it.
        int best = 0;
        for (int y = rowY - 1; y <= rowY + 1; ++y)
            best = std::max(best, RulerPixelsOnBaseline(measured, y, 25));
        EXPECT_GT(best, 100);

        // Without a printer a stand-in measures, and the ruler has its ticks all the same.
        const QImage standIn = Render(none, photo, nullptr, &layout);
        ASSERT_GT(layout.rulerScale, 0.0f);
        int standInBest = 0;
        for (int y = rowY - 1; y <= rowY + 1; ++y)
            standInBest = std::max(standInBest, RulerPixelsOnBaseline(standIn, y, 25));
        EXPECT_GT(standInBest, 100);

        // A printer on which no print font can be made leaves the ruler without a scale.
        QImage impossible = DeviceImage(1, 1, 1000000);
        const QImage unmeasured = Render(none, photo, &impossible, &layout);
        EXPECT_EQ(layout.rulerScale, 0.0f);
        int unmeasuredBest = 0;
        for (int y = rowY - 1; y <= rowY + 1; ++y)
            unmeasuredBest = std::max(unmeasuredBest, RulerPixelsOnBaseline(unmeasured, y, 25));
        EXPECT_EQ(unmeasuredBest, 0);
        // The unit text is there either way.
        int unitInk = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 40; ++x)
                unitInk += unmeasured.pixel(x, y) != PreviewColors::kBackground.rgb();
        EXPECT_GT(unitInk, 10);
    }
}

TEST_F(PreviewFixture, aNarrowPrintersBandIsOutlinedOverTheLabel)
{
    const PhotoThumbnail none;
    const PhotoShape photo{};
    LabelLayoutState layout;
    RecalcLabelLayout(layout, texts, photo, settings, scaling, measuring, &printer);
    const PreviewPlan plan = PlanPreview(layout.screenMetrics, layout.photoWidth, scaling.previewScale,
                                         scaling.fitScale, photo);
    const auto rowOf = [&](std::int32_t belowTop) {
        return static_cast<int>(
            std::lround(-(plan.labelTopLeft.y - ScaledLength(scaling.previewScale, belowTop)) * 96.0 / 2540.0));
    };
    const struct
    {
        const char* what;
        PrintableBand band;
        bool outlined;
    } cases[] = {
        {"a printer that reaches both edges", {1800, 0, 0}, false}, {"no printer measured", {}, false},
        {"A4 paper with its margins", {21000, 400, 400}, false},    {"12 mm of 18 mm tape", {1800, 300, 300}, true},
        {"only the upper part of the tape", {1800, 500, 0}, true},
        {"17.6 mm of 18 mm tape, which holds the band", {1800, 20, 20}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        layout.printerBand = c.band;
        QImage image = DeviceImage(kClientWidth, kClientHeight, 96);
        {
            QPainter painter(&image);
            const LabelDrawing label{texts, &none, photo};
            DrawLabel(painter, image, label,
                      PreviewPlacement(image, label, settings, scaling, layout,
                                       QRect(0, 0, kClientWidth, kClientHeight), QPoint(0, 0)));
        }
        int bandPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                bandPixels += image.pixel(x, y) == PreviewColors::kPrintableBand.rgb();
        if (!c.outlined) {
            EXPECT_EQ(bandPixels, 0);
            continue;
        }
        // The label is printed in the middle of the band: its edges equally far inside.
        const int x = MulDiv(plan.labelTopLeft.x + plan.labelLength / 2, 96, 2540);
        const std::int32_t inset = (LabelGeometry::kLabelHeight - c.band.Printable()) / 2;
        for (const int y : {rowOf(inset), rowOf(LabelGeometry::kLabelHeight - inset)}) {
            const bool near = image.pixel(x, y) == PreviewColors::kPrintableBand.rgb() ||
                              image.pixel(x, y - 1) == PreviewColors::kPrintableBand.rgb() ||
                              image.pixel(x, y + 1) == PreviewColors::kPrintableBand.rgb();
            EXPECT_TRUE(near) << "no outline about row " << y;
        }
        // Two lines as long as the label, nearly.
        EXPECT_GT(bandPixels, 2 * MulDiv(plan.labelLength, 96, 2540) * 9 / 10);
    }
}

TEST_F(PreviewFixture, scrolledPaintMovesEverythingLeft)
{
    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    const PhotoShape photo{40, 30, 1, 1};
    LabelLayoutState layout;
    const QImage whole = Render(thumbnail, photo, &printer, &layout);
    QImage scrolled = DeviceImage(kClientWidth, kClientHeight, 96);
    {
        QPainter painter(&scrolled);
        const LabelDrawing label{texts, &thumbnail, photo};
        DrawLabel(painter, scrolled, label,
                  PreviewPlacement(scrolled, label, settings, scaling, layout, QRect(0, 0, kClientWidth, kClientHeight),
                                   QPoint(30, 0)));
    }
    int differing = 0;
    for (int y = 0; y < kClientHeight; ++y)
        for (int x = 0; x + 30 < kClientWidth; ++x)
            if (!Near(scrolled.pixel(x, y), whole.pixel(x + 30, y))) {
                if (differing++ < 5)
                    ADD_FAILURE() << "differs at " << x << "," << y;
            }
    EXPECT_EQ(differing, 0);
}

TEST(PrintedPage, photoAndTextsComeOutTurnedBy180Degrees)
{
    const AppSettings settings = GothicSettings();
    LabelTexts texts;
    texts.labelTitle = QStringLiteral("Harbour");
    texts.infoLines = {QStringLiteral("50.0mm F/2.8"), QString(), QString(), QString()};
    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    const struct
    {
        std::uint16_t orientation;
        std::array<QRgb, 4> onPaper; // the upright photo turned by 180°
    } cases[] = {
        {1, {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
        {6, {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const PhotoShape photo{40, 30, 1, c.orientation};
        QImage page = DeviceImage(2400, 500, 600);
        page.fill(Qt::white);
        LabelPrintJob job;
        // The page length is the driver's business; an image keeps its size.
        job.printMetrics = *MeasureLabelMetrics(page, DeviceMapping::For(page, MapMode::HiMetric),
                                                MeasurePrinterLengths(page, settings, 1800).fonts, texts, false);
        {
            QPainter painter(&page);
            const LabelDrawing label{texts, &thumbnail, photo};
            ASSERT_TRUE(DrawLabel(painter, page, label, PagePlacement(page, label, settings, job)).drawn);
        }
        const PrintPlan plan = PlanPrintedLabel(job.printMetrics, 212, 1516, photo);
        const QRect slot(MulDiv(plan.photoOrigin.x, 600, 2540), 0, MulDiv(plan.photoWidth, 600, 2540),
                         MulDiv(plan.photoHeight, 600, 2540));
        ExpectQuadrants(QuadrantColours(page, slot), c.onPaper);
        // Texts lie left of the photo, inside the top E of the page.
        int ink = 0;
        for (int y = 0; y < slot.height(); ++y)
            for (int x = 0; x < slot.left(); ++x)
                ink += qGray(page.pixel(x, y)) < 100;
        EXPECT_GT(ink, 200);
        for (int x = 0; x < page.width(); ++x)
            EXPECT_EQ(page.pixel(x, slot.bottom() + 40), qRgb(255, 255, 255));
    }
}

TEST(PrintedPage, firstPrintOfARunPresetsLandscapeOnly)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    std::int32_t printCount = 0;
    PresetFirstPrint(printer, printCount);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    printer.setPageOrientation(QPageLayout::Portrait); // the user's choice in the dialog
    PresetFirstPrint(printer, printCount);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printCount, 2);
}

TEST(PrintedPage, beginningSetsThePaperLengthAndKeepsItsWidth)
{
    QPrinter printer(QPrinter::HighResolution);
    UseTapePdf(printer);
    const AppSettings settings = GothicSettings();
    LabelTexts texts;
    texts.labelTitle = QStringLiteral("A title long enough for a long label");
    LabelPrintJob job;
    ASSERT_TRUE(SizePaperToLabel(printer, texts, PhotoShape{400, 300, 1, 1}, settings, job));
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_DOUBLE_EQ(size.width(), 18.0);
    EXPECT_DOUBLE_EQ(size.height(), PaperLengthTenthsOfMm(job.labelLength) / 10.0);
    EXPECT_GT(job.labelLength, 2022 + 848 + 5000);

    // On a printer so fine that no print font can be made the page stays as it was.
    printer.setResolution(1000000);
    const QSizeF before = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_FALSE(SizePaperToLabel(printer, texts, PhotoShape{300, 400, 1, 1}, settings, job));
    EXPECT_EQ(printer.pageLayout().pageSize().size(QPageSize::Millimeter), before);
}

// A label that its title makes longer than 1 m is refused on the printer itself: the page
// stays as it was, the stand-in printer measures the same length, and a job holding it
// sends nothing and says why, before a file of the printer's is even begun.
TEST(PrintedPage, aLabelLongerThanAMetreIsRefusedOnThePrinter)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("label.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    UseTapePdf(printer);
    printer.setOutputFileName(pdf);
    const AppSettings settings = GothicSettings();
    LabelTexts texts;
    texts.labelTitle = QStringLiteral("A fairly long title for this photo");
    const PhotoShape strip{6840, 114, 0, 0}; // the thumbnail of a 6000 × 100 photo
    const QSizeF before = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    LabelPrintJob job;
    EXPECT_FALSE(SizePaperToLabel(printer, texts, strip, settings, job));
    EXPECT_TRUE(job.tooLong);
    EXPECT_GT(job.labelLength, kMaxLabelLength);
    EXPECT_EQ(printer.pageLayout().pageSize().size(QPageSize::Millimeter), before);
    EXPECT_NEAR(MeasurePrintedLabelLength(texts, strip, settings).value_or(0), job.labelLength, 100);

    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    const LabelTexts plain;
    const PrintOutcome outcome = PrintLabels(
        printer, {{plain, &thumbnail, PhotoShape{40, 30, 1, 1}}, {texts, &thumbnail, strip}}, settings,
        QStringLiteral("long"), job);
    EXPECT_FALSE(outcome.printed);
    EXPECT_EQ(outcome.error, LoadResString(Ids::kLabelTooLong));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace

namespace {

TEST(DefaultPrinter, printsOneLabelPageThroughTheSystemQueue)
{
    const std::unique_ptr<QPrinter> printer = OpenDefaultPrinter();
    if (!printer)
        GTEST_SKIP() << "no default printer (run .ci/start-cups)";
    printer->setDocName(QStringLiteral("quillet label test"));
    const QSizeF paper = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
    std::int32_t printCount = 0;
    PresetFirstPrint(*printer, printCount);
    const AppSettings settings = GothicSettings();
    LabelTexts texts;
    texts.labelTitle = QString::fromUtf16(u"試し刷り");
    LabelPrintJob job;
    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    ASSERT_TRUE(
        PrintLabel(*printer, {texts, &thumbnail, PhotoShape{40, 30, 1, 1}}, settings, texts.labelTitle, job).printed);
    const QPageLayout layout = printer->pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(size.width(), paper.width(), 0.01);
    EXPECT_NEAR(size.height(), PaperLengthTenthsOfMm(job.labelLength) / 10.0, 0.01);
}

} // namespace

namespace {

// The sums of grey over every rectangle from an image's corner, for block means in a step.
class GreySums
{
public:
    explicit GreySums(const QImage& image) : width_(image.width() + 1), sums_(width_ * (image.height() + 1))
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sums_[At(x + 1, y + 1)] = qGray(image.pixel(x, y)) + sums_[At(x, y + 1)] + sums_[At(x + 1, y)] -
                                          sums_[At(x, y)];
    }
    // The mean grey of the square of `side` pixels from (x, y).
    int Mean(int x, int y, int side) const
    {
        const std::int64_t sum = sums_[At(x + side, y + side)] - sums_[At(x, y + side)] - sums_[At(x + side, y)] +
                                 sums_[At(x, y)];
        return static_cast<int>(sum / (side * side));
    }

private:
    std::size_t At(int x, int y) const { return static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x); }
    std::size_t width_;
    std::vector<std::int64_t> sums_;
};

// Where two drawings of the same thing part: each block of `block` × `block` pixels of
// `a` (from `fromA`) is compared with the blocks of `b` within `slack` pixels of the same
// place (from `fromB`), by mean grey, over `size`; how many find none within `tolerance`.
struct Parting
{
    int blocks = 0;
    int apart = 0;
    int worst = 0; // the largest of the least differences
};
Parting CompareByBlocks(const QImage& a, QPoint fromA, const QImage& b, QPoint fromB, QSize size, int block, int slack,
                        int tolerance)
{
    const GreySums sumsA(a), sumsB(b);
    Parting parting;
    for (int top = slack; top + block + slack <= size.height(); top += block / 2)
        for (int left = slack; left + block + slack <= size.width(); left += block / 2) {
            const int shown = sumsA.Mean(fromA.x() + left, fromA.y() + top, block);
            int least = 255;
            for (int dy = -slack; dy <= slack; ++dy)
                for (int dx = -slack; dx <= slack; ++dx)
                    least = std::min(least,
                                     std::abs(shown - sumsB.Mean(fromB.x() + left + dx, fromB.y() + top + dy, block)));
            ++parting.blocks;
            parting.apart += least > tolerance;
            parting.worst = std::max(parting.worst, least);
        }
    return parting;
}

// The label in the window's preview, shown at the size it prints, and on a printed page
// at the same resolution, the page turned back: the two drawings are the same label,
// up to a pixel of rounding and antialiasing. Where the preview's placement or the page's
// moves, sizes or drops a part (a text column, a font, the photo's turn), they part.
TEST(OneDrawing, thePreviewAtThePrintedSizeShowsWhatThePageHolds)
{
    constexpr int kPixelsPerInch = 300;
    // Blocks of a millimetre, each matched within a third of one: rounding, hinting and
    // columns measured with each device's own fonts move edges by up to 4 pixels here; a
    // part out of place, of another size or turned moves them further.
    constexpr int kBlock = 12;
    constexpr int kSlack = 4;
    AppSettings settings = GothicSettings();
    settings.unitMm = 0; // no ruler: a page has none
    LabelTexts texts;
    texts.labelTitle = QStringLiteral("Harbour at dusk");
    texts.labelAuthor = QString::fromUtf16(u"山田 花子");
    texts.infoLines = {QStringLiteral("Maker. Model 50mm F1.8"), QStringLiteral("50.0mm F/2.8 1/250s ISO100"),
                       QStringLiteral("+0.3EV"), QStringLiteral("2026:12:24 10:30:00")};
    const PhotoThumbnail thumbnail = QuadrantThumbnail(40, 30);
    for (const std::uint16_t orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const LabelDrawing label{texts, &thumbnail, PhotoShape{40, 30, 1, orientation}};

        // The preview at a scale of 1: its 0.01 mm are the page's.
        PreviewScaling scaling;
        scaling.fitScale = 1.0f;
        scaling.previewScale = 1.0f;
        RebuildLabelFonts(scaling, settings);
        QImage view = DeviceImage(2000, 600, kPixelsPerInch);
        LabelLayoutState layout;
        RecalcLabelLayout(layout, texts, label.photo, settings, scaling, view, &view);
        {
            QPainter painter(&view);
            ASSERT_TRUE(DrawLabel(painter, view, label,
                                  PreviewPlacement(view, label, settings, scaling, layout, view.rect(), QPoint(0, 0)))
                            .drawn);
        }
        const PreviewPlan plan = PlanPreview(layout.screenMetrics, layout.photoWidth, 1.0f, 1.0f, label.photo);
        const DeviceMapping viewMapping = DeviceMapping::For(view, MapMode::HiMetric);
        // Inside the outline.
        const QRect labelArea = QRect(viewMapping.ToDevice(plan.labelTopLeft.x, plan.labelTopLeft.y),
                                      viewMapping.ToDevice(plan.labelBottomRight.x, plan.labelBottomRight.y))
                                    .adjusted(1, 1, -2, -2);

        // The page as long as its label and as high as the tape, the band in its middle.
        LabelPrintJob job;
        QImage page = DeviceImage(4, 4, kPixelsPerInch);
        const PrinterLengths lengths = MeasurePrinterLengths(page, settings, kTurnedTextEscapement);
        job.printMetrics = *MeasureLabelMetrics(page, DeviceMapping::For(page, MapMode::HiMetric), lengths.fonts, texts,
                                                false);
        job.labelLength = PlanPrintedLabel(job.printMetrics, lengths.gap, lengths.photoHeight, label.photo).labelLength;
        job.bandTop = CentredBandTop(LabelGeometry::kLabelHeight, 0, 0, lengths.photoHeight);
        page = DeviceImage(MulDiv(job.labelLength, kPixelsPerInch, 2540),
                           MulDiv(LabelGeometry::kLabelHeight, kPixelsPerInch, 2540), kPixelsPerInch);
        page.fill(PreviewColors::kLabelFill);
        {
            QPainter painter(&page);
            ASSERT_TRUE(DrawLabel(painter, page, label, PagePlacement(page, label, settings, job)).drawn);
        }
        const QImage turnedBack = page.mirrored(true, true);

        // The label's first pixel inside the outline lies one pixel into the page.
        const QRect pageArea = QRect(1, 1, labelArea.width(), labelArea.height()) &
                               turnedBack.rect().adjusted(0, 0, -1, -1);
        ASSERT_GE(pageArea.width(), labelArea.width() - 2) << "the label's length differs by more than a pixel";
        ASSERT_GE(pageArea.height(), labelArea.height() - 2);
        const Parting parting = CompareByBlocks(view, labelArea.topLeft(), turnedBack, pageArea.topLeft(),
                                                pageArea.size(), kBlock, kSlack, 48);
        EXPECT_EQ(parting.apart, 0) << parting.apart << " of " << parting.blocks << " blocks, the worst by "
                                    << parting.worst;
    }
}

} // namespace
