// The placement end to end: hostsim runs the Import command on a small package in its import
// folder, a script confirms the two dialogs, and `show` gives what the import left in the project.
#include "Hostsim.hpp"
#include "ModelHelpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

// One package "Oslo" in the import folder: terrain, houses, roads, the drawing and the rest.
void MakePackage(const fs::path& home) {
    const fs::path root = home / "Documents" / "Tibrova" / "Oslo" / "3D-modell";
    PlacementTest::WritePackageFolder(root);
}

// The search may hit anywhere in the text, and an unescaped dot stands for any one character but a
// line break. So ".*" keeps a match on one line of the output, and a pattern spans lines only
// where it holds "\n" itself.
bool Matches(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

TEST(PlacementE2e, AnImportOfASmallPackageThroughHostsim) {
    TestSupport::TempDir home;
    MakePackage(home.Path());
    TestSupport::WriteFile(home / "script.txt",
                           "dialog 32501\nclick 14 1 1\nclick 1\ndialog 32508\nclick 1\n");
    const fs::path pictures = home.Path() / "plan";
    fs::create_directories(pictures);
    const auto r = TestSupport::RunHostsim(home, {"--script", home / "script.txt", "--set",
                                                  "plan.picture=" + pictures.string(), TestSupport::AddOn(27),
                                                  "run", "32502"});
    // An ASSERT, since everything below reads what this run left behind and would only add noise
    // if it had failed.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
    EXPECT_TRUE(r.LogHas("host: memory clean")) << r.log;
    EXPECT_TRUE(r.LogHas("dialog: script errors 0")) << r.log;
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;

    // A second run on the same home folder, with no script: whatever it prints must have been
    // stored by the first run.
    const auto show = TestSupport::RunHostsim(home, {TestSupport::AddOn(27), "show"});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::string& out = show.out;
    // The three literals join into one pattern, so the commands must stand on consecutive lines in
    // this order.
    EXPECT_TRUE(Matches(out, "undoable command 0 \"Placing TIBROVA Geocoordinate\" result 0\n"
                             "undoable command 1 \"Placing TIBROVA elements\" result 0\n"
                             "undoable command 2 \"Placing TIBROVA mesh elements\" result 0\n"))
        << out;
    for (const char* part : {"Oslo_Terreng", "Oslo_Bygning", "Oslo_Veg", "Tibrova_XYZ"})
        EXPECT_TRUE(Matches(out, std::string("part [0-9]+ \"") + part + "\" type 4 .* finished"))
            << part << "\n"
            << out;
    EXPECT_TRUE(Matches(out,
                        "part [0-9]+ \"Tibrova_Ortofoto_Oslo.jpg\" type 11 .* registered file \".*/TIBROVA "
                        "Library/Tibrova_Ortofoto_Oslo.jpg\""))
        << out;
    // The "\n" and two blanks tie the parameters to the line right after the object, not to those
    // of another object.
    EXPECT_TRUE(
        Matches(out, "object [0-9]+ in \"Placing TIBROVA Geocoordinate\": part \"Tibrova_Geocoordinate\" .* "
                     "at \\(0.000000, 0.000000\\) level 10.000000 .*own pens 0 own materials 0\n"
                     "  parameters 4: bGeodeticData=1 "))
        << out;
    EXPECT_TRUE(
        Matches(out, "object [0-9]+ in \"Placing TIBROVA elements\": part \"Oslo_Bygning\" .* level 0.000000 "
                     "angle 0.000000 own pens 1 own materials 1"))
        << out;
    EXPECT_TRUE(Matches(out, "part \"Oslo_Veg\" .* level 0.100000 ")) << out;
    // The loop above found the terrain as a part; here no object line may place that part.
    EXPECT_FALSE(Matches(out, "object .* part \"Oslo_Terreng\"")) << out;
    std::smatch material;
    // The match keeps iterators into the searched string, so this copy has to stay alive and
    // unchanged until material[1] is read below.
    const std::string text = out;
    ASSERT_TRUE(std::regex_search(
        text, material,
        std::regex("material ([0-9]+) \"Tibrova_Ortophoto\": percents \\[70,70,0,0,0,0,0\\] "
                   ".* cut fill 2 pen 5 texture \"Tibrova_Ortophoto\" status 0x1000 size "
                   "1.250000 x 2.500000 rotation 0.000000 file \".*/Tibrova_Ortofoto_Oslo.jpg\"")))
        << out;
    // The material number comes from the match above instead of being fixed. The blank after it
    // matters: without it, number 1 would also match 12.
    EXPECT_TRUE(Matches(out, "mesh [0-9]+ in \"Placing TIBROVA mesh elements\".*\n  pens .* material " +
                                 material[1].str() + " "))
        << out;
    // The picture comes from the first run, which was given this folder as plan.picture.
    EXPECT_TRUE(Matches(TestSupport::ReadFile((pictures / "plan.svg").string()), ">Oslo_Bygning</text>"));
}

} // namespace
