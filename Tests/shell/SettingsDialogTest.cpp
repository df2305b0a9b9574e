// The Terrain Import Settings callback and its item map, with a dialog manager that keeps
// the item values.
#include "SettingsFixture.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/TerrainSettings.hpp"
#include "shell/TerrainSettingsItems.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using SettingsTest::FakeDialogs;
using SettingsTest::World;

namespace {

class SettingsDialog : public ::testing::Test {
protected:
    // Each column gets its own tens and each category its own unit, so a value that lands in the
    // wrong item is noticed: fill of category 3 is 23, its fill pen 33.
    SettingsDialog() {
        for (int c = 0; c < kImportCategoryCount; ++c) {
            // Only category 2 is switched on, which puts 1 in item 25 + 2 = 27 and 0 in item 25.
            config->ini_import[c] = c == 2;
            config->ini_pen[c] = static_cast<Int16>(10 + c);
            config->ini_fill[c] = static_cast<Int16>(20 + c);
            config->ini_fillpen[c] = static_cast<Int16>(30 + c);
            config->ini_bckgrnd[c] = static_cast<Int16>(40 + c);
            config->ini_surface[c] = static_cast<Int16>(50 + c);
            config->ini_layer[c] = static_cast<Int16>(60 + c);
        }
        config->include_customs_2d = true;
        config->customs_2d_pen = 70;
        config->customs_2d_layer = -3;
        config->user_import_folder = GS::UniString("/data/maps");
        // The callback gets pointers to the fixture's own members, so a test reads result, lock
        // and the settings directly after a message.
        data = {config.get(), &dialogId, &result, &lock};
    }
    Int16 Send(Int16 message, Int16 item = 0) {
        return TerrainImportSettingsDialogCallback(message, dialogId, item,
                                                   reinterpret_cast<DGUserData>(&data), 0);
    }

