// The dialog manager's list boxes: tab fields, rows with texts and icons, the selection, clicks
// that carry the row and the field, the script's list checks, item help tips and the pictures.
#include "DialogFixture.hpp"
#include "Hostsim.hpp"
#include "RS/Resources.hpp"
#include "dialogs/DialogLayout.hpp"
#include "dialogs/DialogManager.hpp"
#include "dialogs/DialogPicture.hpp"

#include <gtest/gtest.h>

namespace {

using HostSim::DialogManager;

// The tests below rest on these numbers. List 14 is 120 high, which sets how many rows a picture
// can show, and icon 902 is the green one that the picture test looks for. The help of dialog 201
// names item 7, which that dialog lacks, so it must not load.
constexpr char kResources[] = R"(DLG 200 300 200 "Lists"
1 button 10 170 60 20 "OK"
2 text 10 10 100 16 "Name"
3 icon 120 10 20 20 901
14 listbox 10 40 280 120
END
HELP 200
3 "A heading tip"
END
ICON 901 20 20
<rect width="20" height="20" fill="blue"/>
END
ICON 902 20 20
<circle cx="10" cy="10" r="8" fill="green"/>
END
DLG 201 100 60 "Broken help"
1 button 10 10 60 20 "OK"
END
HELP 201
7 "no such item"
END
)";

// Kept outside the fixture because the callback is a plain function and has no object to write to.
std::vector<std::string> g_clicks;

// Fills the list on DG_MSG_INIT and answers clicks on it afterwards. The user data carries the
// resource module, which DG::Icon needs to name an icon. The result is 1 for a click on item 1 and
// 0 for every other message.
Int16 Callback(Int16 message, Int16 dialId, Int16 item, DGUserData userData, DGMessageData msgData) {
    const auto module = static_cast<GSResModule>(userData);
    if (message == DG_MSG_INIT) {
        DGListSetTabFieldCount(dialId, 14, 2);
        DGListSetTabFieldData(dialId, 14, 1, 1, 200, DG_IS_LEFT, DG_IS_NOTRUNC, false, true);
        DGListSetTabFieldData(dialId, 14, 2, 210, 230, DG_IS_CENTER, DG_IS_NOTRUNC, false, true);
        DGListSetTabFieldData(dialId, 14, 3, 240, 260, DG_IS_CENTER, DG_IS_NOTRUNC, false,
                              true); // no field 3
        for (const char* name : {"First", "Second & <third>"}) {
            EXPECT_TRUE(DGListInsertItem(dialId, 14, DG_LIST_BOTTOM));
            // The row number follows from the first letter: "First" gives 1, any other name 2. It
            // fits because rows are appended in that order; a third name would need another rule.
            const auto row = static_cast<Int16>(name[0] == 'F' ? 1 : 2);
            DGListSetTabItemText(dialId, 14, row, 1, GS::UniString(name));
            DGListSetTabItemIcon(dialId, 14, row, 2, DG::Icon(module, 901));
        }
        DGListSetTabItemIcon(dialId, 14, 3, 2, DG::Icon(module, 901)); // no row 3
        DGListSetTabItemText(dialId, 2, 1, 1, GS::UniString("x"));     // not a list
    }
    if (message == DG_MSG_CLICK && item == 14) {
        // The message data is read as list data only after both the message and the item have been
        // checked.
        const auto* click = reinterpret_cast<const DGListMsgData*>(msgData);
        // Noted before the range check, so clicks beside the rows are recorded too.
        g_clicks.push_back(std::to_string(click->row) + "/" + std::to_string(click->field));
        // A click outside rows 1 and 2 leaves selection and icons alone. After "click 14 1 1", the
        // clicks on rows 0 and -1 therefore still leave row 1 selected.
        if (click->row >= 1 && click->row <= 2) {
            DGListDeselectItem(dialId, 14, click->row == 1 ? 2 : 1);
            DGListSelectItem(dialId, 14, click->row);
            DGListSetTabItemIcon(dialId, 14, click->row, 2, DG::Icon(module, 902));
        }
    }
    return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
}

