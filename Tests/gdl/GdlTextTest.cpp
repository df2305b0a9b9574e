// The number formatter and the text quoter of every script line.
#include "gdl/GdlText.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The expected text comes from printf at run time, so this holds only while the process is in a
// locale with a decimal point; the locale test below sets "C" again for that reason.
TEST(GdlText, SixDecimalsAsTheCLocalePrintsThem) {
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             12.5,
                             -2.0,
                             0.1,
                             1e-7,
                             -1e-7,
                             5e-7,
                             0.7f,
                             34.02,
                             598765.25,
                             6643210.123456789,
                             1e15,
                             -1e21,
                             123.4567895,
                             2.5e-6,
                             0.0000015,
                             1.5707963267948966};
    for (double v : values) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%f", v);
        EXPECT_EQ(gdl::fixed6(v), expected) << v;
    }
    // The sign of a negative zero is kept, as printf does.
    EXPECT_EQ(gdl::fixed6(-0.0), "-0.000000");
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(gdl::fixed6(1e300).size(), 301u + 7u);
}

// The reference text. The longest finite double takes a sign, 309 digits, the point and six
// decimals, 317 characters, so 512 bytes are enough.
std::string printed(double v) {
    char text[512];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// The integer path of the formatter against printf over many values: ties at every magnitude
// (odd multiples of 2^-7 lie exactly halfway between two millionths), the values next to them,
// both ends of the fast range, subnormal, huge and random values of every exponent.
TEST(GdlText, SixDecimalsIdenticalToPrintfOverManyValues) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  5e-7,
                                  -5e-7,
                                  4.9999999999999998e-7,
                                  0.0000005000000000000001,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  999999.9999995,
                                  0.9999995,
                                  -0.9999995,
                                  0.9999994999999999,
                                  1e12,
                                  std::ldexp(1.0, 43),
                                  std::nextafter(std::ldexp(1.0, 43), 0.0),
                                  -std::ldexp(1.0, 43),
                                  std::ldexp(1.0, 43) + 0.5,
                                  std::ldexp(1.0, 53),
                                  1e300};
    // The whole part starts at 2^scale - 1, so the steps of j carry it past a power of two. At
    // scale 40 the sum needs 41 bits before the point and 7 after it, which a double holds
    // exactly; the ties are therefore true ties.
    for (int scale = 0; scale <= 40; scale += 4) {
        const double whole = std::ldexp(1.0, scale) - 1.0;
        for (int j = 1; j < 2000; j += 2) {
            // For j = 1 at scale 0 the value is 0.0078125, halfway between 0.007812 and 0.007813.
            // Rounding half to even gives 0.007812, while the next double above must give
            // 0.007813, so a formatter that loses the last bit fails on one of the three.
            const double tie = whole + j / 128.0;
            for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
    }
    // The fixed seed gives the same raw bit patterns on every run, so a failure can be repeated.
    std::mt19937_64 random(20260101);
    for (int i = 0; i < 200000; ++i) {
        // Raw bit patterns reach every exponent; uniform values the usual coordinates and normals.
        values.push_back(std::bit_cast<double>(random()));
        values.push_back(std::uniform_real_distribution<double>(-1.0, 1.0)(random));
        values.push_back(std::uniform_real_distribution<double>(-1e7, 1e7)(random));
        // A float widened to double and then divided gives values within 100 of zero, made the way
        // single-precision model data would be.
        values.push_back(static_cast<double>(std::uniform_real_distribution<float>(-1e5f, 1e5f)(random)) /
                         1000.0);
    }
    std::size_t wrong = 0;
    for (double v : values) {
        // About one random bit pattern in 2048 is an infinity or a NaN. The formatter writes those
        // as zero, unlike printf, so they cannot be compared here.
        if (!std::isfinite(v))
            continue;
        const std::string expected = printed(v);
        // The counter rises only on a mismatch, because && stops before it otherwise. Ten
        // mismatches are printed; the rest are only counted for the check after the loop.
        if (gdl::fixed6(v) != expected && ++wrong <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << gdl::fixed6(v) << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0u);
}

// The digits written in place: every pair of digits in every position of the whole and the
// fraction, each count of whole digits with the carries that lengthen a number (9.9999995 rounds
// to 10.000000), negative values, and both sides of the end of the integer path (2^43).
TEST(GdlText, SixDecimalsOfEveryLengthAndDigitPair) {
    std::vector<double> values;
    for (int n = 0; n < 100; ++n) {
        const double pair = n;
        // Puts the pair at one place of the number and, for scales from 1 up, also into the last
        // two decimals: 37 at scale 100 gives 3700.000037, at scale 1e-4 it gives 0.0037.
        for (double scale : {1e-6, 1e-4, 1e-2, 1.0, 1e2, 1e4, 1e6, 1e8, 1e10, 1e12})
            values.push_back(pair * scale + pair * 1e-6 * (scale < 1.0 ? 0.0 : 1.0));
        // Repeats the pair through the whole number: 37 gives 37373737.373737.
        values.push_back(n * 1010101.010101);
    }
    double power = 1.0;
    for (int k = 0; k <= 13; ++k, power *= 10.0) {
        // Around 10 these give 9.9999996, which becomes 10.000000 and gains a digit, and
        // 9.9999994, which stays 9.999999. At 1e13, beyond 2^43, doubles lie about 0.002 apart and
        // the small offsets vanish.
        for (double v : {power, power - 1.0, power - 5e-7, power - 4e-7, power - 6e-7,
                         std::nextafter(power, 0.0), std::nextafter(power, 1e300), power + 5e-7})
            values.push_back(v);
    }
    // 2^43 is 8796093022208; in millionths that is about 8.8e18, still below 2^63.
    const double end = std::ldexp(1.0, 43);
    for (double v : {end, std::nextafter(end, 0.0), std::nextafter(end, 1e300), end - 0.5, end - 1e-3})
        values.push_back(v);
    // The size is taken before the loop, since the loop appends to the same vector and would
    // otherwise never reach its end.
    const std::size_t positive = values.size();
    for (std::size_t i = 0; i < positive; ++i)
        values.push_back(-values[i]);
    for (double v : values) {
        // The string gets its extent from what write_fixed6 returns, so the buffer needs no
        // terminating zero.
        char buffer[gdl::Fixed6Room];
        const std::string expected = printed(v);
        EXPECT_EQ(std::string(buffer, gdl::write_fixed6(buffer, v)), expected) << std::hexfloat << v;
    }
}

// setlocale returns null for a locale that is not installed, so the first one that can be set is
// used, and the test is skipped when none can.
TEST(GdlText, IndependentOfTheLocale) {
    const char* const names[] = {"nb_NO.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n)) != nullptr)
            break;
    if (set == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(gdl::fixed6(1.5), "1.500000");
    EXPECT_EQ(gdl::fixed6(-1234.25), "-1234.250000");
    // The locale belongs to the whole process. The checks above are EXPECTs, so this line is
    // reached even when they fail, and later printf comparisons get their decimal point back.
    std::setlocale(LC_ALL, "C");
}

TEST(GdlText, QuotedTextAndNames) {
    struct Case {
        std::string in, text, name;
    };
    // A double quote becomes an apostrophe and each control byte below 0x20 one space; 0x7F and
    // the lone 0xFF pass unchanged. Only names are shortened, to at most 128 bytes and never
    // inside a UTF-8 character: 127 letters and a three-byte sign would end at byte 130, so the
    // whole sign is dropped.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a\"b", "a'b", "a'b"},
        {std::string("t\tn\nr\r\x01\x1f", 8), "t n r   ", "t n r   "},
        {"%s%d%n", "%s%d%n", "%s%d%n"},
        {"\xC3\xB8l \x7F \xFF", "\xC3\xB8l \x7F \xFF", "\xC3\xB8l \x7F \xFF"},
        {std::string(200, 'x'), std::string(200, 'x'), std::string(128, 'x')},
        {std::string(127, 'x') + "\xE2\x82\xAC", std::string(127, 'x') + "\xE2\x82\xAC",
         std::string(127, 'x')},
        {std::string(128, 'x') + "\"", std::string(128, 'x') + "'", std::string(128, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gdl::quoted_text(c.in), c.text);
        EXPECT_EQ(gdl::literal_name(c.in), c.name);
    }
    EXPECT_EQ(std::string(gdl::RuleLine), "! " + std::string(78, '-'));
}

} // namespace