    // Members are built in this order and destroyed in reverse, so the world exists before the
    // dialogs and the settings and outlives both.
    World w;
    FakeDialogs dialogs;
    HostHeapObject<terrain_import_ini> config;
    Int16 dialogId = 32502;
    // Starts at a value that neither OK (1) nor Cancel (0) stores, so a missing write would show.
    UInt8 result = 7;
    UInt8 lock = 0;
    SettingsDialogData data;
};

TEST_F(SettingsDialog, OpeningFillsEveryItemAndPreparesEachPopupBeforeSettingIt) {
    EXPECT_EQ(Send(DG_MSG_INIT), 0);
    EXPECT_EQ(dialogs.values[27], 1);
    EXPECT_EQ(dialogs.values[25], 0);
    EXPECT_EQ(dialogs.values[107], 1);
    for (int c = 0; c < kImportCategoryCount; ++c) {
        // Turns the first item of a column into the item of category c. Pen, fill, fill pen and
        // background each sit in two columns, an edit and a pop-up 28 items higher, and both must
        // show the same value; surface and layer have a pop-up only.
        const auto item = [c](int base) { return static_cast<Int16>(base + c); };
        EXPECT_EQ(dialogs.values[item(32)], 10 + c);
        EXPECT_EQ(dialogs.values[item(60)], 10 + c);
        EXPECT_EQ(dialogs.values[item(39)], 20 + c);
        EXPECT_EQ(dialogs.values[item(67)], 20 + c);
        EXPECT_EQ(dialogs.values[item(46)], 30 + c);
        EXPECT_EQ(dialogs.values[item(74)], 30 + c);
        EXPECT_EQ(dialogs.values[item(53)], 40 + c);
        EXPECT_EQ(dialogs.values[item(81)], 40 + c);
        EXPECT_EQ(dialogs.values[item(88)], 50 + c);
        EXPECT_EQ(dialogs.values[item(95)], 60 + c);
    }
    EXPECT_EQ(dialogs.values[108], 70);
    EXPECT_EQ(dialogs.values[109], 70);
    EXPECT_EQ(dialogs.values[110], -3); // i16 members are sign-extended
    EXPECT_EQ(dialogs.texts[103], "/data/maps");
    EXPECT_FALSE(dialogs.enabled[103]);
    EXPECT_EQ(dialogs.images[104], 32731);
    EXPECT_EQ(lock, 1);

    // Each pop-up is prepared with its attribute kind, then set; columns in the order pen,
    // 2D pen, fill type, fill pen, background pen, surface, layer, 2D layer.
    std::vector<std::string> popups;
    // A recorded call reads "popup KIND DIALOG ITEM", so the text after its last space is the
    // item. The call right after it must be the "set" of that item; the space after the number
    // keeps item 10 from matching "set 109 70".
    for (std::size_t i = 0; i < dialogs.calls.size(); ++i)
        if (dialogs.calls[i].rfind("popup ", 0) == 0) {
            popups.push_back(dialogs.calls[i]);
            // Stops the test before calls[i + 1] is read past the end, should a pop-up be prepared
            // last and never set.
            ASSERT_LT(i + 1, dialogs.calls.size());
            const std::string item = dialogs.calls[i].substr(dialogs.calls[i].rfind(' ') + 1);
            EXPECT_EQ(dialogs.calls[i + 1].rfind("set " + item + " ", 0), 0u) << dialogs.calls[i];
        }
    std::vector<std::string> expected;
    // Adds one line per category, so column(0, 60) starts with "popup 0 32502 60" and goes on with
    // 61. The two single 2D items come directly after the pen and the layer column.
    auto column = [&](int kind, int base) {
        for (int c = 0; c < kImportCategoryCount; ++c)
            expected.push_back("popup " + std::to_string(kind) + " 32502 " + std::to_string(base + c));
    };
    column(0, 60);
    expected.push_back("popup 0 32502 109");
    column(2, 67);
    column(0, 74);
    column(1, 81);
    column(17, 88);
    column(18, 95);
    expected.push_back("popup 18 32502 110");
    EXPECT_EQ(popups, expected);
}

struct MirrorCase {
    Int16 changed;
    Int16 partner; // 0: none
};

// SettingsDialog already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Mirroring : public SettingsDialog, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(Mirroring, AUserChangeSetsThePartnerItem) {
    Send(DG_MSG_INIT);
    const auto before = dialogs.values;
    // Written straight into the map, as if the user had changed the item before the host sends its
    // message. The fixture configures no 7, so a 7 in another item can only come from mirroring.
    dialogs.values[GetParam().changed] = 7;
    EXPECT_EQ(Send(DG_MSG_CHANGE, GetParam().changed), 0);
    // Walks over all the items, so a change that spills into a third one fails too. With partner
    // 0, everything except the changed item must keep its value from opening.
    for (const auto& [item, value] : dialogs.values) {
        if (item == GetParam().partner) {
            EXPECT_EQ(value, 7) << item;
        } else if (item != GetParam().changed) {
            EXPECT_EQ(value, before.at(item)) << item;
        }
    }
}

// Column partners are 28 apart, as 32 and 60 or 59 and 87, while the 2D pair is 108 and 109. Edits
// and pop-ups are both tried as the changed side; the cases with 0 are items without a twin.
INSTANTIATE_TEST_SUITE_P(SettingsDialog, Mirroring,
                         ::testing::Values(MirrorCase{48, 76}, MirrorCase{76, 48}, MirrorCase{32, 60},
                                           MirrorCase{59, 87}, MirrorCase{87, 59}, MirrorCase{108, 109},
                                           MirrorCase{109, 108}, MirrorCase{88, 0}, MirrorCase{101, 0},
                                           MirrorCase{110, 0}, MirrorCase{25, 0}),
                         TestSupport::NameBy<&MirrorCase::changed>());