// Twelve rows, more than the list shows; a click selects its row alone.
Int16 ManyRows(Int16 message, Int16 dialId, Int16 item, DGUserData, DGMessageData msgData) {
    if (message == DG_MSG_INIT) {
        DGListSetTabFieldCount(dialId, 14, 1);
        DGListSetTabFieldData(dialId, 14, 1, 1, 200, DG_IS_LEFT, DG_IS_NOTRUNC, false, true);
        for (Int16 row = 1; row <= 12; ++row) {
            DGListInsertItem(dialId, 14, DG_LIST_BOTTOM);
            DGListSetTabItemText(dialId, 14, row, 1, GS::UniString(("Row " + std::to_string(row)).c_str()));
        }
    }
    if (message == DG_MSG_CLICK && item == 14) {
        const auto* click = reinterpret_cast<const DGListMsgData*>(msgData);
        // Clearing all twelve rows saves keeping track of which one was selected before.
        for (Int16 row = 1; row <= 12; ++row)
            DGListDeselectItem(dialId, 14, row);
        DGListSelectItem(dialId, 14, click->row);
    }
    return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
}

class ListBox : public TestSupport::DialogFixture {
protected:
    ListBox() : DialogFixture(kResources) {}
    // The vector outlives each test, so it is emptied here; otherwise clicks of an earlier test in
    // the same process would be compared as well.
    void SetUp() override {
        DialogFixture::SetUp();
        g_clicks.clear();
    }
    void Run(const std::string& text, Int16 dialog = 200, DGDialCallBack callback = &Callback) {
        PlayDialog(text, dialog, callback, true);
    }
};

// The script checks the state while the dialog runs; the log is then searched for the states
// before and after the clicks. Row 2 turns to icon 902 at the first click, row 1 at the second.
TEST_F(ListBox, KeepsFieldsRowsIconsAndTheSelectionAndLogsEveryState) {
    Run("dialog 200\n"
        "expect 14 rows 2\n"
        "expect 14 selected 0\n"
        "expect 14 row 2 field 1 text \"Second & <third>\"\n"
        "expect 14 row 1 field 2 icon 901\n"
        "click 14 2 2\n"
        "expect 14 selected 2\n"
        "expect 14 row 2 field 2 icon 902\n"
        "click 14 1 1\n"
        "click 14 0 5\n"
        "click 14 -1 99999\n"
        "click 1\n");
    EXPECT_TRUE(Logged("script errors 0")) << testing::PrintToString(log);
    // 99999 does not fit an Int16 and arrives as 32767, the largest one, while row -1 passes
    // unchanged.
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"2/2", "1/1", "0/5", "-1/32767"}));
    // The log writes "none" where the script's check says "selected 0".
    EXPECT_TRUE(Logged("200 item 14 listbox fields 2 rows 2 selected none enabled"));
    // The flags are logged as numbers: DG_IS_LEFT as 0 here and DG_IS_CENTER as 256 for field 2.
    EXPECT_TRUE(Logged("200 item 14 field 1 from 1 to 200 justification 0 truncation 4096 status on"));
    EXPECT_TRUE(Logged("200 item 14 field 2 from 210 to 230 justification 256 truncation 4096 status on"));
    EXPECT_TRUE(Logged("200 item 14 row 1: \"First\" 901"));
    EXPECT_TRUE(Logged("200 item 14 row 2: \"Second & <third>\" 902 selected"));
    EXPECT_TRUE(Logged("200 item 14 listbox fields 2 rows 2 selected 1 enabled"));
    // The add-on's calls on what does not exist are logged and change nothing.
    EXPECT_TRUE(Logged("DGListSetTabFieldData: list 14 of dialog 200 has no tab field 3 from 240 to 260"));
    EXPECT_TRUE(Logged("DGListSetTabItemIcon: list 14 of dialog 200 has no row 3"));
    EXPECT_TRUE(Logged("DGListSetTabItemText: item 2 of dialog 200 is not a list box"));
    EXPECT_EQ(faults, 0);
}

