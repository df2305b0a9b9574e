// The callbacks of the Import Map, Project Import Settings, Delete Imported Projects and Delete
// Error dialogs, with a dialog manager that keeps the list box.
#include "FakeListDialogs.hpp"
#include "ImportFixture.hpp"
#include "import/ImportDialogs.hpp"

#include <gtest/gtest.h>

using ImportTest::FakeListDialogs;
using ImportTest::ImportFolder;

namespace {

// Two projects that differ in what they hold: "A" has only the drawing, "b" has terrain and roads.
// With roads off by default the rows show ticked, empty and unavailable marks side by side. The
// callback gets pointers into this fixture, so `result` and `row` show what it stored; -1 in
// `result` means that no outcome was set.
class ImportMap : public ::testing::Test {
protected:
    ImportMap() {
        f.config->ini_import[2] = false; // roads not ticked by default
        f.Make({"A/3D-modell/Basiskart/Alle data.dxf", "b/3D-modell/3ds/Terreng.3ds",
                "b/3D-modell/3ds/Veg.3ds"});
        f.scan->scan();
        data.scan = f.scan.get();
        data.dialog_id = &dialogId;
        data.result = &result;
        data.selected_row = &row;
    }
    Int16 Send(Int16 message, Int16 item = 0, DGMessageData msgData = 0) {
        return ImportMapDialogCallback(message, dialogId, item, reinterpret_cast<DGUserData>(&data), msgData);
    }
    // Sends a click as the list does, with the row and field in a structure that need only live
    // until the callback returns.
    Int16 ClickList(Int16 clickedRow, Int16 field) {
        DGListMsgData click{clickedRow, field};
        return Send(DG_MSG_CLICK, 14, reinterpret_cast<DGMessageData>(&click));
    }