// The values are set without change messages, so an edit and its pop-up may differ, and the result
// shows which of the two closing reads. For the 2D pen, 108 holds 9 and 109 holds 99, and 9 is
// saved.
TEST_F(SettingsDialog, ClosingReadsEditsForPensAndPopupsForSurfacesAndLayers) {
    Send(DG_MSG_INIT);
    dialogs.values[32 + 1] = 101; // pen edit of houses
    dialogs.values[60 + 1] = 201; // its pop-up, not read
    dialogs.values[53 + 4] = 104; // background pen edit of custom objects
    dialogs.values[88 + 3] = 303; // surface pop-up of fences
    dialogs.values[95 + 6] = 306; // layer pop-up of vegetation
    dialogs.values[25] = 1;
    dialogs.values[27] = 0;
    dialogs.values[108] = 9;
    dialogs.values[109] = 99;
    dialogs.values[110] = 12;
    dialogs.values[107] = 0;
    dialogs.texts[103] = "/other"; // typed by the user
    // Text typed into the folder field is announced by this message; a plain OK without it keeps
    // the folder that the settings already hold.
    EXPECT_EQ(Send(DG_MSG_CHANGE, 103), 0);
    EXPECT_EQ(Send(DG_MSG_CLOSE), 0);
    EXPECT_EQ(config->ini_pen[1], 101);
    EXPECT_EQ(config->ini_bckgrnd[4], 104);
    EXPECT_EQ(config->ini_surface[3], 303);
    EXPECT_EQ(config->ini_layer[6], 306);
    EXPECT_TRUE(config->ini_import[0]);
    EXPECT_FALSE(config->ini_import[2]);
    EXPECT_EQ(config->customs_2d_pen, 9);
    EXPECT_EQ(config->customs_2d_layer, 12);
    EXPECT_FALSE(config->include_customs_2d);
    EXPECT_EQ(config->user_import_folder.ToUtf8(), "/other");
}

struct LongFolderCase {
    const char* name;
    std::vector<std::string> steps; // "choose FOLDER", "type TEXT"
    std::string saved;              // the folder the settings hold at the end
};

// The folder field holds 600 characters; a folder may be longer (895 bytes of UTF-8).
TEST_F(SettingsDialog, TheFolderIsNeverCutByTheField) {
    // Held is 700 characters and chosen 650, both over the limit of 600, and they differ in their
    // letter, so a cut or mixed-up folder is recognised.
    const std::string held = "/" + std::string(699, 'h');
    const std::string chosen = "/" + std::string(649, 'c');
    const LongFolderCase cases[] = {
        {"a plain OK", {}, held},
        {"a chosen folder", {"choose " + chosen}, chosen},
        {"a typed folder", {"type /typed"}, "/typed"},
        {"typed, then chosen", {"type /typed", "choose " + chosen}, chosen},
        {"chosen, then typed", {"choose " + chosen, "type /typed"}, "/typed"},
    };
    // Has to be set before DG_MSG_INIT, because the text is cut when the callback writes it into
    // the field.
    dialogs.textLimits[103] = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings object and one dialog, so the folder is put back and the
        // dialog opened again for each.
        config->user_import_folder = GS::UniString::FromUtf8(held);
        Send(DG_MSG_INIT);
        EXPECT_EQ(dialogs.texts[103], held.substr(0, 600));
        for (const auto& step : c.steps) {
            // Cuts a step at its first space: "type /typed" leaves "/typed".
            const std::string what = step.substr(step.find(' ') + 1);
            if (step.rfind("choose ", 0) == 0) {
                dialogs.answer.chosen = true;
                dialogs.answer.folder = what;
                Send(DG_MSG_CLICK, 102);
            } else {
                // Opening locks the field and choosing a folder leaves it locked, so one click
                // unlocks it. A case can hold only one "type" step, since a second click would
                // lock it again.
                Send(DG_MSG_CLICK, 104); // unlock, then type
                dialogs.texts[103] = what;
                Send(DG_MSG_CHANGE, 103);
            }
        }
        Send(DG_MSG_CLICK, 1);
        Send(DG_MSG_CLOSE);
        EXPECT_EQ(config->user_import_folder.ToUtf8(), c.saved);
    }
}