TEST_F(ListBox, ScriptChecksOfTheListAndWrongClicksAreScriptErrors) {
    Run("dialog 200\n"
        "expect 14 rows 3\n"
        "expect 14 row 1 field 2 icon 902\n"
        "expect 14 row 5 field 1 text \"x\"\n"
        "expect 14 row 1 field 2 text \"x\"\n"
        "expect 14 selected 1\n"
        "click 14\n"
        "click 1 1 1\n"
        "click 1\n");
    EXPECT_TRUE(Logged("script error: line 2: expected item 14 rows 3, but it has 2 rows"));
    EXPECT_TRUE(Logged("script error: line 3: expected item 14 row 1 field 2 icon 902, but it has icon 901"));
    EXPECT_TRUE(Logged("script error: line 4: expected item 14 row 5 field 1 text x, but it has 2 rows"));
    // Field 2 holds only an icon, so a text check there reports a missing text, not a different
    // one.
    EXPECT_TRUE(
        Logged("script error: line 5: expected item 14 row 1 field 2 text x, but it has no text there"));
    EXPECT_TRUE(Logged("script error: line 6: expected item 14 selected 1, but it has row 0 selected"));
    EXPECT_TRUE(Logged("script error: line 7: a click on list 14 takes its row and field"));
    EXPECT_TRUE(Logged("script error: line 8: item 1 is not a list box"));
    EXPECT_TRUE(Logged("script errors 7"));
    // Neither wrong click reached the callback as a list click.
    EXPECT_TRUE(g_clicks.empty());
}

TEST_F(ListBox, ARowNamedByItsFirstFieldAndOptionalDialogsThatDoNotOpen) {
    // An optional dialog before the one that opens is passed over; a click names its row by text.
    Run("dialog 201 optional\n"
        "click 1\n"
        "dialog 200\n"
        "click 14 \"@Second & <third>\" 2\n"
        "click 14 @Nobody 1\n"
        "click 1\n"
        "dialog 201 optional\n"
        "click 1\n");
    // The name after "@" is compared with the row's first field, so "Second & <third>" becomes row
    // 2. "@Nobody" finds no row and sends no click.
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"2/2"}));
    EXPECT_TRUE(Logged("optional dialog 201 of line 1 did not open"));
    EXPECT_TRUE(Logged("optional dialog 201 of line 7 did not open"));
    EXPECT_TRUE(Logged("script error: line 5: list 14 has no row \"Nobody\""));
    // The one error is the unknown row; a skipped optional dialog and the actions under it count
    // as none.
    EXPECT_TRUE(Logged("script errors 1")) << testing::PrintToString(log);
}

TEST_F(ListBox, TipsAndPictures) {
    Run("dialog 200\nhover 3\nhover 2\nclick 14 1 2\nclick 1\n");
    EXPECT_TRUE(Logged("200 tip of item 3 \"A heading tip\""));
    EXPECT_TRUE(Logged("200 item 2 has no tip"));
    // Picture names begin with a running number: 001 is the opening, 002 and 003 the two hovers,
    // 004 the click. Adding a step to the script shifts the names after it.
    const std::string tip = TestSupport::ReadFile(dir / "002-200-hover-3.svg");
    EXPECT_NE(tip.find(">A heading tip</text>"), std::string::npos);
    const std::string list = TestSupport::ReadFile(dir / "004-200-click-14-1-2.svg");
    // The tip belongs to the hover's picture and must not stay in later ones.
    EXPECT_EQ(list.find("A heading tip"), std::string::npos);
    EXPECT_NE(list.find(">First</text>"), std::string::npos);
    // Texts must be escaped, or the row's "&" and "<" would break the SVG.
    EXPECT_NE(list.find(">Second &amp; &lt;third&gt;</text>"), std::string::npos);
    EXPECT_NE(list.find("fill='#cfe0f5'"), std::string::npos); // the selected row
    EXPECT_NE(list.find("fill=\"green\""), std::string::npos); // the icon set by the click
    EXPECT_EQ(list.find("id='scroll-"), std::string::npos);    // every row fits
}

