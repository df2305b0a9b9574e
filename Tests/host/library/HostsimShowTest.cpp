// hostsim keeps the library list and the parts in the project file and lists them with `show`.
#include "Hostsim.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using TestSupport::AddOn;
using TestSupport::RunHostsim;
using TestSupport::TempDir;

TEST(HostsimLibraries, ShowListsTheDefaultLibraryAndKnownParts) {
    TempDir home;
    const std::string own = (home.Path() / "ProjectLibrary").string();
    auto r = RunHostsim(home, {AddOn(27), "show"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("library 0 kind 4 \"" + own + "\" reported\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_directory(own));
    const std::string project = TestSupport::ReadFile(home / "project.json");
    EXPECT_NE(project.find("\"libraries\""), std::string::npos);
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;

    // A project that knows a part and a registered picture.
    TestSupport::WriteFile(
        home / "project.json",
        R"({"libraries": {"list": [{"location": ")" + own +
            R"(", "kind": 4}], "reported": 0, "nextIndex": 3, "parts": [{"index": 1, "name": "Oslo_Bygning", "type": 4,
            "file": "x.libpart", "finished": true, "sections": ["CSD3", "DRAP", "CSD2", "CSD1", "CSLV"],
            "parameters": 37}, {"index": 2, "name": "a.jpg", "type": 11, "file": "a.jpg", "registered": true}],
            "history": []}})");
    r = RunHostsim(home, {"--host-version", "26", AddOn(26), "show"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("part 1 \"Oslo_Bygning\" type 4 sections CSD3 DRAP CSD2 CSD1 CSLV parameters 37 finished "
                   "file \"x.libpart\"\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("part 2 \"a.jpg\" type 11 parameters 0 registered file \"a.jpg\"\n"),
              std::string::npos)
        << r.out;
}

} // namespace
