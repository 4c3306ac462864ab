#include "text/OneDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct OneDecimalCase
{
    double value;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const OneDecimalCase& c)
{
    return os << std::setprecision(17) << c.value << " gives " << c.expected;
}

class OneDecimalTest : public testing::TestWithParam<OneDecimalCase>
{
};

TEST_P(OneDecimalTest, roundsHalfAwayFromZeroOnDecimalDigits)
{
    EXPECT_EQ(FormatOneDecimal(GetParam().value).toStdString(), GetParam().expected);
}

// printf would give 4.2 and 2.8 for the first two (ties to even on the binary value);
// 9.95 is 9.9499999999999993 and rounds down.
INSTANTIATE_TEST_SUITE_P(
    Values, OneDecimalTest,
    testing::Values(OneDecimalCase{4.25, "4.3"}, OneDecimalCase{2.75, "2.8"}, OneDecimalCase{0.25, "0.3"},
                    OneDecimalCase{-4.25, "-4.3"},
                    // 2.3500000000000001 and 0.34999999999999998 as 17 digits
                    OneDecimalCase{2.35, "2.4"}, OneDecimalCase{0.35, "0.3"}, OneDecimalCase{30.0, "30.0"},
                    OneDecimalCase{0.0, "0.0"}, OneDecimalCase{0.05, "0.1"}, OneDecimalCase{0.04, "0.0"},
                    OneDecimalCase{0.96, "1.0"}, OneDecimalCase{9.95, "9.9"}, OneDecimalCase{9.96, "10.0"},
                    OneDecimalCase{99.96, "100.0"}, OneDecimalCase{1e-300, "0.0"}, OneDecimalCase{-0.04, "-0.0"},
                    OneDecimalCase{123456789.25, "123456789.3"}, OneDecimalCase{1e20, "100000000000000000000.0"},
                    // The focal length is divided in single precision, then widened.
                    OneDecimalCase{static_cast<double>(445.0f / 100.0f), "4.4"},
                    OneDecimalCase{static_cast<double>(235.0f / 100.0f), "2.3"}, OneDecimalCase{445.0 / 100.0, "4.5"},
                    OneDecimalCase{std::numeric_limits<double>::infinity(), "inf"},
                    OneDecimalCase{-std::numeric_limits<double>::infinity(), "-inf"},
                    OneDecimalCase{std::nan(""), "nan"}));

} // namespace

namespace {

// The widest text: all 309 integer digits of the largest double, 17 of them significant.
TEST(OneDecimal, writesTheLargestDoubleInFull)
{
    const std::string digits = "17976931348623157" + std::string(292, '0') + ".0";
    EXPECT_EQ(FormatOneDecimal(std::numeric_limits<double>::max()).toStdString(), digits);
    EXPECT_EQ(FormatOneDecimal(-std::numeric_limits<double>::max()).toStdString(), "-" + digits);
}

// Lengths in messages: whole millimetres without ".0", the unit held to its number by a
// space no line break takes.
TEST(FormatMillimetres, writesEveryLengthOneWay)
{
    const struct
    {
        double millimetres;
        const char16_t* expected;
    } cases[] = {
        {18.0, u"18\u00A0mm"},   {12.0, u"12\u00A0mm"},   {11.99, u"12\u00A0mm"},
        {11.84, u"11.8\u00A0mm"}, {210.0, u"210\u00A0mm"}, {0.0, u"0\u00A0mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMillimetres(c.millimetres), QString::fromUtf16(c.expected)) << c.millimetres;
}

} // namespace
