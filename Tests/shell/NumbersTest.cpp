// Number conversion of values: atof / atoi results, bounded, independent of the locale.

#include "shell/Numbers.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct DoubleCase {
    const char* text;
    double expected;
};

class DxfDoubleConversion : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DxfDoubleConversion, ReadsTheLeadingNumber) {
    const double got = to_double(GetParam().text);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, and the largest finite double lies
    // next to infinity on that scale, so infinities are compared exactly.
    if (std::isinf(GetParam().expected))
        EXPECT_EQ(got, GetParam().expected);
    else
        EXPECT_DOUBLE_EQ(got, GetParam().expected);
}

// The number ends at the first character that cannot extend it: "1e" gives 1 because no digit
// follows the exponent mark, and "0x" gives the plain 0 before the x. Text with no number, such as
// "+-1" with its two signs, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Values, DxfDoubleConversion,
    ::testing::Values(DoubleCase{"1.5", 1.5}, DoubleCase{"-12.25", -12.25}, DoubleCase{"+3", 3.0},
                      DoubleCase{"  \t7.5", 7.5}, DoubleCase{"2.5mm", 2.5}, DoubleCase{"abc", 0.0},
                      DoubleCase{"", 0.0}, DoubleCase{"+-1", 0.0}, DoubleCase{"-", 0.0},
                      DoubleCase{".5", 0.5}, DoubleCase{"-.25", -0.25}, DoubleCase{"1e3", 1000.0},
                      DoubleCase{"1E-2", 0.01}, DoubleCase{"1e", 1.0}, DoubleCase{"1,5", 1.0},
                      DoubleCase{"0x10", 16.0}, DoubleCase{"0x", 0.0},
                      DoubleCase{"1e400", std::numeric_limits<double>::infinity()},
                      DoubleCase{"-1e400", -std::numeric_limits<double>::infinity()},
                      DoubleCase{"1e-400", 0.0},
                      DoubleCase{"123456789012345678901234567890", 1.2345678901234568e29}),
    TestSupport::NameBy<&DoubleCase::text>());

TEST(DxfDoubleConversion, IgnoresTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The copy is needed because the next setlocale call may overwrite the string that the
    // returned pointer refers to.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and changes nothing, so the skip leaves the locale as it
    // was.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "nb_NO.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_DOUBLE_EQ(to_double("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(to_double("1,5"), 1.0);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(DxfDoubleConversion, NanReadsAsNan) {
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(to_double("nan")));
}

struct IntCase {
    const char* text;
    std::int32_t expected;
};

class DxfIntConversion : public ::testing::TestWithParam<IntCase> {};

TEST_P(DxfIntConversion, ReadsTheLeadingIntegerClamped) {
    EXPECT_EQ(to_int(GetParam().text), GetParam().expected);
}

// Both limits are tried exactly and one step beyond: 2147483648 clamps to 2147483647, and
// -2147483649 to INT32_MIN. The longest texts do not fit 64 bits either, so clamping after a
// 64-bit read would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Values, DxfIntConversion,
    ::testing::Values(IntCase{"70", 70}, IntCase{"  -7", -7}, IntCase{"+5", 5}, IntCase{"12abc", 12},
                      IntCase{"1.9", 1}, IntCase{"x", 0}, IntCase{"", 0}, IntCase{"2147483647", 2147483647},
                      IntCase{"2147483648", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                      IntCase{"-2147483649", INT32_MIN}, IntCase{"99999999999999999999999999", 2147483647},
                      IntCase{"-99999999999999999999999999", INT32_MIN}),
    TestSupport::NameBy<&IntCase::text>());

} // namespace
