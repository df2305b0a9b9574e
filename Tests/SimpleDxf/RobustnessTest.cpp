// Damaged and hostile input: the reader answers false or a partial document, never crashes,
// hangs or reads out of bounds (run under ASan and UBSan).

#include "FailureLoops.hpp"
#include "Fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

// One small drawing that takes in a header, two tables, nested blocks and six entities: an
// LWPOLYLINE, a mesh polyline that fills its 2 + 1 slots, a plain polyline, an INSERT, a TEXT and
// an ARC. B inserts C before C is defined, so references have to be resolved after reading. The
// damage tests below cut and alter this text.
std::string full_fixture() {
    const std::string tables = lines({"0", "TABLE", "2", "LAYER", "70",     "1", "0",     "LAYER", "2",
                                      "A", "62",    "1", "0",     "ENDTAB", "0", "TABLE", "2",     "LTYPE",
                                      "0", "LTYPE", "2", "D",     "49",     "1", "0",     "ENDTAB"});
    const std::string blocks =
        block("B", lines({"0", "LINE", "8", "A", "0", "CIRCLE", "40", "1"}) + insert("C")) +
        block("C", lines({"0", "POINT"}));
    const std::string entities =
        lines({"0", "LWPOLYLINE", "90", "2", "10", "1", "20", "2", "42", "1", "10", "3", "20", "4"}) +
        lines({"0", "POLYLINE", "71", "2", "72", "1", "0", "VERTEX", "10", "1", "0", "VERTEX", "0", "VERTEX",
               "71", "1", "0", "SEQEND"}) +
        lines({"0", "POLYLINE", "0", "VERTEX", "70", "32", "0", "SEQEND"}) + insert("B") +
        lines({"0", "TEXT", "1", "t", "0", "ARC", "50", "1"});
    return section("HEADER", lines({"9", "$ACADVER", "1", "AC1009", "9", "$EXTMIN", "10", "1"})) +
           drawing(entities, blocks, tables);
}

// Gives 0 when the fixture doesn't load, so the upper bounds built on it become stricter rather
// than meaningless.
std::size_t intact_entities() {
    Reader r;
    return load(r, full_fixture()) ? r.entities.size() : 0;
}

// The other tests use this drawing as their starting point. A change that breaks the fixture
// itself shows up here first.
TEST(DxfRobustness, TheFixtureLoads) {
    Reader r;
    ASSERT_TRUE(load(r, full_fixture()));
    EXPECT_EQ(r.entities.size(), 6u);
}

TEST(DxfRobustness, TruncationAtEveryLineFailsCleanly) {
    const std::string text = full_fixture();
    const std::size_t intact = intact_entities();
    const std::size_t last_eof = text.rfind("0\nEOF");
    TestSupport::ForEachPrefix(text, [&](const std::string& prefix, std::size_t cut) {
        // text[cut] may be read even when cut equals the length, since std::string gives a zero
        // character there. Away from line ends only every seventh position is tried.
        if (text[cut] != '\n' && cut % 7 != 0)
            return; // every line end, and bytes in between
        Reader r;
        const bool ok = load(r, prefix);
        // Below this point the prefix holds at most the "0" line of the end marker and none of the
        // letters of EOF, so it must be refused. From here on either answer is accepted, and only
        // the entity count is checked.
        if (cut < last_eof + 3) {
            EXPECT_FALSE(ok) << "cut at " << cut;
        }
        EXPECT_LE(r.entities.size(), intact) << "cut at " << cut;
    });
}

TEST(DxfRobustness, MangledCodesAndValuesNeverCrash) {
    const std::string text = full_fixture();
    const std::size_t intact = intact_entities();
    std::mt19937 rng(12345);
    // A mix of number limits, values that overflow or aren't finite, blank lines, bytes that are
    // not valid UTF-8 and the format's own keywords, which can open or close a structure in the
    // wrong place.
    const char* junk[] = {"",         "-1",     "999999999999", "0",           "ENDSEC", "EOF",
                          "SEQEND",   "VERTEX", "2147483647",   "-2147483648", "1e308",  "nan",
                          "\xFF\xFE", "  ",     "SECTION",      "BLOCK",       "INSERT"};
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> ls;
        std::size_t start = 0;
        for (std::size_t pos; (pos = text.find('\n', start)) != std::string::npos; start = pos + 1)
            ls.push_back(text.substr(start, pos - start));
        // Any line may be hit, a code as well as a value. The line is replaced and not removed, so
        // the pairs after it are not shifted by this step.
        for (int k = 0; k < 3; ++k)
            ls[rng() % ls.size()] = junk[rng() % std::size(junk)];
        std::string mangled;
        for (const auto& l : ls)
            mangled += l + (rng() % 11 == 0 ? "\r" : "\n");
        Reader r;
        // The answer is ignored, because some changes leave a readable drawing and others don't.
        // What must hold is that the call returns and yields no more entities than the intact
        // drawing.
        load(r, mangled);
        EXPECT_LE(r.entities.size(), intact) << mangled;
    }
}

