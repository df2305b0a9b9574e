// The pair reader: line ends, trimming, long lines, NUL bytes and the section loop.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using SimpleDxf::Reader;

namespace {

// Bytes and position are set directly and load is not used, so the texts need neither sections nor
// an EOF.
std::vector<std::pair<std::string, std::string>> all_pairs(std::string_view text) {
    Reader r;
    r.bytes = bytes_of(text);
    r.position = 0;
    std::vector<std::pair<std::string, std::string>> out;
    while (r.read_pair())
        out.emplace_back(r.pair.code, r.pair.value);
    // A read_pair that returns false also clears the pair, so nothing from the last good pair is
    // left behind.
    EXPECT_TRUE(r.pair.code.empty());
    EXPECT_TRUE(r.pair.value.empty());
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct PairCase {
    const char* name;
    std::string text;
    Pairs expected;
};

class DxfPairReading : public ::testing::TestWithParam<PairCase> {};

TEST_P(DxfPairReading, SplitsLinesAsWritten) {
    EXPECT_EQ(all_pairs(GetParam().text), GetParam().expected);
}

// A code without a value line still makes a pair with an empty value, and so do two blank lines.
// In lf_cr_is_two_ends the LF and the CR each end a line, so an empty line becomes the value of
// "0" and LINE becomes a code. The NUL case passes its length of 10 because the text would
// otherwise stop at the first NUL. The split literals keep the digit 0 out of the hex escape
// before it.
INSTANTIATE_TEST_SUITE_P(
    LineRules, DxfPairReading,
    ::testing::Values(PairCase{"lf", "0\nLINE\n8\nA\n", {{"0", "LINE"}, {"8", "A"}}},
                      PairCase{"crlf", "0\r\nLINE\r\n8\r\nA\r\n", {{"0", "LINE"}, {"8", "A"}}},
                      PairCase{"lone_cr", "0\rLINE\r8\rA\r", {{"0", "LINE"}, {"8", "A"}}},
                      PairCase{"lf_cr_is_two_ends", "0\n\rLINE\n", {{"0", ""}, {"LINE", ""}}},
                      PairCase{"no_final_end", "0\nEOF", {{"0", "EOF"}}},
                      PairCase{"value_missing_at_end", "0", {{"0", ""}}},
                      PairCase{"trimmed", "  0\nSECTION  \n\t8 \n a b \n", {{"0", "SECTION"}, {"8", "a b"}}},
                      PairCase{"white_space_only", "   \n \t \n", {{"", ""}}},
                      PairCase{"nul_ends_text", std::string("1\0x\nab\0cd\n", 10), {{"1", "ab"}}},
                      PairCase{"high_bytes_are_not_space",
                               "\xA0"
                               "0\xA0\n\x85v\x85\n",
                               {{"\xA0"
                                 "0\xA0",
                                 "\x85v\x85"}}},
                      PairCase{"vertical_tab_and_form_feed", "\v0\f\nX\n", {{"0", "X"}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A line of 1030 characters is cut at 1024, and the remaining 6 count as a line of their own.
// Every later line then changes its role: "0" becomes a value, and EOF becomes a code with an
// empty value.
TEST(DxfPairReading, LongLineIsSplitAfter1024Characters) {
    const std::string value(1030, 'v');
    const auto pairs = all_pairs("1\n" + value + "\n0\nEOF\n");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].second, std::string(1024, 'v'));
    EXPECT_EQ(pairs[1].first, "vvvvvv"); // the rest of the long line is the next code line
    EXPECT_EQ(pairs[1].second, "0");
    EXPECT_EQ(pairs[2].first, "EOF");
}

// The text is an array and not a literal because trimming writes into it. The result points into
// the same memory, here 3 characters in, so it lives only as long as the array.
TEST(DxfTrimSpace, TrimsInPlaceAndReturnsTheStart) {
    char text[] = " \t abc d \r\n";
    char* start = SimpleDxf::trim_space(text);
    EXPECT_STREQ(start, "abc d");
    EXPECT_EQ(start, text + 3);
    char blank[] = " \t\n";
    EXPECT_STREQ(SimpleDxf::trim_space(blank), "");
    // The string_view overload follows the same rule: byte 0xA0 is not white space, though some
    // code pages show it as a space.
    EXPECT_EQ(SimpleDxf::trim_space(std::string_view("\xA0x ")), "\xA0x");
}

struct LoadCase {
    const char* name;
    std::string text;
    bool loads;
};

class DxfLoadResult : public ::testing::TestWithParam<LoadCase> {};

TEST_P(DxfLoadResult, IsAsExpected) {
    Reader r;
    EXPECT_EQ(load(r, GetParam().text), GetParam().loads);
}

// One whole section without an EOF, so each case below can add its own ending.
const std::string one_line =
    section("ENTITIES", lines({"0", "LINE", "8", "L", "10", "1", "20", "2", "30", "3"}));

// A file loads only when a pair of code 0 and value EOF is reached. Codes are compared as trimmed
// text, so "  0" counts and "00" does not. A section of unknown name is passed over pair by pair,
// and an EOF inside it ends the file. CLASSES is read up to a value of ENDSEC, so an EOF inside it
// is skipped, and without an ENDSEC the load fails.
INSTANTIATE_TEST_SUITE_P(
    Sections, DxfLoadResult,
    ::testing::Values(
        LoadCase{"empty", "", false}, LoadCase{"no_eof", one_line, false},
        LoadCase{"eof_without_line_end", one_line + "0\nEOF", true},
        LoadCase{"eof_lf", one_line + "0\nEOF\n", true},
        LoadCase{"eof_crlf", one_line + "0\r\nEOF\r\n", true},
        LoadCase{"eof_cr", one_line + "0\nEOF\r", true},
        LoadCase{"ends_inside_section", lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE"}), false},
        LoadCase{"code_00_is_not_0", lines({"00", "EOF"}), false},
        LoadCase{"spaced_code", lines({"  0", "EOF  "}), true},
        LoadCase{"eof_inside_unknown_section", lines({"0", "SECTION", "2", "ACDSDATA", "0", "EOF"}), true},
        LoadCase{"eof_inside_classes_is_passed",
                 lines({"0", "SECTION", "2", "CLASSES", "0", "EOF", "1", "ENDSEC"}) + eof(), true},
        LoadCase{"classes_without_endsec", lines({"0", "SECTION", "2", "CLASSES", "0", "EOF"}), false}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DxfSections, CrLfAndLfDrawingsReadAlike) {
    const std::string lf = drawing(lines({"0", "CIRCLE", "8", "W", "10", "1.5", "20", "2", "40", "3"}));
    std::string crlf;
    // Each LF becomes CR LF and every other character stays, so the two drawings differ only in
    // their line ends.
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Reader a, b;
    ASSERT_TRUE(load(a, lf));
    ASSERT_TRUE(load(b, crlf));
    ASSERT_EQ(a.entities.size(), 1u);
    ASSERT_EQ(b.entities.size(), 1u);
    EXPECT_EQ(as<SimpleDxf::Circle>(a.entities[0]).radius, as<SimpleDxf::Circle>(b.entities[0]).radius);
    EXPECT_EQ(b.entities[0]->layer_name, "W");
}

// The mark sticks to the first code line, which is then no longer "0", so that SECTION is not
// recognised. The load still succeeds, and only the CIRCLE and the ARC of the second section are
// kept.
TEST(DxfSections, ByteOrderMarkHidesTheFirstSection) {
    const std::string text = "\xEF\xBB\xBF" + section("ENTITIES", lines({"0", "LINE"})) +
                             section("ENTITIES", lines({"0", "CIRCLE", "0", "ARC"})) + eof();
    Reader r;
    ASSERT_TRUE(load(r, text));
    // The first section is passed over pair by pair: its LINE is not read.
    ASSERT_EQ(r.entities.size(), 2u);
    EXPECT_EQ(r.entities[0]->type, SimpleDxf::EntityType::Circle);
}

// The ENDSEC here has code 1, yet it ends the section. If code 0 were required, CLASSES would run
// on into the ENTITIES section and take its start.
TEST(DxfSections, ClassesEndAtAnyEndsecValue) {
    const std::string text = lines({"0", "SECTION", "2", "CLASSES", "0", "CLASS", "1", "ENDSEC"}) +
                             section("ENTITIES", lines({"0", "POINT"})) + eof();
    Reader r;
    ASSERT_TRUE(load(r, text));
    EXPECT_EQ(r.entities.size(), 1u);
}

// The pairs of codes 5 and 999 stand between SECTION and its name and are skipped, so "AB" is not
// taken for the name.
TEST(DxfSections, SectionNameIsTheFirstCode2AfterSection) {
    const std::string text = lines({"0", "SECTION", "5", "AB", "999", "comment", "2", "ENTITIES", "0", "TEXT",
                                    "1", "hi", "0", "ENDSEC"}) +
                             eof();
    Reader r;
    ASSERT_TRUE(load(r, text));
    ASSERT_EQ(r.entities.size(), 1u);
    EXPECT_EQ(as<SimpleDxf::Text>(r.entities[0]).text, "hi");
}

// An EOF alone is a valid drawing: the load answers true and everything stays empty, including the
// failure text.
TEST(DxfSections, NoSectionsGiveAnEmptyDocument) {
    Reader r;
    ASSERT_TRUE(load(r, eof()));
    EXPECT_TRUE(r.header.version.empty());
    EXPECT_TRUE(r.tables.layers.entries.empty());
    EXPECT_TRUE(r.blocks.empty());
    EXPECT_TRUE(r.entities.empty());
    EXPECT_TRUE(r.failure_text.empty());
}

TEST(DxfSections, CallerBytesAreNotKept) {
    std::vector<unsigned char> data = bytes_of(drawing(lines({"0", "POINT", "10", "4"})));
    Reader r;
    // The vector is passed without a move, so the reader gets its own copy. Overwriting the
    // caller's bytes at the same size afterwards must leave r.bytes as it was.
    ASSERT_TRUE(r.load(data));
    EXPECT_EQ(r.bytes, data);
    data.assign(data.size(), 'x');
    EXPECT_NE(r.bytes, data);
}

} // namespace
