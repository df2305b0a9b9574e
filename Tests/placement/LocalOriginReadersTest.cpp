/*
 * Checks how the text of a local-origin file becomes two coordinates and three datum strings.
 * Coordinates are taken by line position and datum fields by key, so the two parsers have separate
 * case tables that feed them strings in memory. Both readers then run on a real file in a
 * temporary folder and on a path where no file exists. A last table pins down how a number at the
 * start of a text is read.
 */
#include "placement/LocalOriginReaders.hpp"
#include "TempHome.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string Oe = "\xC3\xB8"; // ø
// The third line holds north and the fourth east. Both values are exact in binary, so the tests
// can compare them with EXPECT_EQ.
const std::string Origin = "Global lat: 59.9\nGlobal lon: 10.7\nGlobalt nullpunkt nord: 6643210.5\n"
                           "Globalt nullpunkt " +
                           Oe + "st: 598765.25\n";

// Two lines are passed over, then the numbers after the next two colons are north and east. With
// "none" as the third line the search runs on to "n: 8" and "e: 9". Labels play no part, and a
// number that is absent, infinite or too large gives 0.
TEST(LocalOriginValues, LinesByPosition) {
    const struct {
        const char* what;
        std::string data;
        double north, east;
    } cases[] = {
        {"the four lines", Origin, 6643210.5, 598765.25},
        {"CR LF line ends", "a: 1\r\nb: 2\r\nn: 3.5\r\ne: -4\r\n", 3.5, -4},
        {"a decimal comma ends the number", "a:1\nb:2\nn: 6643210,5\ne: 1\n", 6643210, 1},
        {"three lines", "a:1\nb:2\nn: 7\n", 7, 0},
        {"the third line ends the data", "a:1\nb:2\nn: 7", 7, 0},
        {"two lines", "a:1\nb:2\n", 0, 0},
        {"one line", "a:1", 0, 0},
        {"empty", "", 0, 0},
        {"a third line without colon runs on", "a:1\nb:2\nnone\nn: 8\ne: 9\n", 8, 9},
        {"no colon after the second line", "a:1\nb:2\nx\ny\n", 0, 0},
        {"the fourth line without colon", "a:1\nb:2\nn: 8\nnone\ne: 9\n", 8, 9},
        {"no number", "a:1\nb:2\nn: north\ne: east\n", 0, 0},
        {"inf and nan are no numbers", "a:1\nb:2\nn: inf\ne: nan\n", 0, 0},
        {"too large for f64", "a:1\nb:2\nn: 1e999\ne: -1e999\n", 0, 0},
        {"whatever the lines hold", "H" + Oe + "ydesystem: NN2000\nSone: 32\nx: 1\ny: 2\n", 1, 2},
        {"a NUL byte is data", std::string("a:1\nb:2\nn: 5\0\ne: 6\n", 18), 5, 6},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that both outputs are written even for empty data; a value left
        // alone would fail the cases that expect 0.
        double east = 99, north = 99;
        ParseLocalOriginValues(c.data, east, north);
        EXPECT_EQ(north, c.north) << c.what;
        EXPECT_EQ(east, c.east) << c.what;
    }
}

struct Datum {
    std::string datum, projection, zone;
};

Datum Parse(const std::string& data) {
    // The "old-" values mark what was not found: a key that is absent, or has only blanks behind
    // it, must leave its string as it was.
    GS::UniString d("old-d"), p("old-p"), z("old-z");
    ParseDatumInfo(data, d, p, z);
    return {d.ToUtf8(), p.ToUtf8(), z.ToUtf8()};
}

