#include "shell/FileChoosers.hpp"
#include "FTM/FileTypeManager.hpp"
#include "SettingsFixture.hpp"

#include <gtest/gtest.h>

using SettingsTest::FakeDialogs;

namespace {

TEST(FileChoosers, CancellingEitherChooserLeavesTheLocationEmpty) {
    FakeDialogs dialogs;
    dialogs.answer.chosen = false;
    IO::Location chosen(GS::UniString("/before"));
    ChooseFolderDialog(chosen);
    EXPECT_TRUE(chosen.IsEmpty());
    chosen = IO::Location(GS::UniString("/before"));
    ChooseZipDialog(chosen);
    EXPECT_TRUE(chosen.IsEmpty());
}

TEST(FileChoosers, TheFolderChooserGivesTheFolder) {
    FakeDialogs dialogs;
    dialogs.answer = {true, "/maps/import", {}};
    IO::Location chosen;
    ChooseFolderDialog(chosen);
    EXPECT_EQ(chosen.ToDisplayText().ToUtf8(), "/maps/import");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].type, 2);
    EXPECT_TRUE(dialogs.requests[0].filters.empty());
}

TEST(FileChoosers, AFolderChooserThatReturnsAFileGivesThatFilesFolder) {
    FakeDialogs dialogs;
    dialogs.answer = {true, "", {"/maps/import/readme.txt"}};
    IO::Location chosen;
    ChooseFolderDialog(chosen);
    EXPECT_EQ(chosen.ToDisplayText().ToUtf8(), "/maps/import");
}

TEST(FileChoosers, TheZipChooserFiltersZipFilesOfItsOwnType) {
    FakeDialogs dialogs;
    dialogs.answer = {true, "", {"/downloads/Area 51.zip"}};
    for (int round = 0; round < 2; ++round) {
        IO::Location chosen;
        ChooseZipDialog(chosen);
        EXPECT_EQ(chosen.ToDisplayText().ToUtf8(), "/downloads/Area 51.zip");
    }
    ASSERT_EQ(dialogs.requests.size(), 2u);
    for (const auto& r : dialogs.requests) {
        EXPECT_EQ(r.type, 0);
        ASSERT_EQ(r.filters.size(), 1u);
        EXPECT_EQ(r.filters[0].extension, "zip");
        EXPECT_EQ(r.filters[0].manager, "tibrova_file_manager");
        EXPECT_EQ(r.filters[0].extensionOption, 1);
        EXPECT_EQ(r.filters[0].text, "*.zip");
    }
    // The second chooser found the type that the first one added.
    FTM::FileTypeManager other("other");
    EXPECT_NE(other.SearchForType(FTM::FileType(nullptr, "ZIP", 0, 0, 0), FTM::RootGroup), FTM::UnknownType);
}

TEST(FileChoosers, WithoutADialogManagerNothingIsChosen) {
    IO::Location chosen(GS::UniString("/before"));
    ChooseFolderDialog(chosen);
    EXPECT_TRUE(chosen.IsEmpty());
}

} // namespace
