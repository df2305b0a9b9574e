// The Settings command through hostsim, where the host's dialog manager holds the folder field's
// 600 characters and the host's file library reads the user's copy.
#include "Hostsim.hpp"
#include "SettingsFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using TestSupport::ReadFile;
using TestSupport::RunHostsim;
using TestSupport::TempDir;

namespace {

// The value of one key in a settings file, empty when it is missing.
std::string Value(const std::string& file, const std::string& key) {
    const std::string open = "[" + key + "=";
    const auto at = file.find(open);
    if (at == std::string::npos)
        return "";
    const auto from = at + open.size();
    return file.substr(from, file.find(']', from) - from);
}

TEST(SettingsRun, APlainOkSavesALongDefaultFolderWhole) {
    TempDir dir;
    // A home folder long enough that the default import folder does not fit the field.
    std::string home = dir.Path().string();
    for (char c : {'a', 'b', 'c'})
        home += "/" + std::string(200, c);
    const std::string folder = home + "/Documents/Tibrova";
    ASSERT_GT(folder.size(), 600u);
    TestSupport::WriteFile(dir / "script.txt", "dialog 32502\nclick 1\n");
    const auto r = RunHostsim(
        dir, {"--home", home, "--script", dir / "script.txt", TestSupport::AddOn(), "run", "32503"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.Channel("report").empty()) << r.log;
    EXPECT_EQ(Value(ReadFile(home + "/CommonDocuments/Tibrova/terrainsettings.txt"), "user_import_folder"),
              SettingsTest::Hex(folder));
}

TEST(SettingsRun, AUserCopyThatCannotBeReadIsReportedAndKept) {
    TempDir dir;
    const std::string copy = SettingsTest::SettingsFile({{"pen_terrain", "9"}});
    fs::create_directories(dir / "CommonDocuments/Tibrova");
    TestSupport::WriteFile(dir / "CommonDocuments/Tibrova/terrainsettings.txt", copy);
    TestSupport::WriteFile(dir / "script.txt", "dialog 32502\nclick 1\n");
    const auto r =
        RunHostsim(dir, {"--fault", "File::ReadBin#CommonDocuments/Tibrova/terrainsettings.txt=0x81010102",
                         "--script", dir / "script.txt", TestSupport::AddOn(), "run", "32503"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> reports = {
        "Error point: TIBROVA / MenuTerrainSettingsOpen() / t_config->init() / "
        "terrain_import_ini::init_loader() / "
        "MiniIniConfigRead# IO::File::ReadBin *-2130640638:AccessDenied:Access to file or file data is "
        "denied.*"};
    EXPECT_EQ(r.Channel("report"), reports) << r.log;
    EXPECT_EQ(ReadFile(dir / "CommonDocuments/Tibrova/terrainsettings.txt"), copy);
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
}

} // namespace
