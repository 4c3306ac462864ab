// What the preview and the printed page look like, read back from the pixels.

#include "support/QtTestApplication.h"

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
        PaintLabelPreview(painter, image, QRect(0, 0, kClientWidth, kClientHeight), QPoint(0, 0), settings, scaling,
                          layout, {texts, &thumbnail, photo});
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
            PaintLabelPreview(painter, image, QRect(0, 0, kClientWidth, kClientHeight), QPoint(0, 0), settings, scaling,
                              layout, {texts, &none, photo});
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
        PaintLabelPreview(painter, scrolled, QRect(0, 0, kClientWidth, kClientHeight), QPoint(30, 0), settings, scaling,
                          layout, {texts, &thumbnail, photo});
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
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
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
            ASSERT_TRUE(DrawPrintedLabel(painter, page, {texts, &thumbnail, photo}, settings, job));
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
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QSizeF(18, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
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
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QSizeF(18, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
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
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontFaceName = QString::fromUtf16(u"ＭＳ ゴシック");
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
