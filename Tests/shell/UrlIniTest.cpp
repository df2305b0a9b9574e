/*
 * Checks how the link reader fills its members from url.txt beside the add-on, and what it leaves
 * in error_text when the file is missing.
 */
#include "shell/UrlIni.hpp"
#include "SettingsFixture.hpp"
#include "shell/HostHeapObject.hpp"

#include <gtest/gtest.h>

using SettingsTest::World;

namespace {

using Links = HostHeapObject<url_ini>;

// A value starts after leading blanks and ends at the next one, so "User Guide.pdf" comes back as
// "User". The last of two equal keys wins, unknown keys are skipped, and a key that is absent
// leaves its member empty without an error.
TEST(UrlIni, ReadsTheFirstWordOfEachKnownKey) {
    World w;
    TestSupport::WriteFile(w.addon + "/url.txt", "[open_main= https://example.com/shop now]\r\n"
                                                 "[help_userguide_file_name=User Guide.pdf]\r\n"
                                                 "[help_youtube_videos=https://example.com/a]\r\n"
                                                 "[help_youtube_videos=https://example.com/b]\r\n"
                                                 "[other=x]\r\n");
    Links links;
    ASSERT_TRUE(links->init()) << links->error_text;
    EXPECT_STREQ(links->open_main, "https://example.com/shop");
    EXPECT_STREQ(links->help_userguide_file_name, "User");
    EXPECT_STREQ(links->help_youtube_videos, "https://example.com/b");
    EXPECT_STREQ(links->help_terrain_data_web_url, "");
    EXPECT_STREQ(links->support_main, "");
    EXPECT_STREQ(links->error_text, "");
}

TEST(UrlIni, AMissingFileFailsWithTheReadersMessage) {
    World w;
    Links links;
    EXPECT_FALSE(links->init());
    EXPECT_EQ(std::string(links->error_text)
                  .rfind("url_ini::init() / MiniIniConfigRead# IO::File::GetDataLength *", 0),
              0u)
        << links->error_text;
}

TEST(UrlIni, ALongestValueFitsItsMember) {
    World w;
    // With its terminating NUL this needs 1792 bytes in the member; comparing the whole string
    // shows any cut at the end.
    const std::string value(1791, 'a');
    TestSupport::WriteFile(w.addon + "/url.txt", "[support_main=" + value + "]");
    Links links;
    ASSERT_TRUE(links->init());
    EXPECT_EQ(std::string(links->support_main), value);
}

} // namespace