TEST_F(SettingsDialog, ReadingBackWithoutIncludeFlagsLeavesThemAlone) {
    Send(DG_MSG_INIT);
    dialogs.values[25] = 1;
    dialogs.values[107] = 0;
    // The items now contradict the settings, yet with false the category flags and the 2D flag
    // must both keep their old values.
    ReadCategoryItems(*config, dialogId, false);
    EXPECT_FALSE(config->ini_import[0]);
    EXPECT_TRUE(config->include_customs_2d);
}

// Both buttons answer 1, so only the stored result tells them apart; clicks on a check box or the
// folder field answer 0.
TEST_F(SettingsDialog, OkAndCancelCloseWithTheirResults) {
    EXPECT_EQ(Send(DG_MSG_CLICK, 1), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Send(DG_MSG_CLICK, 2), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Send(DG_MSG_CLICK, 25), 0);
    EXPECT_EQ(Send(DG_MSG_CLICK, 103), 0);
}

// Opening sets the lock to 1, so the first click unlocks and the second locks. The lock flag, the
// enabled state and the icon must change together.
TEST_F(SettingsDialog, TheLockIconTogglesTheFolderField) {
    Send(DG_MSG_INIT);
    EXPECT_EQ(Send(DG_MSG_CLICK, 104), 0);
    EXPECT_EQ(lock, 0);
    EXPECT_TRUE(dialogs.enabled[103]);
    EXPECT_EQ(dialogs.images[104], 32732);
    EXPECT_EQ(Send(DG_MSG_CLICK, 104), 0);
    EXPECT_EQ(lock, 1);
    EXPECT_FALSE(dialogs.enabled[103]);
    EXPECT_EQ(dialogs.images[104], 32731);
}

TEST_F(SettingsDialog, TheChosenFolderIsTakenWhileTheFieldStaysLocked) {
    Send(DG_MSG_INIT);
    dialogs.answer.chosen = true;
    dialogs.answer.folder = w.dir / "picked";
    EXPECT_EQ(Send(DG_MSG_CLICK, 102), 0);
    EXPECT_EQ(config->user_import_folder.ToUtf8(), w.dir / "picked");
    EXPECT_EQ(dialogs.texts[103], w.dir / "picked");
    EXPECT_FALSE(dialogs.enabled[103]);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].type, 2);
}

TEST_F(SettingsDialog, ACancelledChooserKeepsTheFolder) {
    Send(DG_MSG_INIT);
    dialogs.answer.chosen = false;
    EXPECT_EQ(Send(DG_MSG_CLICK, 102), 0);
    EXPECT_EQ(config->user_import_folder.ToUtf8(), "/data/maps");
    EXPECT_EQ(dialogs.texts[103], "/data/maps");
}

TEST_F(SettingsDialog, QuestionsAreAnsweredPerItem) {
    for (int item = 1; item <= 110; ++item) {
        // The zero answers go to the four edit columns, 32 to 59, and to the single edits 103 and
        // 108. The loop crosses both borders: 31 and 60 answer 1.
        const bool zero = (item >= 32 && item <= 59) || item == 103 || item == 108;
        EXPECT_EQ(Send(DG_MSG_QUERY, static_cast<Int16>(item)), zero ? 0 : 1) << item;
    }
}

TEST_F(SettingsDialog, OtherMessagesAnswerZero) {
    EXPECT_EQ(Send(2, 1), 0);
    EXPECT_EQ(Send(5, 1), 0);
    // Item 1 is OK and would answer 1 with user data; without it the callback must return before
    // it uses the pointer.
    EXPECT_EQ(TerrainImportSettingsDialogCallback(DG_MSG_CLICK, 32502, 1, 0, 0), 0); // no user data
}

} // namespace
