// The Help actions hand links and the user guide to the system's default handler; a
// recording stand-in for xdg-open, first on PATH, shows what was handed over.
#include "OpenRecorder.hpp"
#include "SettingsFixture.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/LinkCommands.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using SettingsTest::World;

namespace {

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PATH");
        oldPath = old == nullptr ? "" : old;
        setenv("PATH", (recorder.Bin() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
    std::string Opened() const { return recorder.Opened(); }

    World w;
    TestSupport::OpenRecorder recorder{w.dir};
    std::string oldPath;
    HostHeapObject<url_ini> links;
};

struct GuideCase {
    const char* name;
    bool opened;
};

class UserGuideNames : public Links, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(UserGuideNames, OnlyAPlainNameIsOpened) {
    std::snprintf(links->help_userguide_file_name, sizeof links->help_userguide_file_name, "%s",
                  GetParam().name);
    MenuHelpOpen_UserGuide(*links);
    EXPECT_EQ(Opened(), GetParam().opened ? w.addon + "/" + GetParam().name + "\n" : "");
    EXPECT_TRUE(w.host.Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, UserGuideNames,
                         ::testing::Values(GuideCase{"Guide.pdf", true},
                                           GuideCase{"Brukerveiledning ø.pdf", true}, GuideCase{"", false},
                                           GuideCase{".", false}, GuideCase{"..", false},
                                           GuideCase{"../secret.pdf", false}, GuideCase{"a/b.pdf", false},
                                           GuideCase{"a\\b.pdf", false}),
                         TestSupport::NameBy<&GuideCase::name>());

TEST_F(Links, TheWebLinksAreHandedOverAsTheyAre) {
    std::snprintf(links->help_youtube_videos, sizeof links->help_youtube_videos,
                  "https://example.com/v?a=1&b=$x");
    std::snprintf(links->help_terrain_data_web_url, sizeof links->help_terrain_data_web_url,
                  "https://example.com/data");
    MenuHelpOpen_TutorialVideos(*links);
    EXPECT_EQ(Opened(), "https://example.com/v?a=1&b=$x\n");
    MenuHelpOpen_TerrainDataWeb(*links);
    EXPECT_EQ(Opened(), "https://example.com/v?a=1&b=$x\nhttps://example.com/data\n");
}

TEST_F(Links, AnEmptyLinkIsNotHandedToTheSystem) {
    MenuHelpOpen_TutorialVideos(*links);
    MenuHelpOpen_TerrainDataWeb(*links);
    EXPECT_EQ(Opened(), "");
    EXPECT_TRUE(w.host.Reports().empty());
}

TEST_F(Links, AFailedOwnLocationIsReportedAndNothingOpens) {
    std::snprintf(links->help_userguide_file_name, sizeof links->help_userguide_file_name, "Guide.pdf");
    w.host.FailCall("OwnLocation=0x81060385");
    MenuHelpOpen_UserGuide(*links);
    EXPECT_EQ(Opened(), "");
    ASSERT_EQ(w.host.Reports().size(), 1u);
    EXPECT_EQ(w.host.Reports()[0],
              "MenuHelpOpen_UserGuide# query IO::FileSystem::ApplicationFilePath "
              "*-2130312315:APIERR_NOTINIT:The command needs initialization by an other API call.*");
    EXPECT_EQ(w.host.ReportFormats()[0], "%s");
}

TEST_F(Links, AFailedAppendIsReportedAndNothingOpens) {
    std::snprintf(links->help_userguide_file_name, sizeof links->help_userguide_file_name, "Guide.pdf");
    PlatformControl::FaultRule rule;
    rule.op = "Location::AppendToLocal";
    rule.code = 0x81010000;
    PlatformControl::AddFault(rule);
    MenuHelpOpen_UserGuide(*links);
    EXPECT_EQ(Opened(), "");
    ASSERT_EQ(w.host.Reports().size(), 1u);
    EXPECT_EQ(w.host.Reports()[0], "MenuHelpOpen_UserGuide# IO::FileSystem::ApplicationFolder + path3 "
                                   "*-2130640896:LocationErrors:Unknown LocationErrors*");
}

TEST_F(Links, HelpAnswersOnlyClicksAndOnlyOkCloses) {
    std::snprintf(links->help_youtube_videos, sizeof links->help_youtube_videos, "https://example.com/v");
    const auto data = reinterpret_cast<DGUserData>(links.get());
    for (Int16 item : {Int16(3), Int16(5), Int16(7), Int16(2), Int16(9)})
        EXPECT_EQ(HelpDialogCallback(DG_MSG_CLICK, 32503, item, data, 0), 0) << item;
    EXPECT_EQ(HelpDialogCallback(DG_MSG_CLICK, 32523, 1, data, 0), 1);
    EXPECT_EQ(HelpDialogCallback(DG_MSG_INIT, 32503, 1, data, 0), 0);
    EXPECT_EQ(HelpDialogCallback(DG_MSG_CLOSE, 32503, 5, data, 0), 0);
    EXPECT_EQ(Opened(), "https://example.com/v\n");
    EXPECT_EQ(CloseOnOkDialogCallback(DG_MSG_CLICK, 32504, 1, 0, 0), 1);
    EXPECT_EQ(CloseOnOkDialogCallback(DG_MSG_CLICK, 32504, 2, 0, 0), 0);
    EXPECT_EQ(CloseOnOkDialogCallback(DG_MSG_INIT, 32504, 1, 0, 0), 0);
}

} // namespace
