// The number formatter and the text quoter of every script line.
#include "gdl/GdlText.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

// snprintf follows the locale of the process, so it serves as the reference only while the C
// locale is active, as it is when a program starts.
TEST(GdlText, SixDecimalsAsTheCLocalePrintsThem) {
    // Beside plain numbers, the list has a negative value that rounds to zero but keeps its sign
    // (-1e-7), values near half of the last decimal (5e-7, 2.5e-6), and magnitudes beyond the
    // 64-bit integers (-1e21).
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
    EXPECT_EQ(gdl::fixed6(-0.0), "-0.000000");
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(gdl::fixed6(1e300).size(), 301u + 7u);
}

TEST(GdlText, IndependentOfTheLocale) {
    const char* const names[] = {"nb_NO.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop stops
    // at the first one that took effect.
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n)) != nullptr)
            break;
    if (set == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(gdl::fixed6(1.5), "1.500000");
    EXPECT_EQ(gdl::fixed6(-1234.25), "-1234.250000");
    // The locale belongs to the whole process, and the comparison with snprintf above needs the C
    // locale. The checks before this line are non-fatal, so it is reached even when they fail.
    std::setlocale(LC_ALL, "C");
}

TEST(GdlText, QuotedTextAndNames) {
    struct Case {
        std::string in, text, name;
    };
    // A double quote becomes an apostrophe and each control byte below 0x20 one space, while 0x7F
    // and higher bytes stay. Names are also cut at 128 bytes, but not inside a UTF-8 character:
    // 127 letters and a three-byte sign make 130 bytes, and the name keeps 127.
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
