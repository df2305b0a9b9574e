// The 2D, master and parameter scripts compared whole with their golden files.
#include "SectionCapture.hpp"

#include "gdl/GdlObjectBuilder.hpp"

#include "API/LibraryClient.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace gdltest;

// Lines are split at "\n" in binary mode, so a "\r" before it would stay in the text and count in
// the comparison. A file that cannot be opened gives a failed expectation and an empty list, and
// the caller's size check then ends the test.
std::vector<std::string> golden(const std::string& name) {
    std::ifstream in(std::string(GDL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The order is minimum x, y, z and then maximum x, y, z, so this part measures 30 by 40 by 12.5.
const PartBox Box = {10, 20, 0, 40, 60, 12.5};

TEST(FixedScripts, ScriptsMatchTheirGoldenFiles) {
    struct Case {
        const char* golden;
        UInt32 type;
        std::function<Int32(gdl_object_builder&)> write;
    };
    // Both parameter cases expect the same section type. Only the argument, 0 or 3, and the golden
    // file differ.
    const Case cases[] = {
        {"script2d.gdl", 0x32445343u, [](gdl_object_builder& b) { return b.write_2d_script(Box); }},
        {"master.gdl", 0x31445343u, [](gdl_object_builder& b) { return b.write_master_script(Box); }},
        {"param0.gdl", 0x564C5343u, [](gdl_object_builder& b) { return b.write_parameter_script(0); }},
        {"param3.gdl", 0x564C5343u, [](gdl_object_builder& b) { return b.write_parameter_script(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // The builder is one shared instance, but the capture is new in each round, so section 0
        // is the one this case wrote.
        SectionCapture capture;
        EXPECT_EQ(c.write(gdl_object_builder::instance()), 0);
        // A fatal check, because the next lines index section 0.
        ASSERT_EQ(capture.sections().size(), 1u);
        EXPECT_EQ(capture.sections()[0].type, c.type);
        EXPECT_TRUE(capture.sections()[0].closed);
        const auto expected = golden(c.golden);
        const auto lines = capture.lines();
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        EXPECT_TRUE(capture.reports().empty());
    }
}

TEST(FixedScripts, BoxNumbersOfTheTwoDimensionalAndMasterScripts) {
    struct Case {
        PartBox box;
        std::string add2, a, b, zzyzx;
    };
    // ADD2 takes the negated minimum corner, so a minimum of 0 prints as -0.000000. A, B and ZZYZX
    // are the extents: in the second box 5.25 - (-5.25) = 10.5, 8.5 - 7 = 1.5 and 1 - (-1) = 2.
    // The third box has large map-like coordinates, and its height of 0.0000004 rounds to zero at
    // six decimals.
    const Case cases[] = {
        {{0, 0, 0, 1, 2, 3}, "ADD2 -0.000000, -0.000000", "A = 1.000000", "B = 2.000000", "ZZYZX = 3.000000"},
        {{-5.25, 7, -1, 5.25, 8.5, 1},
         "ADD2 5.250000, -7.000000",
         "A = 10.500000",
         "B = 1.500000",
         "ZZYZX = 2.000000"},
        {{598765.125, 6643210.5, 0, 598865.125, 6643310.75, 0.0000004},
         "ADD2 -598765.125000, -6643210.500000",
         "A = 100.000000",
         "B = 100.250000",
         "ZZYZX = 0.000000"},
    };
    for (const auto& c : cases) {
        SectionCapture capture;
        auto& b = gdl_object_builder::instance();
        b.write_2d_script(c.box);
        b.write_master_script(c.box);
        // One capture takes both scripts, in the order of the two calls above.
        ASSERT_EQ(capture.sections().size(), 2u);
        const auto two = capture.sections()[0].lines();
        // The ADD2 line may stand anywhere in the 2D script, while the three sizes must follow
        // directly after the first line of the master script.
        EXPECT_NE(std::find(two.begin(), two.end(), c.add2), two.end()) << c.add2;
        const auto master = capture.sections()[1].lines();
        ASSERT_GE(master.size(), 4u);
        EXPECT_EQ(master[1], c.a);
        EXPECT_EQ(master[2], c.b);
        EXPECT_EQ(master[3], c.zzyzx);
    }
}

TEST(FixedScripts, MissingOrientationNamesGiveEmptyTexts) {
    SectionCapture capture;
    // A resource module without the part texts.
    RS::UnloadModule(capture_state().module);
    // The handle is replaced right after the unload, so that the state does not go on naming a
    // module that is gone.
    capture_state().module = InvalidResModule;
    gdl_object_builder::instance().write_master_script(Box);
    const auto lines = capture.lines();
    // The three assignments are still written as the last lines of the script, with nothing
    // between the backquotes.
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 3, lines.end()),
        (std::vector<std::string>{"\tstTextRot[1]\t= ``", "\tstTextRot[2]\t= ``", "\tstTextRot[3]\t= ``"}));
}

TEST(FixedScripts, ScriptLineIsAValueAndBounded) {
    SectionCapture capture;
    // The lines are written without the builder, so the test opens and closes the section itself.
    open_script_section(API::SectionScript2D);
    // Percent signs come through unchanged: 6 characters and the two-byte line end make the 8
    // bytes expected below.
    write_script_line("%s%n%d");
    write_script_line(std::string(2000, 'a'));
    // Exactly the longest text that fits, 992 + 2 = 994, while the 2000 characters before it are
    // cut to the same length. A null pointer then writes a bare line end of 2 bytes.
    write_script_line(std::string(992, 'b'));
    write_script_line(nullptr);
    HostApi::CloseSection();
    // 994 bytes at most with the end of line, which is never lost.
    EXPECT_EQ(capture_state().write_lengths, (std::vector<Int32>{8, 994, 994, 2}));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"%s%n%d", std::string(992, 'a'), std::string(992, 'b'), ""}));
}

} // namespace
