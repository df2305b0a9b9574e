/*
 * Checks UniString's conversion from and to UTF-8, and its trimming, case, search and ordering.
 * Texts go in as UTF-8 and are compared as UTF-8 again, while lengths and positions count UTF-16
 * code units.
 */
#include "GS/UniString.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(UniString, Utf8RoundTripsAndToleratesBrokenBytes) {
    const std::string texts[] = {"", "Kart", "Høydesystem: NN2000", "Brukerstøtte", "€ and 𝄞"};
    for (const auto& t : texts) {
        const GS::UniString s = GS::UniString::FromUtf8(t);
        EXPECT_EQ(s.ToUtf8(), t);
        EXPECT_STREQ(s.ToCStr().Get(), t.c_str());
    }
    EXPECT_EQ(GS::UniString::FromUtf8("ø").GetLength(), 1u);
    EXPECT_EQ(GS::UniString::FromUtf8("𝄞").GetLength(), 2u) << "UTF-16 code units";
    // A cut sequence (the end of a 255-byte cut) and stray bytes do not break the conversion.
    EXPECT_EQ(GS::UniString::FromUtf8(std::string("ab\xC3", 3)).ToUtf8(), "ab\xEF\xBF\xBD");
    // Each stray byte becomes its own replacement character, EF BF BD in UTF-8, and the valid "z"
    // after them survives.
    EXPECT_EQ(GS::UniString::FromUtf8(std::string("\xFF\x80z", 3)).ToUtf8(), "\xEF\xBF\xBD\xEF\xBF\xBDz");
}

TEST(UniString, TrimUpperFindAndSubstring) {
    GS::UniString s(" \t\r\nHei på deg \n");
    s.Trim();
    EXPECT_EQ(s.ToUtf8(), "Hei på deg");
    GS::UniString lf("\n\nx\n");
    // With a character given, Trim takes that character off both ends.
    lf.Trim(u'\n');
    EXPECT_EQ(lf.ToUtf8(), "x");
    GS::UniString up("orto_øst_scale_x1000mm.jpg");
    up.ToUpperCase();
    EXPECT_EQ(up.ToUtf8(), "ORTO_ØST_SCALE_X1000MM.JPG");
    // The "_" before "X" stands at index 14; a search from 15 starts behind it and returns
    // MaxUSize, as does a start beyond the text.
    EXPECT_EQ(up.FindFirst(GS::UniString("_X")), 14u);
    EXPECT_EQ(up.FindFirst(GS::UniString("_X"), 15), GS::MaxUSize);
    EXPECT_EQ(up.FindFirst(GS::UniString("ORTO"), 100), GS::MaxUSize);
    EXPECT_EQ(up.GetSubstring(5, 3).ToUtf8(), "ØST");
    // The text has 26 units, so from 24 only two are left and the requested 10 are cut to those.
    EXPECT_EQ(up.GetSubstring(24, 10).ToUtf8(), "PG");
    EXPECT_TRUE(GS::UniString("NOR").IsEqual(GS::UniString("NOR")));
    EXPECT_FALSE(GS::UniString("nor").IsEqual(GS::UniString("NOR")));
    EXPECT_TRUE(GS::UniString("nor").IsEqual(GS::UniString("NOR"), GS::CaseInsensitive));
}

TEST(UniString, LessThanIsOrdinal) {
    std::vector<GS::UniString> names = {GS::UniString("b"), GS::UniString("A"), GS::UniString("a"),
                                        GS::UniString("Ø"), GS::UniString("Z")};
    std::sort(names.begin(), names.end());
    std::vector<std::string> got;
    for (const auto& n : names)
        got.push_back(n.ToUtf8());
    // The order follows the code values: A is 0x41, Z 0x5A, a 0x61, b 0x62 and Ø 0xD8. A sort by
    // language or without case would put "a" before "Z".
    EXPECT_EQ(got, (std::vector<std::string>{"A", "Z", "a", "b", "Ø"}));
}

} // namespace
