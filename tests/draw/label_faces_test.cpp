// The label's texts in every installed face that draws Japanese, in the four styles: each
// text's ink stays on the label's 18 mm and clear of the texts above and below it, as with
// the faces the label's positions were set for.

#include "support/QtTestApplication.h"

#include "draw/DeviceCanvas.h"
#include "draw/LabelLayout.h"
#include "draw/LabelMeasure.h"
#include "label/LabelPlan.h"
#include "platform/WinResult.h"

#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

constexpr int kDotsPerInch = 600;
// Room above and below the label, so that ink beyond its edges shows.
constexpr int kSpare = 300; // 0.01 mm

int ToPixels(std::int32_t hundredthsOfMm)
{
    return MulDiv(hundredthsOfMm, kDotsPerInch, 2540);
}

struct FaceCase
{
    std::string face;
    std::int32_t weight;
    std::uint8_t italic;
    friend void PrintTo(const FaceCase& c, std::ostream* out)
    {
        *out << c.face << ' ' << c.weight << (c.italic ? " italic" : "");
    }
};

std::vector<FaceCase> Cases()
{
    // Every face CI installs that draws Japanese, in each style; a face this machine lacks
    // is reported by the test rather than dropped from the table.
    std::vector<FaceCase> cases;
    for (const char* face :
         {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP", "Noto Serif CJK JP", "Droid Sans Fallback"})
        for (const auto& [weight, italic] : {std::pair{400, 0}, {400, 255}, {700, 0}, {700, 255}})
            cases.push_back({face, weight, static_cast<std::uint8_t>(italic)});
    return cases;
}

class LabelFaces : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P(LabelFaces, keepEveryTextOnTheLabelAndClearOfTheOthers)
{
    const FaceCase& c = GetParam();
    const QString face = QString::fromStdString(c.face);
    if (!QFontDatabase::families().contains(face))
        GTEST_FAIL() << c.face << " is not installed (.ci/install-deps installs it)";
    AppSettings settings;
    settings.fontFaceName = face;
    settings.fontWeight = c.weight;
    settings.fontItalic = c.italic;
    LabelTexts texts;
    texts.labelTitle = QString::fromUtf16(u"夜明けの港 Harbour");
    texts.labelAuthor = QString::fromUtf16(u"山田 花子");
    texts.infoLines = {QString::fromUtf16(u"50.0 mm F/2.8 1/250s ISO100"), QString::fromUtf16(u"Sample Optics 望遠 50mm F1.8"),
                       QString::fromUtf16(u"2026:12:24 10:30:00 写真.jpg"), QString::fromUtf16(u"露出補正 +1/3 絞り優先")};

    QImage measuring = DeviceImage(4, 4, kDotsPerInch);
    const PrinterLengths lengths = MeasurePrinterLengths(measuring, settings, 1800);
    const auto metrics = MeasureLabelMetrics(measuring, DeviceMapping::For(measuring, MapMode::HiMetric),
                                             lengths.fonts, texts, c.italic != 0);
    ASSERT_TRUE(metrics);
    // The label on 18 mm tape, its band centred as it is printed.
    const std::int32_t bandTop = CentredBandTop(LabelGeometry::kLabelHeight, 0, 0, lengths.photoHeight);
    const PrintPlan plan = PlanPrintedLabel(*metrics, lengths.gap, lengths.photoHeight, PhotoShape{}, bandTop);
    const auto items = LabelTextItems(lengths.fonts, texts);
    const int width = ToPixels(plan.labelLength + 200);
    const int height = ToPixels(LabelGeometry::kLabelHeight + 2 * kSpare);

    const int labelTop = ToPixels(kSpare);
    const int labelBottom = ToPixels(kSpare + LabelGeometry::kLabelHeight);
    std::array<QImage, LabelGeometry::kLabelTextCount> inks;
    for (std::size_t i = 0; i < items.size(); ++i) {
        QImage& page = inks[i];
        page = DeviceImage(width, height, kDotsPerInch);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            DeviceCanvas canvas(painter, page, MapMode::HiMetric, QPointF(0, ToPixels(kSpare)));
            ASSERT_TRUE(canvas.TextOut(plan.texts[i].x, plan.texts[i].y, items[i].text, *items[i].font, Qt::black));
        }
        int top = height;
        int bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (qGray(page.pixel(x, y)) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
        ASSERT_LE(top, bottom) << "text " << i << " left no ink";
        EXPECT_GE(top, labelTop) << "text " << i << " above the label";
        EXPECT_LT(bottom, labelBottom) << "text " << i << " below the label";
    }
    // No dot inked by two texts of one column next to each other.
    using namespace LabelGeometry;
    const std::vector<std::vector<int>> columns{{kTitleCaptionText, kTitleText, kAuthorCaptionText, kAuthorText},
                                                {kInfoLine1Text, kInfoLine2Text, kInfoLine3Text, kInfoLine4Text}};
    for (const std::vector<int>& column : columns)
        for (std::size_t k = 0; k + 1 < column.size(); ++k) {
            const QImage& one = inks[static_cast<std::size_t>(column[k])];
            const QImage& next = inks[static_cast<std::size_t>(column[k + 1])];
            int shared = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    shared += qGray(one.pixel(x, y)) < 160 && qGray(next.pixel(x, y)) < 160;
            EXPECT_EQ(shared, 0) << "texts " << column[k] << " and " << column[k + 1] << " overlap";
        }
}

INSTANTIATE_TEST_SUITE_P(JapaneseFaces, LabelFaces, ::testing::ValuesIn(Cases()), [](const auto& faceInfo) {
    std::string name = faceInfo.param.face + (faceInfo.param.weight >= 700 ? "Bold" : "") +
                       (faceInfo.param.italic ? "Italic" : "");
    std::erase(name, ' ');
    return name;
});

} // namespace
