#include "shootinginfo/FractionText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <ostream>

namespace {

struct FractionCase
{
    double x;
    std::int32_t maxDenominator;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const FractionCase& c)
{
    return os << std::setprecision(17) << c.x << " with bound " << c.maxDenominator << " gives \"" << c.expected << '"';
}

class FractionTextTest : public testing::TestWithParam<FractionCase>
{
};

TEST_P(FractionTextTest, writesTheNumberAsALabelFraction)
{
    EXPECT_EQ(FormatFraction(GetParam().x, GetParam().maxDenominator).toStdString(), GetParam().expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPiRest = 3.141592653589793 - 3; // continued fraction 0; 7, 15, 1, 292, ...

INSTANTIATE_TEST_SUITE_P(ExposureTimes, FractionTextTest,
                         testing::Values(FractionCase{0.004, 0, "1/250"}, FractionCase{0.000125, 0, "1/8000"},
                                         FractionCase{0.0003125, 0, "1/3200"}, FractionCase{0.0004, 0, "1/2500"},
                                         FractionCase{1.0 / 60, 0, "1/60"}, FractionCase{0.033333, 0, "1/30"},
                                         FractionCase{0.8, 0, "4/5"}, FractionCase{0.3, 0, "3/10"},
                                         FractionCase{0.625, 0, "5/8"}, FractionCase{1 / 1.3, 0, "10/13"},
                                         FractionCase{1.0 / 99999, 0, "1/99999"}));

// The bound follows the size of x, compared strictly (each row would read otherwise
// with the neighbouring bound); 0.0201 needs the semiconvergent with denominator 50.
INSTANTIATE_TEST_SUITE_P(AutomaticBound, FractionTextTest,
                         testing::Values(FractionCase{0.0201, 0, "1/50"}, FractionCase{0.021, 0, "1/48"},
                                         FractionCase{0.0195, 0, "1/51"}, FractionCase{0.0105, 0, "1/95"},
                                         FractionCase{0.0011, 0, "1/909"}, FractionCase{0.00011, 0, "1/9091"},
                                         FractionCase{0.000011, 0, "1/90909"}, FractionCase{0.00001, 0, ""},
                                         FractionCase{1e-9, 0, ""}, FractionCase{-0.004, 0, ""},
                                         FractionCase{-0.5, 0, ""}));

INSTANTIATE_TEST_SUITE_P(CallersBound, FractionTextTest,
                         testing::Values(FractionCase{0.33, 100, "33/100"}, FractionCase{-0.67, 100, "-67/100"},
                                         FractionCase{0.5, 100, "1/2"}, FractionCase{-1.0 / 3, 100, "-1/3"},
                                         FractionCase{0.005, 100, "1/100"}, FractionCase{-0.6667, 100, "-2/3"},
                                         FractionCase{0.3333, 100, "1/3"}, FractionCase{0.999, 100, "1/1"},
                                         // the semiconvergent 14/99 is closer than the convergent 1/7
                                         FractionCase{kPiRest, 100, "14/99"}, FractionCase{kPiRest, 1000, "16/113"},
                                         FractionCase{1.0 / 3, std::numeric_limits<std::int32_t>::max(), "1/3"},
                                         FractionCase{0.25, 1, ""}, FractionCase{0.25, -5, ""}));

// 1/x of 0.049 is 20.4: the first partial quotient 20 is exactly twice the largest
// usable t = 10, and a tie takes the semiconvergent 1/10. At 0.047 (21.3) it does not.
INSTANTIATE_TEST_SUITE_P(Ties, FractionTextTest,
                         testing::Values(FractionCase{0.049, 10, "1/10"}, FractionCase{0.047, 10, "0"},
                                         FractionCase{0.004, 100, "0"}));

INSTANTIATE_TEST_SUITE_P(OneAndAbove, FractionTextTest,
                         testing::Values(FractionCase{1.0, 0, "1.0"}, FractionCase{1.3, 0, "1.3"},
                                         FractionCase{4.25, 0, "4.3"}, FractionCase{2.5, 100, "2.5"},
                                         FractionCase{30.0, 0, "30.0"}, FractionCase{kInf, 0, "inf"}));

// Zero, the extremes of the doubling, negative numbers beyond -1 with a caller's bound
// and the values that are no numbers at all.
INSTANTIATE_TEST_SUITE_P(Extremes, FractionTextTest,
                         testing::Values(FractionCase{0.0, 0, "0"}, FractionCase{-0.0, 100, "0"},
                                         FractionCase{1e-30, 100, "0"}, FractionCase{5e-324, 100000, "0"},
                                         FractionCase{0.9999999999999999, 100000, "1/1"},
                                         FractionCase{-2.5, 100, "-5/2"},
                                         FractionCase{-1e18, 100, "-1000000000000000000/1"},
                                         FractionCase{-1e300, 100, ""}, FractionCase{-kInf, 100, ""},
                                         FractionCase{std::nan(""), 0, ""}, FractionCase{std::nan(""), 100, ""}));

} // namespace

namespace {

// Real exposure times of the form 1/N, stored in many ways (1/250, 10/2500, 5000/1000000):
// every one of them must come out as 1/N, as the independent Exif tool of the corpus
// manifest prints it.
TEST(FractionText, writesTheCorpusExposureTimesOfTheForm1OverN)
{
    QFile manifest(QStringLiteral(QUILLET_CORPUS_DIR "/manifest.tsv"));
    if (!manifest.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no photo corpus at " << QUILLET_CORPUS_DIR;
    const QStringList rows = QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(rows.isEmpty());
    const QStringList header = rows.front().split(u'\t');
    const qsizetype rawColumn = header.indexOf(QStringLiteral("ExposureTime_raw"));
    const qsizetype printedColumn = header.indexOf(QStringLiteral("ExposureTime_printed"));
    const qsizetype typeColumn = header.indexOf(QStringLiteral("ExposureTime_type"));
    ASSERT_GE(rawColumn, 0);
    ASSERT_GE(printedColumn, 0);
    ASSERT_GE(typeColumn, 0);

    int checked = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(u'\t');
        if (cells.size() != header.size() || cells[typeColumn] != u"rational64u[1]")
            continue;
        const QStringList parts = cells[rawColumn].split(u'/');
        const qulonglong numerator = parts.size() == 2 ? parts[0].toULongLong() : 0;
        const qulonglong denominator = parts.size() == 2 ? parts[1].toULongLong() : 0;
        if (numerator == 0 || denominator <= numerator || denominator % numerator != 0)
            continue;
        const QString expected = QStringLiteral("1/") + QString::number(denominator / numerator);
        ASSERT_EQ(cells[printedColumn].toStdString(), expected.toStdString()) << "manifest row " << i;
        EXPECT_EQ(FormatFraction(static_cast<double>(numerator) / static_cast<double>(denominator), 0).toStdString(),
                  expected.toStdString())
            << cells[rawColumn].toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 20); // the corpus holds some 90 such times
}

} // namespace
