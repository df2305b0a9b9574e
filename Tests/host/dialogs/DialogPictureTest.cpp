// Dialog pictures set their texts in the font they name, measured with FreeType: every text of
// the shipped dialogs stays inside its item in both languages, and a text that does not fit is
// drawn cut at the item's edge and marked.
#include "dialogs/DialogPicture.hpp"
#include "Hostsim.hpp"
#include "RS/Resources.hpp"
#include "TempHome.hpp"
#include "dialogs/DialogFont.hpp"
#include "dialogs/DialogLayout.hpp"
#include "dialogs/DialogManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using HostSim::DialogFont;
using HostSim::DialogItemDef;
using HostSim::ItemKind;

std::unique_ptr<DialogFont> OpenFont() {
    std::string error;
    auto font = DialogFont::Open(&error);
    // ASSERT needs a function that returns void, so this only records the failure. Callers must
    // check for null themselves before they use the font.
    EXPECT_NE(font, nullptr) << error;
    return font;
}

// Without a size the width is for 11. Ten digits of 1139 units in an em of 2048 give 10 * 1139 /
// 2048 * 11, about 61.18. The tolerance of 1e-9 leaves no room for advances rounded to whole
// pixels.
TEST(DialogFont, WidthsAreTheFontsOwnAdvances) {
    const auto font = OpenFont();
    ASSERT_NE(font, nullptr);
    // The family keeps the digit advance of 0.556 em of the host's dialog font.
    EXPECT_NEAR(font->Width("0123456789"), 10 * 1139.0 / 2048 * 11, 1e-9);
    // Widths grow in step with the size, so a text measured at 22 is twice as wide as at 11.
    EXPECT_NEAR(font->Width("0123456789", 22), 2 * font->Width("0123456789"), 1e-9);
    EXPECT_EQ(font->Width(""), 0.0);
    EXPECT_LT(font->Width("iiii"), font->Width("WWWW"));
    EXPECT_LT(font->Width("AV"), font->Width("A") + font->Width("V")); // kerned pair
    EXPECT_GT(font->Width("Hjelp", 11, DialogFont::Weight::Bold), font->Width("Hjelp"));
    EXPECT_NEAR(font->Width("ø"), 1251.0 / 2048 * 11, 1e-9); // UTF-8 is decoded: one glyph
    // The byte C3 opens a two-byte sequence whose second byte is absent here. It must still take
    // up room.
    EXPECT_GT(font->Width("\xC3"), 0.0);                     // a cut sequence counts as a character
}

// One item with its text and the expected result: whether the text fits, and the lines that are
// set.
struct LayoutCase {
    const char* name;
    ItemKind kind;
    int width, height;
    std::string text;
    bool fits;
    std::vector<std::string> lines;
};