TEST(DxfRobustness, FiveMegabyteNumber) {
    // Code 10 takes the first of the 5120 pieces as its value. That leaves 5119, an odd number, so
    // the last piece, read as a code, takes the line after it as its value; this is the shift
    // described below.
    const std::string huge(5 * 1024 * 1024, '7');
    // The number's 5120 lines of 1024 characters pair up with one another, the pairing of the
    // rest shifts by one line, and the section never sees its "0"/"ENDSEC": the load fails.
    Reader r;
    EXPECT_FALSE(load(r, section("ENTITIES", lines({"0", "POINT", "10", huge})) + eof()));
    // With one more line the pairing comes right again; the coordinate is the number's first
    // 1024 digits, which overflow to infinity.
    Reader r2;
    ASSERT_TRUE(load(r2, section("ENTITIES", lines({"0", "POINT", "10", huge, "999"})) + eof()));
    ASSERT_EQ(r2.entities.size(), 1u);
    // A double ends near 1.8e308, a number of 309 digits, so 1024 sevens are far out of range.
    EXPECT_TRUE(std::isinf(as<Point>(r2.entities[0]).position.x));
}

TEST(DxfRobustness, CarriageReturnOnlyDrawing) {
    const std::string lf = full_fixture();
    std::string cr = lf;
    for (char& c : cr)
        if (c == '\n')
            c = '\r';
    // Both texts hold the same lines and differ only in the line end, so a lone carriage return
    // must separate lines just as a line feed does.
    Reader a, b;
    ASSERT_TRUE(load(a, lf));
    ASSERT_TRUE(load(b, cr));
    EXPECT_EQ(a.entities.size(), b.entities.size());
}

TEST(DxfRobustness, RandomBytes) {
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        // The size is 0 to 4095 bytes, so empty input can occur as well.
        std::vector<unsigned char> data(rng() % 4096);
        const bool text_like = round % 2 == 0;
        for (auto& c : data) {
            if (text_like) {
                const char alphabet[] = "0123456789\n\r -.ELINSCTOVRXPAYBK";
                // The array's size includes the terminating zero; taking off 1 keeps that byte out
                // of the text-like data. The alphabet can spell words such as LINE, SECTION and
                // VERTEX, which lets some rounds get past the first pair.
                c = static_cast<unsigned char>(alphabet[rng() % (sizeof alphabet - 1)]);
            } else {
                c = static_cast<unsigned char>(rng());
            }
        }
        Reader r;
        // The result doesn't matter here. The test passes if all 300 loads return without a crash
        // or a sanitizer report.
        r.load(std::move(data));
    }
    SUCCEED();
}

TEST(DxfRobustness, ReaderCanBeLoadedAgain) {
    Reader r;
    ASSERT_TRUE(load(r, full_fixture()));
    // A failed load must empty the reader as well, and must not keep it from loading a good
    // drawing afterwards.
    EXPECT_FALSE(load(r, "garbage"));
    EXPECT_TRUE(r.entities.empty());
    ASSERT_TRUE(load(r, full_fixture()));
    EXPECT_EQ(r.entities.size(), 6u);
    // A drawing without tables or blocks leaves nothing of the earlier one to point into.
    ASSERT_TRUE(load(r, section("ENTITIES", lines({"0", "LINE", "8", "A"})) + eof()));
    EXPECT_TRUE(r.blocks.empty());
    EXPECT_TRUE(r.tables.layers.entries.empty());
    ASSERT_EQ(r.entities.size(), 1u);
    // Layer "A" was in the previous drawing's table. A null pointer shows that the new LINE was
    // not bound to that old entry.
    EXPECT_EQ(r.entities[0]->layer, nullptr);
}

} // namespace