// Lines are trimmed, then matched against case-sensitive keys. A later match replaces an earlier
// one, so Sone 32 and then 33 gives 33, but only until all three fields are found: after that,
// "Sone:D" no longer replaces C.
TEST(DatumInfo, KeysAndLines) {
    const std::string H = "H" + Oe + "ydesystem:";
    const struct {
        const char* what;
        std::string data;
        Datum expected;
    } cases[] = {
        {"the three keys", H + " NN2000\nKartprojeksjon: UTM\nSone: 32\n", {"NN2000", "UTM", "32"}},
        {"blanks around the value", H + "  NN2000 \r\n", {"NN2000", "old-p", "old-z"}},
        {"a one-character zone", "Sone:5\n", {"old-d", "old-p", "5"}},
        {"a zone after a blank", "Sone: 5\n", {"old-d", "old-p", "5"}},
        {"a key alone gives nothing", H + "\nKartprojeksjon:\nSone:\n", {"old-d", "old-p", "old-z"}},
        {"a key and blanks give nothing", "Sone:    \n", {"old-d", "old-p", "old-z"}},
        {"keys after the origin lines",
         Origin + "Kartprojeksjon: UTM\n" + H + " NN54\n",
         {"NN54", "UTM", "old-z"}},
        {"a key found again replaces", "Sone: 32\nSone: 33\n", {"old-d", "old-p", "33"}},
        {"after all three are found nothing changes",
         H + "A\nKartprojeksjon:B\nSone:C\nSone:D\n",
         {"A", "B", "C"}},
        {"keys are exact", "sone: 32\n Sone: 33\nSONE: 34\n", {"old-d", "old-p", "33"}},
        {"a leading blank is trimmed first", "   Kartprojeksjon: UTM\n", {"old-d", "UTM", "old-z"}},
        {"no line feed at the end", "Sone: 32", {"old-d", "old-p", "32"}},
        {"a NUL ends the line", std::string("Sone: 3\0 2\nKartprojeksjon: X\n", 30), {"old-d", "X", "3"}},
        {"empty", "", {"old-d", "old-p", "old-z"}},
    };
    for (const auto& c : cases) {
        const Datum d = Parse(c.data);
        EXPECT_EQ(d.datum, c.expected.datum) << c.what;
        EXPECT_EQ(d.projection, c.expected.projection) << c.what;
        EXPECT_EQ(d.zone, c.expected.zone) << c.what;
    }
}

TEST(DatumInfo, LongLinesComeInPiecesOf99Bytes) {
    // A line of 120 bytes: its first 99 bytes are one piece, the rest another, which holds a key.
    const std::string filler(99, 'x');
    // The filler fills the first piece exactly, so the second piece starts with the key and is
    // matched like a line of its own.
    EXPECT_EQ(Parse(filler + "Sone: 7\n").zone, "7");
    // A key whose value passes the 99th byte keeps only the first piece's part.
    const std::string longValue = "Kartprojeksjon: " + std::string(100, 'p') + "\n";
    // The key with its colon and blank takes 16 bytes, which leaves room for 83 of the 100
    // letters. The other 17 form a piece without a key and are dropped.
    EXPECT_EQ(Parse(longValue).projection, std::string(99 - 16, 'p'));
}

TEST(LocalOriginReaders, ReadTheFileThroughTheFileLibrary) {
    const TestSupport::TempDir home;
    const fs::path dir = home.Path();
    // A folder name outside the 8-bit code still opens.
    const fs::path sub = dir / "Tr\xC3\xB8ndelag \xE2\x82\xAC";
    fs::create_directories(sub);
    const fs::path file = sub / "Lokalt nullpunkt.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the readers open the file.
    std::ofstream(file, std::ios::binary) << Origin << "H" << Oe << "ydesystem: NN2000\nSone:5\n";
    const IO::Location at(GS::UniString::FromUtf8(file.string()));
    double east = 0, north = 0;
    ReadLocalOriginValues(at, east, north);
    EXPECT_EQ(north, 6643210.5);
    EXPECT_EQ(east, 598765.25);
    GS::UniString d, p, z;
    ReadDatumInfo(at, d, p, z);
    EXPECT_EQ(d.ToUtf8(), "NN2000");
    // The file has no Kartprojeksjon line, so p keeps its initial empty value.
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(z.ToUtf8(), "5");

    const IO::Location missing(GS::UniString::FromUtf8((sub / "none.txt").string()));
    // Without a file both coordinates become 0; the 5s must not survive.
    east = north = 5;
    ReadLocalOriginValues(missing, east, north);
    EXPECT_EQ(east, 0);
    EXPECT_EQ(north, 0);
    GS::UniString keep("keep");
    // The datum reader differs here: without a file it leaves the caller's string untouched.
    ReadDatumInfo(missing, keep, p, z);
    EXPECT_EQ(keep.ToUtf8(), "keep");
}

// Leading white space and a sign are accepted, and reading stops at the first character that does
// not fit, so "1,5" gives 1. Hexadecimal works too. The texts inf and nan and the overflowing
// 1e309 give 0, which keeps non-finite values out of the coordinates.
TEST(LocalOriginReaders, LeadingNumberAsAtofReadsIt) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{" 12.5abc", 12.5}, {"+3", 3},    {"-0.25e2", -25}, {"0x10", 16},
                 {"abc", 0},         {"", 0},      {"inf", 0},       {"-infinity", 0},
                 {"nan", 0},         {"1e309", 0}, {"\t7", 7},       {"1,5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

} // namespace
