// The key reader of "Lokalt nullpunkt.txt": pieces, keys, lengths, numbers.
#include "import/LocalOriginFile.hpp"

#include "Hostsim.hpp"
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Feeds short texts to ReadLocalOriginKeys and checks which of the eight keys come back, with what
// value, and which numbers are kept as refused. Most tests work on strings in memory; the last two
// write a file and go through ReadLocalOriginFile, one of them with read and open faults switched
// on. The cutting of bytes into pieces is also tested directly on LinePieceSplitter, where Feed
// may be called many times and Finish hands over what is left. Two tests change state of the whole
// process, the numeric locale and the fault rules, and have to put it back before other tests run.
const std::string kOe = "\xC3\xB8"; // ø

std::string Text(const std::optional<GS::UniString>& value) {
    return value ? value->ToUtf8() : "<none>";
}

// A whole package file, as the shop writes it.
std::string PackageFile(const std::string& eol = "\n") {
    // Each of the eight lines ends with eol, the last one too, so a test can append a ninth line
    // directly. The two keys with a letter outside ASCII are built from kOe, as UTF-8 bytes.
    return "Global lat: 59.9127" + eol + "Global lon: 10.7461" + eol + "Globalt nullpunkt nord: 6643000.25" +
           eol + "Globalt nullpunkt " + kOe + "st: 597000.5" + eol + "Koordinatsystem: EUREF89 UTM32" + eol +
           "H" + kOe + "ydesystem: NN2000" + eol + "Kartprojeksjon: UTM" + eol + "Sone: 32" + eol;
}

TEST(LocalOriginFile, PackageFileGivesEveryKeyWithLfCrLfOrBom) {
    // The same eight lines in four forms: both line ends, each with and without a byte order mark.
    // A carriage return left on a value would show in the text keys, for example as "NN2000\r".
    for (const std::string& data : {PackageFile(), PackageFile("\r\n"), "\xEF\xBB\xBF" + PackageFile(),
                                    "\xEF\xBB\xBF" + PackageFile("\r\n")}) {
        const LocalOriginKeys keys = ReadLocalOriginKeys(data);
        // An assertion that ends the test, because the lines below dereference the optionals and
        // that is undefined when one is empty.
        ASSERT_TRUE(keys.HasAll());
        EXPECT_DOUBLE_EQ(*keys.latitude, 59.9127);
        EXPECT_DOUBLE_EQ(*keys.longitude, 10.7461);
        EXPECT_DOUBLE_EQ(*keys.north, 6643000.25);
        EXPECT_DOUBLE_EQ(*keys.east, 597000.5);
        EXPECT_EQ(Text(keys.coordinate_system), "EUREF89 UTM32");
        EXPECT_EQ(Text(keys.vertical_datum), "NN2000");
        EXPECT_EQ(Text(keys.map_projection), "UTM");
        EXPECT_EQ(Text(keys.zone), "32");
    }
}

// One line each; what it gives for its key, or that it gives nothing.
struct LineCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::string line;
    // Empty here and in the fields below means that the line must leave that key without a value,
    // not that the key goes unchecked.
    std::optional<double> latitude;
    std::optional<std::string> zone;
    std::optional<std::string> datum;
    std::optional<double> east;
};

class LocalOriginLine : public ::testing::TestWithParam<LineCase> {};

// Each line is checked against four keys, so a value filed under the wrong one of these fails too.
// Presence is compared first; the numbers are dereferenced when both sides have one, while the
// texts can go through Text, which copes with an absent value.
TEST_P(LocalOriginLine, GivesItsValue) {
    const LineCase& c = GetParam();
    const LocalOriginKeys keys = ReadLocalOriginKeys(c.line);
    EXPECT_EQ(keys.latitude.has_value(), c.latitude.has_value());
    if (keys.latitude && c.latitude) {
        EXPECT_DOUBLE_EQ(*keys.latitude, *c.latitude);
    }
    EXPECT_EQ(keys.zone.has_value(), c.zone.has_value());
    if (c.zone) {
        EXPECT_EQ(Text(keys.zone), *c.zone);
    }
    EXPECT_EQ(keys.vertical_datum.has_value(), c.datum.has_value());
    if (c.datum) {
        EXPECT_EQ(Text(keys.vertical_datum), *c.datum);
    }
    EXPECT_EQ(keys.east.has_value(), c.east.has_value());
    if (keys.east && c.east) {
        EXPECT_DOUBLE_EQ(*keys.east, *c.east);
    }
}