    ImportFolder f;
    FakeListDialogs dialogs;
    Int16 dialogId = 32501;
    Int32 result = -1;
    Int16 row = 0;
    ImportDialogData data;
};

TEST_F(ImportMap, OpeningSetsTheTabFieldsAndOneRowPerProject) {
    // A mark left from before must be cleared by the opening, which is checked at the end of this
    // test.
    f.scan->project_at(2)->import_mark = 1;
    EXPECT_EQ(Send(DG_MSG_INIT), 0);
    EXPECT_EQ(dialogs.fieldCount, 10);
    const std::pair<Int16, Int16> places[] = {{1, 209},   {210, 230}, {250, 270}, {290, 310}, {330, 350},
                                              {370, 390}, {410, 430}, {450, 470}, {490, 510}, {595, 615}};
    // Fields count from 1 and the table from 0. Only the name, field 1, has justification 0; the
    // nine mark columns have 256.
    for (Int16 field = 1; field <= 10; ++field) {
        const auto& d = dialogs.fields.at(field);
        EXPECT_EQ(d.begin, places[field - 1].first);
        EXPECT_EQ(d.end, places[field - 1].second);
        EXPECT_EQ(d.justification, field == 1 ? 0 : 256);
        EXPECT_EQ(d.truncation, 4096);
        EXPECT_FALSE(d.separator);
        EXPECT_TRUE(d.status);
    }
    ASSERT_EQ(dialogs.rows.size(), 2u);
    EXPECT_EQ(dialogs.rows[0].texts.at(1), "A");
    EXPECT_EQ(dialogs.rows[1].texts.at(1), "b");
    // One letter for each of fields 2 to 10: seven categories, the drawing, the removal mark. T is
    // ticked, E is available but empty, U is not available. Field n is thus letter n - 1, and the
    // E at letter 3 of row 2 is roads.
    EXPECT_EQ(dialogs.Marks(1), "UUUUUUUTE");
    EXPECT_EQ(dialogs.Marks(2), "TUEUUUUUE");
    // Item 1, OK, waits for a selected row, and item 16, Delete, for a removal mark; on opening
    // there is neither.
    EXPECT_FALSE(dialogs.enabled.at(1));
    EXPECT_FALSE(dialogs.enabled.at(16));
    EXPECT_EQ(f.scan->project_at(2)->import_mark, 0);
    EXPECT_TRUE(dialogs.problems.empty());
}

TEST_F(ImportMap, ListClicksSelectRowsAndToggleOnlyAvailableMarks) {
    Send(DG_MSG_INIT);
    struct Step {
        Int16 row, field;
        Int16 selected; // the selected row afterwards, 0 for none
        const char* marks1;
        const char* marks2;
        bool okEnabled, deleteEnabled;
    };
    // The steps build on each other: each starts from the marks and the selection that the step
    // before left. After both rows are marked for removal, unmarking row 1 keeps Delete enabled
    // because row 2 is still marked; only the next step turns it off.
    const Step steps[] = {
        {0, 1, 0, "UUUUUUUTE", "TUEUUUUUE", false, false},  // above the rows
        {3, 2, 0, "UUUUUUUTE", "TUEUUUUUE", false, false},  // below the rows
        {1, 0, 0, "UUUUUUUTE", "TUEUUUUUE", false, false},  // beside the fields
        {1, 11, 0, "UUUUUUUTE", "TUEUUUUUE", false, false}, // beside the fields
        {2, 4, 2, "UUUUUUUTE", "TUTUUUUUE", true, false},   // roads ticked
        {2, 3, 2, "UUUUUUUTE", "TUTUUUUUE", true, false},   // houses are not available
        {1, 10, 1, "UUUUUUUTT", "TUTUUUUUE", true, true},   // remove mark: selects the row too
        {2, 10, 2, "UUUUUUUTT", "TUTUUUUUT", true, true},
        {1, 10, 1, "UUUUUUUTE", "TUTUUUUUT", true, true},
        {2, 10, 2, "UUUUUUUTE", "TUTUUUUUE", true, false},
        {1, 9, 1, "UUUUUUUEE", "TUTUUUUUE", true, false}, // the drawing unticked
        {2, 2, 2, "UUUUUUUEE", "EUTUUUUUE", true, false}, // the terrain unticked
        {1, 1, 1, "UUUUUUUEE", "EUTUUUUUE", true, false}, // the name only selects
        {-1, 1, 1, "UUUUUUUEE", "EUTUUUUUE", true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "click row " << s.row << " field " << s.field);
        EXPECT_EQ(ClickList(s.row, s.field), 0);
        EXPECT_EQ(row, s.selected);
        // The set must hold exactly one row, so selecting a row also has to release the one
        // selected before.
        if (s.selected > 0)
            EXPECT_EQ(dialogs.selected, std::set<Int16>{s.selected});
        else
            EXPECT_TRUE(dialogs.selected.empty());
        EXPECT_EQ(dialogs.Marks(1), s.marks1);
        EXPECT_EQ(dialogs.Marks(2), s.marks2);
        EXPECT_EQ(dialogs.enabled.at(1), s.okEnabled);
        EXPECT_EQ(dialogs.enabled.at(16), s.deleteEnabled);
    }
    // The marks follow the icons.
    EXPECT_EQ(ImportFolder::Selected(*f.scan->project_at(1)), "00000000");
    // The eight digits are the categories and the drawing without the removal mark. Terrain was
    // unticked on the way, so only roads, the third digit, is left.
    EXPECT_EQ(ImportFolder::Selected(*f.scan->project_at(2)), "00100000");
    EXPECT_EQ(Send(DG_MSG_CLICK, 14, 0), 0); // a click without its data changes nothing
    EXPECT_EQ(row, 1);
    EXPECT_TRUE(dialogs.problems.empty());
}

TEST_F(ImportMap, ButtonsSetTheOutcomeAndTheMarks) {
    struct Case {
        Int16 item;
        Int32 outcome;
        Int16 answer;
        bool removeKept;
        bool importMarked;
    };
    // An answer of 1 closes the dialog. OK drops the removal marks and marks the selected project
    // for import, Cancel drops both kinds, and items 15 and 16 keep the removal marks. Items 17
    // and 3 are not buttons of this kind: the answer is 0 and the outcome stays -1.
    const Case cases[] = {
        {1, 1, 1, false, true},  {2, 0, 1, false, false},  {15, 2, 1, true, false},
        {16, 3, 1, true, false}, {17, -1, 0, true, false}, {3, -1, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The new scan, the emptied rows and the reset outcome keep one case from passing on the
        // marks of the one before.
        f.scan->scan();
        dialogs.rows.clear();
        result = -1;
        row = 0;
        Send(DG_MSG_INIT);
        // The removal mark goes on project 1 and the selection then moves to project 2, so a
        // button that mixed up the two would be seen.
        ClickList(1, 10);
        ClickList(2, 1);
        EXPECT_EQ(Send(DG_MSG_CLICK, c.item), c.answer);
        EXPECT_EQ(result, c.outcome);
        EXPECT_EQ(f.scan->project_at(1)->remove_mark, c.removeKept ? 1 : 0);
        EXPECT_EQ(f.scan->project_at(2)->import_mark, c.importMarked ? 1 : 0);
        EXPECT_EQ(f.scan->project_at(1)->import_mark, 0);
    }
}

TEST_F(ImportMap, AnEmptyListLeavesOnlyCancelAndImport) {
    f.scan->clear();
    EXPECT_EQ(Send(DG_MSG_INIT), 0);
    EXPECT_TRUE(dialogs.rows.empty());
    EXPECT_FALSE(dialogs.enabled.at(1));
    EXPECT_FALSE(dialogs.enabled.at(16));
    // Row 1 is already below the rows of an empty list, so the click is ignored.
    EXPECT_EQ(ClickList(1, 1), 0);
    EXPECT_EQ(row, 0);
    // OK is disabled, but a message sent directly is still answered as OK. The outcome alone
    // therefore does not tell that a project was chosen; the row does.
    EXPECT_EQ(Send(DG_MSG_CLICK, 1), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(row, 0); // the command ends as for Cancel
}

TEST_F(ImportMap, AnExceptionInsideTheCallbackStopsThereAndKeepsTheMarks) {
    Send(DG_MSG_INIT);
    // The fake now throws when an icon is set. The callback has to catch that itself and answer 0,
    // and the mark may change only once its icon has, or list and data would disagree.
    dialogs.throwOn = "icon";
    EXPECT_EQ(ClickList(1, 10), 0);
    EXPECT_EQ(f.scan->project_at(1)->remove_mark, 0);
    EXPECT_EQ(ClickList(2, 4), 0);
    EXPECT_EQ(f.scan->project_at(2)->selected[2], 0);
    dialogs.rows.clear();
    EXPECT_EQ(Send(DG_MSG_INIT), 0);
    // With the fault gone the same click ticks roads, so the earlier failures, one of them during
    // opening, have left the callback usable.
    dialogs.throwOn.clear();
    EXPECT_EQ(ClickList(2, 4), 0);
    EXPECT_EQ(f.scan->project_at(2)->selected[2], 1);
}

class ProjectSettings : public ::testing::Test {
protected:
    ProjectSettings() {
        f.Make({"Oslo/3D-modell/3ds/Terreng.3ds"});
        f.scan->scan();
        // The mark has to be set before the filter runs, since the filter keeps what the user
        // selected.
        f.scan->project_at(1)->import_mark = 1;
        f.scan->filter_user_selection();
        for (int c = 0; c < kImportCategoryCount; ++c) {
            f.config->ini_pen[c] = static_cast<Int16>(10 + c);
            f.config->ini_surface[c] = static_cast<Int16>(20 + c);
            f.config->ini_layer[c] = static_cast<Int16>(30 + c);
        }
        f.config->customs_2d_pen = 40;
        f.config->customs_2d_layer = 41;
        // The project's own settings start from the general ones and then get other pens and
        // layers, so a value tells where it came from: terrain's pen is 10 in the general settings
        // and 100 in the project's.
        minor->merge(*f.config, true);
        for (int c = 0; c < kImportCategoryCount; ++c) {
            minor->ini_import[c] = c < 2; // terrain and houses included
            minor->ini_pen[c] = static_cast<Int16>(100 + c);
            minor->ini_layer[c] = static_cast<Int16>(130 + c);
        }
        minor->include_customs_2d = false;
        minor->customs_2d_pen = 140;
        minor->customs_2d_layer = 141;
        data.scan = f.scan.get();
        data.dialog_id = &dialogId;
        data.result = &result;
        data.config = minor.get();
    }
    Int16 Send(Int16 message, Int16 item = 0) {
        return ProjectImportSettingsDialogCallback(message, dialogId, item,
                                                   reinterpret_cast<DGUserData>(&data), 0);
    }

    ImportFolder f;
    FakeListDialogs dialogs;
    HostHeapObject<terrain_import_ini> minor;
    Int16 dialogId = 32508;
    Int32 result = -1;
    ImportDialogData data;
};

TEST_F(ProjectSettings, OpeningShowsTheProjectAndLocksWhatIsNotIncluded) {
    // The number of an item is a base plus the category: pens start at 32 and again at 60, which
    // shows the same pen a second time, and layers start at 95.
    EXPECT_EQ(Send(DG_MSG_INIT), 0);
    EXPECT_EQ(dialogs.texts.at(3), "Oslo");
    EXPECT_EQ(dialogs.values.at(32), 100);
    EXPECT_EQ(dialogs.values.at(60), 100);
    EXPECT_EQ(dialogs.values.at(95), 130);
    EXPECT_EQ(dialogs.values.at(110), 141);
    for (int c = 0; c < kImportCategoryCount; ++c) {
        SCOPED_TRACE(c);
        // The include boxes, 25 and up, are locked for the included categories too: the dialog
        // shows the choice but does not change it.
        EXPECT_FALSE(dialogs.enabled.at(static_cast<Int16>(25 + c)));
        for (int base : {11, 18, 32, 39, 46, 53, 60, 67, 74, 81, 88, 95}) {
            // An item that was never enabled or disabled is missing from the map and counts as
            // enabled. With base 32, items 32 and 33 must stay usable, and 34 to 38 must be
            // locked.
            const auto it = dialogs.enabled.find(static_cast<Int16>(base + c));
            const bool disabled = it != dialogs.enabled.end() && !it->second;
            EXPECT_EQ(disabled, c >= 2) << base + c;
        }
    }
    for (int item : {105, 106, 107, 108, 109, 110})
        EXPECT_FALSE(dialogs.enabled.at(static_cast<Int16>(item))) << item;
    // The drawing's layer is hidden as well as locked, although its value 141 is still set.
    EXPECT_FALSE(dialogs.visible.at(110));
}

TEST_F(ProjectSettings, ResetRestoresOnlyTheIncludedRowsAndClosingReadsBackButTheIncludeFlags) {
    Send(DG_MSG_INIT);
    // Writing into the map is what the user types; the change message then has to carry 77 from
    // item 32 to its second display, item 60.
    dialogs.values[32] = 77;
    EXPECT_EQ(Send(DG_MSG_CHANGE, 32), 0);
    EXPECT_EQ(dialogs.values.at(60), 77);
    // Item 4 is Reset. It copies back the general settings, 10 + c for the pens, but only for
    // included rows, so roads keep 100 + 2.
    EXPECT_EQ(Send(DG_MSG_CLICK, 4), 0);
    EXPECT_EQ(dialogs.values.at(32), 10);   // terrain from the settings
    EXPECT_EQ(dialogs.values.at(33), 11);   // houses from the settings
    EXPECT_EQ(dialogs.values.at(34), 102);  // roads are not included: kept
    EXPECT_EQ(dialogs.values.at(110), 141); // the drawing is not included: kept
    EXPECT_FALSE(dialogs.visible.at(110));
    // Values are put even into locked items, and the include boxes are turned round. Closing reads
    // the pens and layers back whether or not a row is included, and ignores the boxes.
    dialogs.values[34] = 55;
    dialogs.values[110] = 66;
    dialogs.values[25] = 0;
    dialogs.values[27] = 1;
    EXPECT_EQ(Send(DG_MSG_CLOSE), 0);
    // 10 and not 77, because Reset came after the typing.
    EXPECT_EQ(minor->ini_pen[0], 10);
    EXPECT_EQ(minor->ini_pen[2], 55);
    EXPECT_EQ(minor->customs_2d_layer, 66);
    EXPECT_TRUE(minor->ini_import[0]);
    EXPECT_FALSE(minor->ini_import[2]);
}

TEST_F(ProjectSettings, ClicksAndQuestions) {
    EXPECT_EQ(Send(DG_MSG_CLICK, 1), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Send(DG_MSG_CLICK, 2), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Send(DG_MSG_CLICK, 3), 0);
    // Items 31 and 60 lie directly outside 32 and 59, so a range that is off by one at either end
    // gives a wrong answer here.
    const std::pair<Int16, Int16> answers[] = {{32, 0}, {45, 0},  {59, 0},  {108, 0}, {31, 1},
                                               {60, 1}, {103, 1}, {110, 1}, {1, 1}};
    for (const auto& [item, answer] : answers)
        EXPECT_EQ(Send(DG_MSG_QUERY, item), answer) << item;
    // Item 1 closes the dialog only on a click; with another message the answer is 0.
    EXPECT_EQ(Send(7, 1), 0);
}

TEST(DeleteDialogs, ConfirmationAndErrorCount) {
    FakeListDialogs dialogs;
    HostHeapObject<import_folder_scan> scan;
    Int16 dialogId = 32505;
    Int32 result = -1;
    ImportDialogData data;
    data.scan = scan.get();
    data.dialog_id = &dialogId;
    data.result = &result;
    const auto user = reinterpret_cast<DGUserData>(&data);
    EXPECT_EQ(DeleteConfirmDialogCallback(DG_MSG_INIT, dialogId, 0, user, 0), 0);
    EXPECT_EQ(DeleteConfirmDialogCallback(DG_MSG_CLICK, dialogId, 1, user, 0), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(DeleteConfirmDialogCallback(DG_MSG_CLICK, dialogId, 2, user, 0), 1);
    EXPECT_EQ(result, 0);
    // Item 3 neither closes the dialog nor changes the outcome stored by the click before.
    EXPECT_EQ(DeleteConfirmDialogCallback(DG_MSG_CLICK, dialogId, 3, user, 0), 0);
    EXPECT_EQ(result, 0);

    dialogId = 32506;
    // Here `result` is an input: the error dialog shows it as the number of projects that could
    // not be deleted.
    result = 2;
    EXPECT_EQ(DeleteErrorDialogCallback(DG_MSG_INIT, dialogId, 0, user, 0), 0);
    EXPECT_EQ(dialogs.texts.at(3), "2");
    // Unlike the confirmation, the error dialog does not close on item 2, only on item 1.
    EXPECT_EQ(DeleteErrorDialogCallback(DG_MSG_CLICK, dialogId, 2, user, 0), 0);
    EXPECT_EQ(DeleteErrorDialogCallback(DG_MSG_CLICK, dialogId, 1, user, 0), 1);
    dialogs.throwOn = "text";
    EXPECT_EQ(DeleteErrorDialogCallback(DG_MSG_INIT, dialogId, 0, user, 0), 0);
    // Without user data nothing is touched.
    EXPECT_EQ(DeleteConfirmDialogCallback(DG_MSG_CLICK, dialogId, 1, 0, 0), 0);
    // Item 0 and no user data: the callback has to test the pointer before it reads the dialog's
    // number or the scan through it.
    EXPECT_EQ(ImportMapDialogCallback(DG_MSG_INIT, dialogId, 0, 0, 0), 0);
}

} // namespace
