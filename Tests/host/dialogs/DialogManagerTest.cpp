// The host's dialog manager on its own: a small resource file, a recording callback and a script.
#include "dialogs/DialogManager.hpp"
#include "DG/FileDialog.hpp"
#include "DialogFixture.hpp"
#include "Hostsim.hpp"
#include "RS/Resources.hpp"
#include "dialogs/DialogPicture.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using HostSim::DialogManager;

// Item lines give id, kind, x, y, width and height, then what the kind needs. The tests lean on
// these details: item 3 takes 0 to 255, item 4 holds 5 characters, and of the two icons only 8 is
// clickable.
constexpr char kResources[] = R"(DLG 100 300 200 "Outer"
1 button 10 10 60 20 "OK"
2 button 80 10 60 20 "Cancel"
3 intedit 10 40 30 20 0 255
4 textedit 50 40 100 20 5
5 checkbox 10 70 14 14 "Tick"
6 usercontrol 10 100 40 20 010100000300010000110000
7 button 10 130 60 20 "Inner"
8 icon 100 130 20 20 900 clickable
9 icon 130 130 20 20 900
END
DLG 101 100 60 "Inner"
1 button 10 10 60 20 "Close"
END
ICON 900 20 20
<rect width="20" height="20" fill="red"/>
END
)";

struct Recorder {
    std::vector<std::string> messages;
    // A message in the form "dialog:message:item", such as "100:4:8", at which the callback
    // throws. It is compared as a whole string; left empty it matches no message.
    std::string throwAt;
};
// The callback is a plain function with no access to the fixture, so it reaches the running test's
// recorder through this pointer. It is valid only between SetUp and TearDown.
Recorder* g_recorder = nullptr;

// Records every message before acting on it, so the order in the list is the order of arrival. A
// click on item 1 returns 1, which closes the dialog; every other message returns 0 and leaves it
// open.
Int16 Callback(Int16 message, Int16 dialId, Int16 item, DGUserData userData, DGMessageData) {
    const std::string m = std::to_string(dialId) + ":" + std::to_string(message) + ":" + std::to_string(item);
    g_recorder->messages.push_back(m);
    // The message is already recorded here, so the list also shows the one that failed.
    if (m == g_recorder->throwAt)
        throw std::runtime_error("callback failure");
    if (message == DG_MSG_INIT && dialId == 100) {
        DGSetItemValLong(100, 3, 300); // a value set by the add-on is kept, even beyond the limits
        DGHideItem(100, 2);
    }
    // The user data is read as the module handle. Dialog 101 runs to its end inside this call, so
    // its messages land between the click on item 7 and the next message of dialog 100.
    if (message == DG_MSG_CLICK && dialId == 100 && item == 7)
        DGModalDialog(static_cast<GSResModule>(userData), 101, &Callback, userData);
    // Reading the item back during the change message shows that the new value is stored before
    // the callback is told.
    if (message == DG_MSG_CHANGE && item == 3)
        g_recorder->messages.push_back("value " + std::to_string(DGGetItemValLong(dialId, 3)));
    if (message == DG_MSG_CHANGE && item == 4)
        g_recorder->messages.push_back("text " + DGGetItemText(dialId, 4).ToUtf8());
    return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
}

class DialogManagerTest : public TestSupport::DialogFixture {
protected:
    DialogManagerTest() : DialogFixture(kResources) {}
    void SetUp() override {
        DialogFixture::SetUp();
        g_recorder = &recorder;
    }
    void TearDown() override {
        DialogFixture::TearDown();
        g_recorder = nullptr;
    }
    // Runs dialog 100 with the script; the log lines and the faults are kept.
    Int16 RunDialog(const std::string& scriptText) { return PlayDialog(scriptText, 100, &Callback, false); }

    Recorder recorder;
};

TEST_F(DialogManagerTest, MessagesComeInTheOrderOpenActionsClose) {
    // Each step leaves its trace: typing gives message 6 and then the value read back, toggling
    // gives 6, the click gives 4 and the question gives 10. The click on item 1 comes before the
    // closing message 3, and its return value 1 becomes the result of the dialog.
    EXPECT_EQ(RunDialog("dialog 100\ntype 3 7\ntoggle 5\nclick 8\nask 3\nclick 1\n"), 1);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"100:1:0", "100:6:3", "value 7", "100:6:5",
                                                           "100:4:8", "100:10:3", "100:4:1", "100:3:0"}));
    EXPECT_TRUE(Logged("script errors 0"));
    EXPECT_TRUE(Logged("100 question about item 3 -> 0"));
    EXPECT_EQ(faults, 0);
}