// Only the Text kind wraps in these cases; button, checkbox and edit texts stay on one line.
// Wrapped lines that go beyond the height are dropped: "one two three four five six" needs two
// lines at width 80, so height 36 keeps both, while height 16 keeps the first and reports that the
// text does not fit. A word too wide for a line is split between letters. The edit counts as
// fitting although its value is far wider than 30.
TEST(DialogPicture, ItemTextsAreSetByMeasuredWidth) {
    const auto font = OpenFont();
    ASSERT_NE(font, nullptr);
    const LayoutCase cases[] = {
        {"a label that fits", ItemKind::Button, 70, 23, "Avbryt", true, {"Avbryt"}},
        {"a label wider than its button",
         ItemKind::Button,
         60,
         23,
         "Open User Guide (pdf)",
         false,
         {"Open User Guide (pdf)"}},
        {"a text wrapped by width",
         ItemKind::Text,
         80,
         36,
         "one two three four five six",
         true,
         {"one two three", "four five six"}},
        {"a text taller than its item",
         ItemKind::Text,
         80,
         16,
         "one two three four five six",
         false,
         {"one two three"}},
        {"a word wider than a line", ItemKind::Text, 30, 48, "abcdefghijkl", true, {"abcde", "fghijkl"}},
        {"a checkbox label", ItemKind::Checkbox, 60, 14, "Include it", false, {"Include it"}},
        {"a long value in an edit",
         ItemKind::TextEdit,
         30,
         20,
         "/a/folder/longer/than/the/field",
         true,
         {"/a/folder/longer/than/the/field"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogItemDef item;
        item.kind = c.kind;
        item.width = c.width;
        item.height = c.height;
        // The text is passed on its own, so the item needs just its kind and size here.
        const auto set = HostSim::LayOutItemText(item, c.text, *font);
        EXPECT_EQ(set.fits, c.fits);
        EXPECT_EQ(set.lines, c.lines);
        // The width holds line by line for wrapped text alone. The button and edit cases keep
        // lines wider than their item on purpose.
        if (c.kind == ItemKind::Text) {
            for (const auto& line : set.lines)
                EXPECT_LE(font->Width(line), c.width) << line;
        }
    }
}

// Every text of every shipped dialog fits its item, every title its bar, and no item covers
// another, in both languages. (The empty 1 by 1 placeholders of Project Import Settings share
// one place by design.)
TEST(DialogPicture, ShippedDialogsKeepEveryTextInsideItsItem) {
    const auto font = OpenFont();
    ASSERT_NE(font, nullptr);
    std::string error;
    const GSResModule module = RS::LoadModule(TestSupport::BinDir() + "/TIBROVA_27_x64_int.res", &error);
    ASSERT_NE(module, InvalidResModule) << error;
    // An item without text and at most 1 by 1 in size. Such items are left out of the overlap
    // check on either side, but their text is still laid out.
    const auto placeholder = [](const DialogItemDef& item) {
        return item.text.empty() && item.width <= 1 && item.height <= 1;
    };
    std::vector<Int32> ids;
    for (const RS::Resource* r : RS::All(module, "DLG"))
        ids.push_back(r->id);
    // The loop further down visits the ids it finds, so a dialog absent from the module would go
    // unnoticed without this check. Each id needs a partner 20 higher, for example 32501 and
    // 32521.
    for (Int32 id : {32501, 32502, 32503, 32504, 32505, 32506, 32508, 32509, 32510})
        for (Int32 each : {id, id + 20})
            EXPECT_NE(std::find(ids.begin(), ids.end(), each), ids.end()) << each;
    for (Int32 id : ids) {
        SCOPED_TRACE(id);
        HostSim::DialogDef dialog;
        // The cast keeps the value for the ids named above: the highest, 32530, is below the Int16
        // limit of 32767.
        ASSERT_TRUE(HostSim::LoadDialogDef(module, static_cast<Int16>(id), &dialog, &error)) << error;
        EXPECT_TRUE(HostSim::TitleFits(dialog, *font)) << dialog.title;
        for (const auto& item : dialog.items) {
            const auto set = HostSim::LayOutItemText(item, item.text, *font);
            EXPECT_TRUE(set.fits) << "item " << item.id << ": " << item.text;
            if (placeholder(item))
                continue;
            for (const auto& other : dialog.items) {
                if (placeholder(other))
                    continue;
                // Asking for a higher id takes each pair once and keeps an item from being
                // compared with itself. The strict comparisons let items touch: one at x 10 with
                // width 60 ends at 70, and a neighbour starting at 70 does not overlap it.
                const bool overlap = other.id > item.id && item.x < other.x + other.width &&
                                     other.x < item.x + item.width && item.y < other.y + other.height &&
                                     other.y < item.y + item.height;
                EXPECT_FALSE(overlap) << "items " << item.id << " and " << other.id << " overlap";
            }
        }
    }
    RS::UnloadModule(module);
}

// The smallest callback that can end a dialog: a click on item 1 returns 1, which DGModalDialog
// hands back to the test.
Int16 CloseOnOne(Int16 message, Int16, Int16 item, DGUserData, DGMessageData) {
    return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
}

TEST(DialogPicture, ATextThatDoesNotFitIsDrawnCutAndMarked) {
    TestSupport::TempDir dir;
    // Items 1 and 4 have room for their texts. Button 2 is too narrow for its label, and text 3
    // needs two lines but is only 16 high, so both ways of cutting are covered.
    TestSupport::WriteFile(dir / "test.res", "DLG 200 200 100 \"Cut\"\n"
                                             "1 button 10 70 40 23 \"OK\"\n"
                                             "2 button 60 70 50 23 \"Much too long\"\n"
                                             "3 text 10 10 90 16 \"Two lines of text here\"\n"
                                             "4 text 110 10 80 40 \"Lines that fit\"\n"
                                             "END\n");
    std::string error;
    const GSResModule module = RS::LoadModule(dir / "test.res", &error);
    ASSERT_NE(module, InvalidResModule) << error;
    HostSim::Script script;
    ASSERT_TRUE(script.Parse("dialog 200\nclick 1\n", &error)) << error;
    HostSim::Project project;
    std::vector<std::string> log;
    HostSim::DialogManager manager(
        std::move(script), HostSim::AttributeTables(project), [&](const std::string& t) { log.push_back(t); },
        [] {});
    std::filesystem::create_directories(dir / "pictures");
    // The folder must be set before the dialog opens, since the picture read below is one of its
    // opening.
    manager.SetPictureFolder(dir / "pictures");
    PlatformControl::SetDialogDriver(&manager);
    EXPECT_EQ(DGModalDialog(module, 200, &CloseOnOne, 0), 1);
    // The driver still points at the local manager, so it is cleared before the manager goes out
    // of scope.
    PlatformControl::SetDialogDriver(nullptr);
    RS::UnloadModule(module);
    const std::string svg = TestSupport::ReadFile(dir / "pictures/001-200-open.svg");
    ASSERT_FALSE(svg.empty()) << ::testing::PrintToString(log);
    EXPECT_NE(svg.find("font-family='Liberation Sans' font-size='11'"), std::string::npos);
    // The group of each item, up to the next one.
    const auto group = [&](int id) {
        // The closing quote in the search text keeps item 1 from matching an item such as 10.
        const auto from = svg.find("<g id='item-" + std::to_string(id) + "'");
        return from == std::string::npos ? std::string()
                                         : svg.substr(from, svg.find("<g id='item-", from + 1) - from);
    };
    EXPECT_EQ(group(1).find("text-cut"), std::string::npos);
    EXPECT_NE(group(2).find("text-cut"), std::string::npos);
    // The clip path carries the item's id, so each cut text is clipped to its own item.
    EXPECT_NE(group(2).find("clip-path='url(#clip-2)'"), std::string::npos);
    EXPECT_NE(group(3).find("text-cut"), std::string::npos);
    // The line that has room is drawn whole, and the word "here", which would need a second line,
    // is not drawn at all.
    EXPECT_NE(group(3).find(">Two lines of text</text>"), std::string::npos);
    EXPECT_EQ(group(3).find(">here</text>"), std::string::npos);
    EXPECT_EQ(group(4).find("text-cut"), std::string::npos);
    EXPECT_NE(group(4).find(">Lines that fit</text>"), std::string::npos);
}

} // namespace
