// The last steps of an import from hostsim: a project with the fixture base map and a local-origin
// file is imported through the Import command; the base map lands in the project and the
// geographic location is written, after the question only when the project already has one, and
// outside the placement's undoable commands. A failing read of the location writes nothing; a
// failing write is tried once and reported nowhere.
#include "Hostsim.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kLocalOrigin[] =
    "\xEF\xBB\xBFGlobal lat: 59.9127\r\nGlobal lon: 10.7461\r\nGlobalt nullpunkt nord: "
    "6643000.25\r\nGlobalt nullpunkt \xC3\xB8st: 597000.5\r\nKoordinatsystem: EUREF89 "
    "UTM32\r\nH\xC3\xB8ydesystem: NN2000\r\nKartprojeksjon: UTM\r\nSone: 32\r\n";

struct Case {
    const char* name;
    const char* latitude; // the project's before the import
    const char* answer;   // the script's lines for the question, empty when none is expected
    bool written;         // the project's location is the package's afterwards
    const char* failCall; // a host call made to fail, empty for none
    int writes;           // calls of the write
};

class ImportEnd : public ::testing::TestWithParam<Case> {};

TEST_P(ImportEnd, BaseMapIsPlacedAndTheLocationWrittenAsTheAnswerSays) {
    const Case& c = GetParam();
    TestSupport::TempDir home;
    const fs::path package = home.Path() / "Documents" / "Tibrova" / "Oslo" / "3D-modell";
    fs::create_directories(package / "Basiskart");
    fs::copy_file(std::string(TIBROVA_SOURCE_DIR) + "/Tests/data/basemap/Alle data.dxf",
                  package / "Basiskart" / "Alle data.dxf");
    TestSupport::WriteFile((package / "Lokalt nullpunkt.txt").string(), kLocalOrigin);
    TestSupport::WriteFile(home / "script.txt",
                           std::string("dialog 32501\nclick 14 1 1\nclick 1\ndialog 32508\n"
                                       "click 1\n") +
                               c.answer);
    std::vector<std::string> args = {"--script", home / "script.txt",
                                     "--set",    std::string("geo.latitude=") + c.latitude,
                                     "--set",    "geo.longitude=0"};
    if (c.failCall[0] != '\0')
        args.insert(args.end(), {"--fail-call", c.failCall});
    args.insert(args.end(), {TestSupport::AddOn(), "run", "32502"});
    const auto run = TestSupport::RunHostsim(home, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.LogHas("dialog: script errors 0")) << run.log;
    EXPECT_TRUE(run.LogHas("host: add-on faults 0")) << run.log;
    EXPECT_TRUE(run.LogHas("host: memory clean")) << run.log;
    EXPECT_TRUE(run.Channel("report").empty()) << run.log;
    const bool asked = c.answer[0] != '\0';
    EXPECT_EQ(run.log.find("open 32510 \"Overwrite Confirmation\"") != std::string::npos, asked) << run.log;
    int reads = 0;
    int writes = 0;
    for (const std::string& line : run.Channel("host")) {
        reads += line.rfind("GGEO ", 0) == 0 || line.rfind("injected failure of GGEO:", 0) == 0 ? 1 : 0;
        writes += line.rfind("SGEO ", 0) == 0 || line.rfind("injected failure of SGEO:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(line.find("SGEO inside the undoable command"), std::string::npos) << line;
    }
    EXPECT_EQ(reads, 1) << run.log;
    EXPECT_EQ(writes, c.writes) << run.log;

    const auto shown = TestSupport::RunHostsim(home, {TestSupport::AddOn(), "show"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("2D elements 10: lines 6 polylines 1 circles 1 arcs 1 texts 1\n"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("(110.000000, 220.000000) to (111.000000, 220.000000)\n"), std::string::npos);
    if (c.written) {
        EXPECT_NE(shown.out.find("geo location: latitude 59.9127 longitude 10.7461\n"), std::string::npos)
            << shown.out;
        for (const char* line : {"  offsetEast -597000.5\n", "  surveyNorth 6643000.25\n", "  zone \"32\"\n",
                                 "  verticalDatum \"NN2000\"\n", "  geodeticDatum \"EUREF89 UTM32\"\n"})
            EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
    } else {
        char before[96];
        std::snprintf(before, sizeof before, "geo location: latitude %.12g longitude 0\n",
                      std::stod(c.latitude));
        EXPECT_NE(shown.out.find(before), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("  zone \"\"\n"), std::string::npos) << shown.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Question, ImportEnd,
    ::testing::Values(Case{"NoLocationYet", "0.000005", "", true, "", 1},
                      Case{"LocationAnsweredYes", "0.00002", "dialog 32510\nclick 1\n", true, "", 1},
                      Case{"LocationAnsweredNo", "0.00002", "dialog 32510\nclick 2\n", false, "", 0},
                      // The read fails: no question, no write, although the project has a location.
                      Case{"ReadFails", "0.00002", "", false, "GGEO=0x81060001", 0},
                      // The write fails: tried once, its result not looked at, nothing reported.
                      Case{"WriteFails", "0.000005", "", false, "SGEO=0x81060001", 1}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