TEST_F(DialogManagerTest, EditsKeepTheUsersInputWithinTheirLimits) {
    // The first line shows that 300 from the init message stands although the limit is 255. Limits
    // apply to typed input: 999 becomes 255 and -4 becomes 0.
    RunDialog(
        "dialog 100\nexpect 3 value 300\ntype 3 999\ntype 3 -4\ntype 4 \"abcdefgh\"\ntype 4 \"øøøøøø\"\n"
        "click 1\n");
    // Entry 0 is the init message, and each edit then adds two entries, the change message and the
    // value read back, so the values stand at 2, 4, 6 and 8. The expect line adds none.
    EXPECT_EQ(recorder.messages[2], "value 255");
    EXPECT_EQ(recorder.messages[4], "value 0");
    EXPECT_EQ(recorder.messages[6], "text abcde");
    // The limit of 5 counts characters, not bytes: six "ø" take 12 bytes in UTF-8, and five of
    // them, 10 bytes, are kept.
    EXPECT_EQ(recorder.messages[8], "text øøøøø");
    EXPECT_TRUE(Logged("script errors 0"));
}

TEST_F(DialogManagerTest, HiddenDisabledAndUnclickableItemsAreRefused) {
    RunDialog("dialog 100\nclick 2\nclick 9\nclick 3\nchoose 6 3\ntoggle 3\nexpect 2 hidden\nexpect 2 shown\n"
              "click 1\n");
    EXPECT_TRUE(Logged("script error: line 2: click on hidden item 2 of dialog 100 refused"));
    EXPECT_TRUE(Logged("script error: line 3: item 9 (icon) cannot be clicked"));
    EXPECT_TRUE(Logged("script error: line 4: item 3 (intedit) cannot be clicked"));
    EXPECT_TRUE(Logged("script error: line 5: item 6 is not an attribute pop-up"));
    EXPECT_TRUE(Logged("script error: line 6: item 3 is not a checkbox"));
    EXPECT_TRUE(Logged("script error: line 8: expected item 2 shown, but it has hidden"));
    EXPECT_TRUE(Logged("script errors 6"));
    // Hidden items can still be read.
    EXPECT_EQ(recorder.messages.back(), "100:3:0");
}

TEST_F(DialogManagerTest, NestedDialogsRunInsideTheOuterOne) {
    // The script is one sequence shared by both dialogs: the first "click 1" closes 101, and the
    // second goes to 100, which is open again.
    RunDialog("dialog 100\nclick 7\ndialog 101\nclick 1\nclick 1\n");
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"100:1:0", "100:4:7", "101:1:0", "101:4:1",
                                                           "101:3:0", "100:4:1", "100:3:0"}));
    EXPECT_TRUE(Logged("script errors 0"));
}

TEST_F(DialogManagerTest, ARunOutScriptCancelsWithoutWaiting) {
    // With no action left the dialog ends with result 0 instead of waiting for input, and the
    // callback still gets its closing message.
    EXPECT_EQ(RunDialog("dialog 100\ntype 3 5\n"), 0);
    EXPECT_EQ(recorder.messages.back(), "100:3:0");
    EXPECT_TRUE(Logged("script error: the script has no more actions for dialog 100; it is cancelled"));
    EXPECT_TRUE(Logged("close 100 cancelled"));
}

TEST_F(DialogManagerTest, AnExceptionOutOfACallbackIsAnAddOnFault) {
    recorder.throwAt = "100:4:8";
    RunDialog("dialog 100\nclick 8\nclick 1\n");
    EXPECT_EQ(faults, 1);
    EXPECT_TRUE(Logged("add-on fault: exception out of the callback of dialog 100"));
    EXPECT_TRUE(Logged("script error: 1 line(s) not used, from line 3: click 1"));
}

TEST_F(DialogManagerTest, AMissingDialogIsAnAddOnFault) {
    HostSim::Script script;
    manager = std::make_unique<DialogManager>(
        std::move(script), HostSim::AttributeTables(project),
        [this](const std::string& t) { log.push_back(t); }, [this]() { ++faults; });
    // The assignment above destroys the manager held before, so the driver must be pointed at the
    // new one before a dialog is opened.
    PlatformControl::SetDialogDriver(manager.get());
    // The module has no dialog 555, so the call returns -1 and counts one fault without ever
    // reaching the callback.
    EXPECT_EQ(DGModalDialog(module, 555, &Callback, 0), -1);
    EXPECT_EQ(faults, 1);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(DialogManagerTest, PopupsListTheProjectsAttributes) {
    HostSim::Script script;
    std::string error;
    // Index 255 is the last pen in the list and 256 is one past it, so one choice succeeds and the
    // other is logged as an error.
    ASSERT_TRUE(script.Parse("dialog 100\nchoose 6 255\nchoose 6 256\nclick 1\n", &error));
    manager = std::make_unique<DialogManager>(
        std::move(script), HostSim::AttributeTables(project),
        [this](const std::string& t) { log.push_back(t); }, [this]() { ++faults; });
    PlatformControl::SetDialogDriver(manager.get());
    // A static member of a local struct converts to the plain function pointer that the dialog
    // call takes, which a capturing lambda would not.
    struct Prep {
        static Int16 Cb(Int16 message, Int16 dialId, Int16 item, DGUserData, DGMessageData) {
            auto* m = static_cast<DialogManager*>(PlatformControl::GetDialogDriver());
            if (message == DG_MSG_INIT) {
                // Item 6 becomes a pop-up only through this call, so it has to happen in the init
                // message, before the script chooses from it.
                EXPECT_EQ(m->PreparePopup(0, dialId, 6), NoError);
                EXPECT_NE(m->PreparePopup(0, dialId, 3), NoError); // not a user control
                EXPECT_NE(m->PreparePopup(5, dialId, 6), NoError); // no such kind
            }
            if (message == DG_MSG_CHANGE)
                g_recorder->messages.push_back("pen " + std::to_string(DGGetItemValLong(dialId, item)));
            return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
        }
    };
    DGModalDialog(module, 100, &Prep::Cb, 0);
    manager->FinishScript();
    // This callback records change messages alone, so a single entry shows that the refused choice
    // of 256 sent none.
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"pen 255"});
    EXPECT_TRUE(Logged("script error: line 3: pop-up 6 lists no pens index 256"));
    EXPECT_EQ(project.Area("attributes")["pens"].size(), 255u);
    EXPECT_EQ(project.Area("attributes")["pens"][0]["colour"], "#000000");
}

} // namespace