TEST_F(ListBox, APictureOfALongListShowsTheSelectedRowAndAScrollBar) {
    Run("dialog 200\nclick 14 9 1\nclick 14 2 1\nclick 1\n", 200, &ManyRows);
    EXPECT_TRUE(Logged("script errors 0")) << testing::PrintToString(log);
    // The list is 120 high: five rows of 22 are seen whole.
    struct Case {
        const char* picture;
        int firstSeen, lastSeen;
    };
    // Row 9 is brought in as the last whole row, so the first is 9 - 5 + 1 = 5. Row 2 fits among
    // the first five, so the third picture starts at row 1 again and does not keep the earlier
    // position.
    const Case cases[] = {
        {"001-200-open.svg", 1, 5}, {"002-200-click-14-9-1.svg", 5, 9}, {"003-200-click-14-2-1.svg", 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string svg = TestSupport::ReadFile(dir / c.picture);
        for (int row = 1; row <= 12; ++row) {
            // The closing tag is part of the search, otherwise "Row 1" would also be found in "Row
            // 10".
            const bool seen = svg.find(">Row " + std::to_string(row) + "</text>") != std::string::npos;
            // 120 / 22 leaves room for a part of a sixth row, hence the + 1. Rows outside the
            // range must be absent, so the check works both ways.
            EXPECT_EQ(seen, row >= c.firstSeen && row <= c.lastSeen + 1) << row; // and a part of the next
        }
        EXPECT_NE(svg.find("id='scroll-14'"), std::string::npos);
    }
}

TEST_F(ListBox, ALayoutWhoseHelpNamesNoItemIsRefused) {
    HostSim::DialogDef def;
    std::string error;
    EXPECT_TRUE(HostSim::LoadDialogDef(module, 200, &def, &error)) << error;
    EXPECT_EQ(def.tips.at(3), "A heading tip");
    EXPECT_FALSE(HostSim::LoadDialogDef(module, 201, &def, &error));
    // The line is counted within the HELP block: item 7 stands on its first line.
    EXPECT_NE(error.find("help line 1"), std::string::npos) << error;
}

// Only the parser runs here, without a dialog, so item numbers need not exist; what counts is the
// number and kind of the words. A bare "@" names no row and is refused.
TEST(ListBoxScript, ShapesOfTheListActions) {
    const std::pair<const char*, bool> lines[] = {
        {"click 14 1 2", true},
        {"click 14 1", false},
        {"click 14 a 2", false},
        {"click 14 @Oslo 2", true},
        {"click 14 @ 2", false},
        {"click 14 @Oslo x", false},
        {"hover 4", true},
        {"hover", false},
        {"expect 14 rows 3", true},
        {"expect 14 rows", false},
        {"expect 14 selected 0", true},
        {"expect 14 row 1 field 2 icon 32728", true},
        {"expect 14 row 1 field 2 text \"Oslo\"", true},
        {"expect 14 row 1 field 2 icon", false},
        {"expect 14 row 1 column 2 icon 3", false},
    };
    for (const auto& [line, ok] : lines) {
        HostSim::Script script;
        std::string error;
        EXPECT_EQ(script.Parse(std::string("dialog 1\n") + line + "\n", &error), ok) << line << ": " << error;
    }
    // The first pair spells out its type because the element type of the braced list is deduced
    // from it; the bare braces after it could not supply one.
    for (const auto& [line, ok] : {std::pair<const char*, bool>{"dialog 1/21 optional", true},
                                   {"dialog 1 maybe", false},
                                   {"dialog 1 optional 2", false}}) {
        HostSim::Script script;
        std::string error;
        EXPECT_EQ(script.Parse(std::string(line) + "\nclick 1\n", &error), ok) << line << ": " << error;
    }
}

} // namespace