// The lengths in the names count characters, not bytes: the key for east with ":5" is 23
// characters but 24 bytes, because its first letter after the blank takes two. A number may be
// followed by other text, so "59,91" gives 59 and "59.5 grader" gives 59.5, whereas infinity, nan
// and values out of a double's range give nothing. The function at the end names each test after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocalOriginLine,
    ::testing::Values(
        // "Global lat:" and one digit are 12 characters: too short; a blank makes 13.
        LineCase{"LatitudeTwelveCharacters", "Global lat:5", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeThirteenCharacters", "Global lat: 5", 5.0, {}, {}, {}},
        LineCase{"LatitudeSurroundedByBlanks", "  \tGlobal lat:   59.5  \r\n", 59.5, {}, {}, {}},
        LineCase{"LatitudeLowerCaseKey", "global lat: 59.5", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeNotAtStart", "x Global lat: 59.5", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeCommaDecimals", "Global lat: 59,91", 59.0, {}, {}, {}},
        LineCase{"LatitudeLetters", "Global lat: abc", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeTrailingText", "Global lat: 59.5 grader", 59.5, {}, {}, {}},
        LineCase{"LatitudeInfinite", "Global lat: inf", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeNan", "Global lat: nan", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeNegativeInfinity", "Global lat: -infinity", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeOverflow", "Global lat: 1e400", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeUnderflow", "Global lat: 1e-400", std::nullopt, {}, {}, {}},
        LineCase{"LatitudeZero", "Global lat: 0.000", 0.0, {}, {}, {}},
        LineCase{"LatitudeHexadecimal", "Global lat: 0x1A", 26.0, {}, {}, {}},
        LineCase{"LatitudeSignedPlus", "Global lat: +12.5", 12.5, {}, {}, {}},
        // "Sone:" and one character are 6 characters: recognised; "Sone:" alone is not.
        LineCase{"ZoneSixCharacters", "Sone:5", std::nullopt, std::string("5"), {}, {}},
        LineCase{"ZoneKeyAlone", "Sone:", std::nullopt, std::nullopt, {}, {}},
        LineCase{"ZoneKeyAndBlanks", "Sone:    ", std::nullopt, std::nullopt, {}, {}},
        LineCase{"ZoneValueTrimmed", "Sone:  32 V  ", std::nullopt, std::string("32 V"), {}, {}},
        LineCase{
            "DatumNonAscii", "H" + kOe + "ydesystem: NN2000 " + kOe, std::nullopt, {}, "NN2000 " + kOe, {}},
        LineCase{"DatumTwelveCharacters", "H" + kOe + "ydesystem:", std::nullopt, {}, std::nullopt, {}},
        LineCase{"EastTwentyThreeCharacters",
                 "Globalt nullpunkt " + kOe + "st:5",
                 std::nullopt,
                 {},
                 {},
                 std::nullopt},
        LineCase{"EastTwentyFourCharacters", "Globalt nullpunkt " + kOe + "st: 5", std::nullopt, {}, {}, 5.0},
        LineCase{"EastFraction", "Globalt nullpunkt " + kOe + "st: 100.5", std::nullopt, {}, {}, 100.5}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// The number key needs two characters after its colon, the text keys need one. "Globalt nullpunkt
// nord:" is 23 characters, so ":5" makes 24 and is refused, and a blank before the digit makes the
// 25 that are needed. "Koordinatsystem:" is 16 characters and is taken with 17.
TEST(LocalOriginFile, NorthNeedsTwentyFiveCharacters) {
    EXPECT_FALSE(ReadLocalOriginKeys("Globalt nullpunkt nord:5").north);
    EXPECT_DOUBLE_EQ(*ReadLocalOriginKeys("Globalt nullpunkt nord: 5").north, 5.0);
    EXPECT_FALSE(ReadLocalOriginKeys("Koordinatsystem:").coordinate_system);
    EXPECT_EQ(Text(ReadLocalOriginKeys("Koordinatsystem:X").coordinate_system), "X");
    EXPECT_FALSE(ReadLocalOriginKeys("Kartprojeksjon:").map_projection);
    EXPECT_EQ(Text(ReadLocalOriginKeys("Kartprojeksjon:U").map_projection), "U");
}

// A number beyond its key's bound is refused as a line without a number is, and kept as written
// for the report; the bounds themselves are taken.
TEST(LocalOriginFile, NumbersBeyondTheirKeysBoundAreRefused) {
    using Number = std::optional<double> LocalOriginKeys::*;
    using Refused = std::optional<std::string> LocalOriginKeys::*;
    // Pointers to members let a table row name the field it is about, so that one loop can check
    // all four numbers and their refused texts.
    const Number lat = &LocalOriginKeys::latitude, lon = &LocalOriginKeys::longitude,
                 north = &LocalOriginKeys::north, east = &LocalOriginKeys::east;
    const Refused latR = &LocalOriginKeys::refused_latitude, lonR = &LocalOriginKeys::refused_longitude,
                  northR = &LocalOriginKeys::refused_north, eastR = &LocalOriginKeys::refused_east;
    const std::string eastKey = "Globalt nullpunkt " + kOe + "st: ";
    // In each row, taken is the number expected in the key and written the text expected in its
    // refused field. Both are set when a good and a refused line stand in the same text. The
    // refused text is the whole value, "-90.5 grader" and not just the number in it.
    const struct Case {
        std::string text;
        Number number;
        Refused refused;
        std::optional<double> taken;
        std::optional<std::string> written;
    } cases[] = {
        {"Global lat: 90", lat, latR, 90.0, {}},
        {"Global lat: -90", lat, latR, -90.0, {}},
        {"Global lat: 90.000001", lat, latR, {}, "90.000001"},
        {"Global lat: 999", lat, latR, {}, "999"},
        {"Global lat: -90.5 grader", lat, latR, {}, "-90.5 grader"},
        {"Global lon: -180", lon, lonR, -180.0, {}},
        {"Global lon: 180.5", lon, lonR, {}, "180.5"},
        {"Global lon: -720", lon, lonR, {}, "-720"},
        {"Globalt nullpunkt nord: 100000000", north, northR, 1e8, {}},
        {"Globalt nullpunkt nord: 100000001", north, northR, {}, "100000001"},
        {"Globalt nullpunkt nord: 1e300", north, northR, {}, "1e300"},
        {eastKey + "-1e8", east, eastR, -1e8, {}},
        {eastKey + "32597000.5", east, eastR, 32597000.5, {}},
        {eastKey + "-1e300", east, eastR, {}, "-1e300"},
        // The earlier value stays, the first refused one is told, a later good one is taken.
        {"Global lat: 59.5\nGlobal lat: 999\nGlobal lat: -91\n", lat, latR, 59.5, "999"},
        {"Global lat: 999\nGlobal lat: 59.5\n", lat, latR, 59.5, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LocalOriginKeys keys = ReadLocalOriginKeys(c.text);
        // Whole optionals are compared, so an expected empty one matches nothing but an empty one
        // and no dereference is needed.
        EXPECT_EQ(keys.*c.number, c.taken);
        EXPECT_EQ(keys.*c.refused, c.written);
        // A refusal must be filed under its own key: the refused fields of the other three numbers
        // have to stay empty.
        for (const Refused other : {latR, lonR, northR, eastR})
            if (other != c.refused) {
                EXPECT_FALSE(keys.*other);
            }
    }
}

TEST(LocalOriginFile, LaterLineReplacesEarlierUntilEveryKeyIsFound) {
    const std::string datum = "H" + kOe + "ydesystem: ";
    // Repeated before all keys are found: the later value wins.
    EXPECT_EQ(Text(ReadLocalOriginKeys(datum + "NN54\n" + datum + "NN2000\n").vertical_datum), "NN2000");
    // A number that cannot be read leaves the earlier value.
    const LocalOriginKeys kept = ReadLocalOriginKeys("Global lat: 59.5\nGlobal lat: abc\nGlobal lat: nan\n");
    // Neither later line may clear or replace the value: "abc" holds no number, and "nan", which
    // strtod would accept, is refused as well.
    EXPECT_DOUBLE_EQ(*kept.latitude, 59.5);
    // Once all eight are found, reading stops: a later line changes nothing.
    EXPECT_EQ(Text(ReadLocalOriginKeys(PackageFile() + datum + "NN54\n").vertical_datum), "NN2000");
}

TEST(LocalOriginFile, ByteOrderMarkOnlyOnTheFirstPieceAndOnlyBeforeMoreBytes) {
    // On a later line the mark is a character of the line, so the key is not at its start.
    EXPECT_FALSE(ReadLocalOriginKeys("Sone: 1\n\xEF\xBB\xBFGlobal lat: 5.5\n").latitude);
    // At the very start the three bytes of the mark are dropped, so the key stands at the start of
    // its piece and is recognised.
    EXPECT_DOUBLE_EQ(*ReadLocalOriginKeys("\xEF\xBB\xBFGlobal lat: 5.5\n").latitude, 5.5);
    EXPECT_FALSE(ReadLocalOriginKeys("\xEF\xBB\xBF").HasAny());
}

TEST(LocalOriginFile, LongLineComesInPiecesOf99Bytes) {
    // 150 characters: the first 99 bytes are one piece, the rest the next; a key is recognised only
    // at the start of a piece.
    std::string line = "Sone: " + std::string(93, 'a'); // 99 bytes
    // The second part is 7 + 44 = 51 characters, which with the first 99 makes 150. Its own "Sone:
    // " therefore falls exactly on the start of the second piece.
    line += "Sone: b" + std::string(150 - 99 - 7, 'c');
    ASSERT_EQ(line.size(), 150u);
    const LocalOriginKeys keys = ReadLocalOriginKeys(line + "\n");
    // The first piece gives a zone of 93 letters "a"; the second piece counts as a later line and
    // replaces it.
    EXPECT_EQ(Text(keys.zone), "b" + std::string(150 - 99 - 7, 'c'));

    std::vector<std::string> pieces;
    LinePieceSplitter splitter;
    // The view is copied into a string of its own, so the collected pieces do not depend on the
    // splitter's buffer. The callback returns true after every piece.
    auto keep = [&pieces](std::string_view p) {
        pieces.emplace_back(p);
        return true;
    };
    splitter.Feed(line + "\nlast", keep);
    // "last" has no line end, so the test calls Finish to have it handed over before the pieces
    // are counted.
    splitter.Finish(keep);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 99u);
    // The line end belongs to the piece: 51 characters and the newline make 52 bytes.
    EXPECT_EQ(pieces[1], line.substr(99) + "\n");
    EXPECT_EQ(pieces[2], "last");
}

TEST(LocalOriginFile, PiecesDoNotDependOnHowTheBytesArrive) {
    // Covers the cases where a cut could matter: two-byte line ends, a line of 250 characters that
    // needs several pieces (99, 99 and 52 with its newline), and a last line without an end.
    const std::string data = PackageFile("\r\n") + std::string(250, 'x') + "\nSone: 33";
    std::vector<std::string> whole;
    {
        LinePieceSplitter s;
        auto keep = [&whole](std::string_view p) {
            whole.emplace_back(p);
            return true;
        };
        s.Feed(data, keep);
        s.Finish(keep);
    }
    // One byte at a time cuts everything, also inside "\r\n" and the two-byte letters; 99 and 100
    // lie at and just past the length of a piece; 4096 is more than the whole text and makes a
    // single call.
    for (std::size_t step : {1u, 7u, 99u, 100u, 4096u}) {
        std::vector<std::string> parts;
        LinePieceSplitter s;
        auto keep = [&parts](std::string_view p) {
            parts.emplace_back(p);
            return true;
        };
        for (std::size_t at = 0; at < data.size(); at += step)
            s.Feed(std::string_view(data).substr(at, step), keep);
        s.Finish(keep);
        EXPECT_EQ(parts, whole) << "step " << step;
    }
}

TEST(LocalOriginFile, ZeroByteEndsThePieceAsALineBufferWould) {
    // The length 26 has to be given, since a string built from the literal alone would end at the
    // first zero byte, after 7. What follows a zero is dropped up to the line end, so " 4" does
    // not reach the zone, but the next line is still read.
    const LocalOriginKeys keys = ReadLocalOriginKeys(std::string("Sone: 3\0 4\nGlobal lat: 1\0x", 26));
    EXPECT_EQ(Text(keys.zone), "3");
    EXPECT_DOUBLE_EQ(*keys.latitude, 1.0);
}

TEST(LocalOriginFile, NumbersAsStrtodReadsThemInTheCLocale) {
    // An empty value means that the text is refused. "1e" gives 1 because an exponent without
    // digits is not part of the number, and "0x1p4" is 1 times 2 to the 4th, 16. "4e-320" is
    // refused as too small for a normal double, while "0e-999" is a true zero and is taken.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"59.91", 59.91}, {"59,91", 59.0}, {"-10.5e2x", -1050.0},
                 {".5", 0.5},      {"5.", 5.0},     {"1e", 1.0},
                 {"0x", 0.0},      {"0x1p4", 16.0}, {"-", {}},
                 {".", {}},        {"+-1", {}},     {"", {}},
                 {"e5", {}},       {"INF", {}},     {"NaN(1)", {}},
                 {"1e309", {}},    {"-1e309", {}},  {"4e-320", {}},
                 {"0e-999", 0.0},  {"  \t7", 7.0},  {"1.7976931348623157e308", 1.7976931348623157e308}};
    for (const Case& c : cases) {
        double value = -123.0;
        const bool read = ReadLocalOriginNumber(c.text, &value);
        EXPECT_EQ(read, c.value.has_value()) << c.text;
        if (read && c.value) {
            // Exact equality on purpose, not a tolerance: the largest double and the values next
            // to it must come out to the last bit.
            EXPECT_EQ(value, *c.value) << c.text;
        }
    }
}

TEST(LocalOriginFile, NumbersDoNotDependOnTheProcessLocale) {
    // A host process may run in a locale whose decimal separator is a comma.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"nb_NO.UTF-8", "nb_NO.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if ((chosen = std::setlocale(LC_NUMERIC, name)) != nullptr)
            break;
    // Which locales are installed depends on the machine. Without one that uses a comma the test
    // could not tell anything, so it is skipped rather than passed.
    if (chosen == nullptr)
        GTEST_SKIP() << "no locale with a comma as decimal separator";
    const LocalOriginKeys keys = ReadLocalOriginKeys("Global lat: 59.91\nGlobal lon: 10,75\n");
    // Put back before the checks, so that the comma locale is in force for the read alone and a
    // failing check cannot leave it set for later tests.
    std::setlocale(LC_NUMERIC, before.c_str());
    // In such a locale a plain strtod would give the reverse: 59 for "59.91" and 10.75 for
    // "10,75".
    EXPECT_DOUBLE_EQ(*keys.latitude, 59.91);
    EXPECT_DOUBLE_EQ(*keys.longitude, 10.0);
}

TEST(LocalOriginFile, FileIsOpenedThroughTheHostFileLibraryWhateverItsPath) {
    TestSupport::TempDir dir;
    // The folder name mixes letters outside ASCII with blanks, brackets and a dollar sign, which a
    // conversion to a narrow code page or a shell-like expansion would spoil.
    const std::string folder = dir / "\xE6\x9D\xB1\xE4\xBA\xAC \xC3\xB8 [x] $y";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Lokalt nullpunkt.txt";
    TestSupport::WriteFile(path, PackageFile("\r\n"));
    LocalOriginKeys keys;
    ASSERT_TRUE(ReadLocalOriginFile(IO::Location(GS::UniString::FromUtf8(path)), &keys));
    EXPECT_TRUE(keys.HasAll());
    EXPECT_EQ(Text(keys.zone), "32");

    // One object serves both failed opens, an empty location and a missing file, and must still
    // hold no key after them.
    LocalOriginKeys none;
    EXPECT_FALSE(ReadLocalOriginFile(IO::Location(), &none));
    EXPECT_FALSE(ReadLocalOriginFile(IO::Location(GS::UniString::FromUtf8(folder + "/missing.txt")), &none));
    EXPECT_FALSE(none.HasAny());
}

TEST(LocalOriginFile, ReadFailureKeepsThePiecesBeforeIt) {
    TestSupport::TempDir dir;
    const std::string path = dir / "Lokalt nullpunkt.txt";
    // The first block of the read ends inside the padding; the zone comes after it.
    TestSupport::WriteFile(path, "Global lat: 59.5\n" + std::string(5000, ' ') + "\nSone: 32\n");
    const IO::Location location(GS::UniString::FromUtf8(path));
    struct Case {
        const char* fault;
        // What ReadLocalOriginFile returns. It tells whether the file could be opened: a read that
        // fails later still gives true, with the keys found up to then.
        bool opened;
        bool latitude;
        bool zone;
    } cases[] = {{"", true, true, true},
                 {"File::ReadBin@2=0x81010105", true, true, false},
                 {"File::ReadBin@1=0x81010105,10", true, false, false},
                 {"File::Open=0x81010105", false, false, false}};
    for (const Case& c : cases) {
        // The rules are shared by the whole process, so those of the previous row have to go
        // before this row's is added.
        PlatformControl::ClearFaults();
        if (c.fault[0] != '\0') {
            PlatformControl::FaultRule rule;
            std::string error;
            // A fault text that cannot be parsed ends the test here; otherwise the row would run
            // without its fault.
            ASSERT_TRUE(PlatformControl::ParseFault(c.fault, &rule, &error)) << error;
            PlatformControl::AddFault(rule);
        }
        LocalOriginKeys keys;
        EXPECT_EQ(ReadLocalOriginFile(location, &keys), c.opened) << c.fault;
        // The latitude lies in the first 17 bytes and so in the first block: it survives a fault
        // on the second read but not one on the first.
        EXPECT_EQ(keys.latitude.has_value(), c.latitude) << c.fault;
        EXPECT_EQ(keys.zone.has_value(), c.zone) << c.fault;
    }
    // Removes the last row's rule, which would otherwise make File::Open fail in tests that run
    // later in this process.
    PlatformControl::ClearFaults();
}

} // namespace