namespace {

TEST(AttributeTables, DefaultsAndLookUps) {
    HostSim::Project project;
    HostSim::AttributeTables t(project);
    EXPECT_EQ(t.PopupList(0).size(), 255u);
    // Kind 1 has the 255 pens and one entry in front with index 0, so 256 in all.
    EXPECT_EQ(t.PopupList(1).size(), 256u); // and the transparent background, 0
    EXPECT_EQ(t.PopupList(1)[0].index, 0);
    EXPECT_TRUE(t.PopupList(3).empty());
    double r = 0, g = 0, b = 0;
    ASSERT_TRUE(t.PenColour(2, &r, &g, &b));
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 0.0);
    EXPECT_FALSE(t.PenColour(256, &r, &g, &b));
    // Names are matched by exact case, and 0 means that no entry has the name.
    EXPECT_EQ(t.IndexOf("layers", "Terrain"), 2);
    EXPECT_EQ(t.IndexOf("layers", "terrain"), 0);
    const Int32 added = t.Add("layers", "Kart 2D");
    EXPECT_EQ(t.IndexOf("layers", "Kart 2D"), added);
    // Kind 18 lists the layers, and an added one goes to the end.
    EXPECT_EQ(t.PopupList(18).back().name, "Kart 2D");
}

} // namespace

namespace {

TEST(FileDialogs, AreAnsweredFromTheScriptAndLoggedWithTheirFilters) {
    HostSim::Project project;
    HostSim::Script script;
    std::string error;
    // Each Invoke takes the next line: a file, a cancel, then a folder answer that meets a file
    // chooser.
    ASSERT_TRUE(script.Parse("chooser file \"/maps/Area 1.zip\"\nchooser file cancel\nchooser folder /maps\n",
                             &error));
    std::vector<std::string> log;
    DialogManager manager(
        std::move(script), HostSim::AttributeTables(project),
        [&log](const std::string& t) { log.push_back(t); }, [] {});
    PlatformControl::SetDialogDriver(&manager);
    FTM::FileTypeManager types("test_types");
    const FTM::TypeID zip = types.AddType(FTM::FileType(nullptr, "zip", 0, 0, 0), FTM::RootGroup);
    {
        DG::FileDialog dialog(DG::FileDialog::OpenFile);
        // AddFilter returns the index that SetFilterText needs, or -1 for a type it does not know.
        dialog.SetFilterText(dialog.AddFilter(zip, 1), GS::UniString("*.zip"));
        EXPECT_EQ(dialog.AddFilter(12345, 1), -1); // an unknown type gives no filter
        ASSERT_TRUE(dialog.Invoke());
        EXPECT_EQ(dialog.GetSelectedFile(0).ToDisplayText().ToUtf8(), "/maps/Area 1.zip");
        EXPECT_TRUE(dialog.GetSelectedFolder().IsEmpty());
        EXPECT_TRUE(dialog.GetSelectedFile(1).IsEmpty());
        EXPECT_FALSE(dialog.Invoke()); // cancelled
        // Cancelling also clears the file chosen by the Invoke before it, so an old choice cannot
        // be taken for a new one.
        EXPECT_TRUE(dialog.GetSelectedFile(0).IsEmpty());
    }
    DG::FileDialog files(DG::FileDialog::OpenFile);
    EXPECT_FALSE(files.Invoke()); // the next line answers a folder chooser
    manager.FinishScript();
    // The manager is a local object, so the driver must let go of it before the test returns.
    PlatformControl::SetDialogDriver(nullptr);
    auto has = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(
        has("file dialog type 0 (file chooser) filter \"*.zip\" type \"zip\" of \"test_types\" option 1"));
    EXPECT_TRUE(has("file dialog chose file \"/maps/Area 1.zip\""));
    EXPECT_TRUE(has("file dialog cancelled"));
    EXPECT_TRUE(
        has("script error: line 3 answers a folder chooser, but a file chooser opened; it is cancelled"));
}

} // namespace
