// The Settings, Help, About, Support and web-shop commands end to end: hostsim runs the add-on
// from a copy of the add-on folder, a script plays the user, and a recording stand-in for
// xdg-open, first on PATH, shows what was handed to the system (OpenRecorder).
#include "Hostsim.hpp"
#include "OpenRecorder.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using TestSupport::HostsimResult;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;

namespace {

// Gives two upper-case digits per byte, so "/M" becomes "2F4D". The settings file holds the import
// folder in this form, and the tests build the expected entry from the plain path with it.
std::string Hex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned char so that one above 0x7F, such as half of a UTF-8 letter,
    // stays positive. A negative value shifted right by four would index before the start of the
    // digit table.
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// The shipped settings file with some values replaced; 53 entries in file order.
std::string Settings(const std::map<std::string, std::string>& values) {
    // The order of the entries matters because the tests compare the result with the whole file.
    // Seven groups times seven suffixes give 49 entries, and the four added after the loop make
    // 53. A key in the argument that is not among these is ignored, so a misspelt one just leaves
    // the default in place.
    std::string out;
    const char* suffixes[] = {"terrain", "houses", "roads", "fences", "customobj", "water", "vegetation"};
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* g : {"include_", "pen_", "fill_", "fillpen_", "bckgrnd_", "surface_", "layer_"})
        for (const char* s : suffixes) {
            // The prefix is copied to a std::string so that == compares characters and + joins
            // text; on the two char pointers neither would do so.
            const std::string group = g;
            // The conditional binds last, so both comparisons together choose the value:
            // "bckgrnd_roads" and "surface_roads" start at 0, "pen_roads" at 1.
            keys.emplace_back(group + s, group == "bckgrnd_" || group == "surface_" ? "0" : "1");
        }
    keys.emplace_back("include_customs_2d", "1");
    keys.emplace_back("customs_2d_pen", "1");
    keys.emplace_back("customs_2d_layer", "1");
    keys.emplace_back("user_import_folder", "");
    for (auto& [k, v] : keys) {
        if (auto it = values.find(k); it != values.end())
            v = it->second;
        // Each entry, the last one too, ends in a carriage return and line feed, which are part of
        // what the tests compare.
        out += "[" + k + "=" + v + "]\r\n";
    }
    return out;
}

// Looks for a line equal to the whole text, not one that contains it, so an expected line must be
// spelled out in full, including its "enabled" or "disabled" ending.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One hostsim session in a fresh home, with its own copy of the add-on folder.
class Session {
public:
    // The version picks which build of the add-on is copied: 27 gives the base name
    // TIBROVA_27_x64_int for both the .apx and the .res file. Without withLinks the folder has no
    // url.txt, which is how the tests bring about a failing link lookup. A test may change files
    // in this copy without touching the build output.
    explicit Session(int version = 27, bool withLinks = true) : version_(version) {
        addon_ = home_ / "addon";
        fs::create_directories(addon_);
        const std::string name = "TIBROVA_" + std::to_string(version) + "_x64_int";
        for (const std::string ext : {".apx", ".res"})
            fs::copy_file(TestSupport::BinDir() + "/" + name + ext, addon_ + "/" + name + ext);
        for (const char* f : {"terrainsettings.txt", "Tibrova_User_Guide.pdf"})
            fs::copy_file(TestSupport::BinDir() + "/" + f, addon_ + "/" + f);
        if (withLinks)
            fs::copy_file(TestSupport::BinDir() + "/url.txt", addon_ + "/url.txt");
        apx_ = addon_ + "/" + name + ".apx";
    }

    // Writes the script, runs one menu command and returns what the host logged. It may be called
    // repeatedly on one Session: the script is replaced each time, while the home folder, the
    // saved settings and the recorded openings carry over to the next run. The options in extra go
    // before the add-on path, and the command with its menu number comes last.
    HostsimResult Run(int menuId, const std::string& script, const std::vector<std::string>& extra = {}) {
        WriteFile(home_ / "script.txt", script);
        std::vector<std::string> args{"--host-version", std::to_string(version_), "--script",
                                      home_ / "script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(apx_);
        args.push_back("run");
        args.push_back(std::to_string(menuId));
        auto r = TestSupport::RunHostsim(home_, args, recorder_.Bin());
        // These are EXPECT checks because ASSERT can only be used in a function that returns void.
        // A script error does not end the host with another status, so a test that cares has to
        // look in the dialog channel itself.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
        return r;
    }

    std::string Home() const { return home_.Path().string(); }
    std::string Addon() const { return addon_; }
    std::string Opened() const { return recorder_.Opened(); }
    // Where OK saves the settings. The file does not exist in a new Session until a run saves it
    // or a test writes it.
    std::string UserCopy() const { return Home() + "/CommonDocuments/Tibrova/terrainsettings.txt"; }
    void Write(const std::string& name, const std::string& text) const {
        WriteFile(addon_ + "/" + name, text);
    }

private:
    // Must stay declared before recorder_, which is built from it. Members are destroyed in
    // reverse order, so the folder also outlives the recorder.
    TempDir home_;
    TestSupport::OpenRecorder recorder_{home_};
    int version_;
    std::string addon_, apx_;
};

// What differs between the runs of the Settings dialog: the host language, the add-on build, and
// the dialog number, title and button text expected for that language.
struct LanguageCase {
    const char* language;
    int version;
    int settingsId;
    const char* title;
    const char* folderButton;
};

class SettingsRun : public ::testing::TestWithParam<LanguageCase> {};

// Some items show the same setting twice, 28 numbers apart: 5 typed into item 32 must show up in
// 60, and 7 chosen in 76 must show up in 48. The folder chosen through button 102 fills field 103
// but leaves it disabled. Item 1 then saves everything.
TEST_P(SettingsRun, ChangesAPenTogglesACategoryPicksAFolderAndSaves) {
    const auto& p = GetParam();
    Session s(p.version);
    fs::create_directories(s.Home() + "/Maps");
    const auto r = s.Run(32503,
                         "dialog 32502/32522\n"
                         "type 32 5\n"
                         "expect 60 value 5\n"
                         "choose 76 7\n"
                         "expect 48 value 7\n"
                         "choose 90 3\n"
                         "toggle 25\n"
                         "click 102\n"
                         "chooser folder {home}/Maps\n"
                         "expect 103 disabled\n"
                         "expect 103 text {home}/Maps\n"
                         "click 1\n",
                         {"--language", p.language});
    const auto dialog = r.Channel("dialog");
    EXPECT_TRUE(Has(dialog, "script errors 0")) << r.log;
    EXPECT_TRUE(Has(dialog, "open " + std::to_string(p.settingsId) + " \"" + p.title + "\" 850x510"))
        << r.log;
    EXPECT_TRUE(
        Has(dialog, std::to_string(p.settingsId) + " item 102 button \"" + p.folderButton + "\" enabled"))
        << r.log;
    EXPECT_TRUE(Has(dialog, "close " + std::to_string(p.settingsId) + " by item 1"));
    // Each edit of the script maps to one entry: toggle 25 to include_terrain, item 32 to
    // pen_terrain, 76 to fillpen_roads, 90 to surface_roads and the chooser to the folder. The
    // other 48 entries must keep their defaults, so an edit that lands on a neighbouring key fails
    // here.
    EXPECT_EQ(ReadFile(s.UserCopy()), Settings({{"include_terrain", "0"},
                                                {"pen_terrain", "5"},
                                                {"fillpen_roads", "7"},
                                                {"surface_roads", "3"},
                                                {"user_import_folder", Hex(s.Home() + "/Maps")}}));
    EXPECT_TRUE(r.out.find("report:") == std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SettingsRun,
    ::testing::Values(LanguageCase{"ENG", 27, 32502, "Terrain Import Settings", "Addon Import Folder"},
                      LanguageCase{"NOR", 27, 32522, "Innstillinger for terrengimport",
                                   "Addon Import-mappen"},
                      LanguageCase{"ENG", 26, 32502, "Terrain Import Settings", "Addon Import Folder"}),
    TestSupport::NameBy<&LanguageCase::language>());

TEST(Dialogs, CancelAfterEditsLeavesTheFileUntouched) {
    Session s;
    fs::create_directories(s.Home() + "/CommonDocuments/Tibrova");
    // The file starts with a value that is not the default, so the test would notice a save of the
    // defaults as well as a save of the edits.
    const std::string before = Settings({{"pen_houses", "44"}});
    WriteFile(s.UserCopy(), before);
    // Item 104 has to be clicked before text goes into 103, as the folder field starts disabled
    // and typing would be refused.
    auto r = s.Run(32503, "dialog 32502\ntype 33 9\ntoggle 26\nclick 104\ntype 103 /elsewhere\nclick 2\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_EQ(ReadFile(s.UserCopy()), before);
    // A script that runs out cancels the dialog the same way.
    r = s.Run(32503, "dialog 32502\ntype 33 9\n");
    EXPECT_TRUE(Has(r.Channel("dialog"),
                    "script error: the script has no more actions for dialog 32502; it is "
                    "cancelled"))
        << r.log;
    EXPECT_EQ(ReadFile(s.UserCopy()), before);
}

TEST(Dialogs, OkWithoutEditsWritesTheCommonDocumentsCopy) {
    Session s;
    // Menu number 32523 still opens dialog 32502: the host language chooses the dialog, not the
    // number of the command. SettingsRun shows the reverse, with NOR and 32503 opening 32522.
    const auto r = s.Run(32523, "dialog 32502\nexpect 103 text {home}/Documents/Tibrova\nclick 1\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    // OK also stores the default folder that the field displayed, though nobody chose it. The copy
    // in the add-on folder keeps its empty entry.
    EXPECT_EQ(ReadFile(s.UserCopy()),
              Settings({{"user_import_folder", Hex(s.Home() + "/Documents/Tibrova")}}));
    EXPECT_EQ(ReadFile(s.Addon() + "/terrainsettings.txt"), Settings({}));
}

TEST(Dialogs, UnlockingAndClearingTheFolderSavesItEmptyAndTheDefaultReturns) {
    Session s;
    // Clicking 104 unlocks the field and swaps its picture from 32731 to 32732. The typed pair of
    // quotes stands for empty text, which is saved as an entry with nothing after the equals sign.
    auto r = s.Run(32503, "dialog 32502\nclick 104\nexpect 103 enabled\nexpect 104 image 32732\n"
                          "type 103 \"\"\nclick 1\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    EXPECT_EQ(ReadFile(s.UserCopy()), Settings({}));
    // The second run reads the empty entry back and shows the default folder instead, with the
    // field locked again: the unlocked state is not remembered.
    r = s.Run(32503, "dialog 32502\nexpect 103 text {home}/Documents/Tibrova\nexpect 103 disabled\n"
                     "expect 104 image 32731\nclick 2\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
}

TEST(Dialogs, TheUserCannotReachADisabledItem) {
    Session s;
    const auto r = s.Run(32503, "dialog 32502\ntype 103 /typed\nclick 1\n");
    EXPECT_TRUE(
        Has(r.Channel("dialog"), "script error: line 2: type on disabled item 103 of dialog 32502 refused"))
        << r.log;
    // The script goes on after the refused action, so the click on item 1 still saves. The file
    // holds the default folder and not "/typed".
    EXPECT_EQ(ReadFile(s.UserCopy()),
              Settings({{"user_import_folder", Hex(s.Home() + "/Documents/Tibrova")}}));
}

// The script's first line names 32503 but the command opens 32502. The click on item 1 that
// follows must not reach the wrong dialog, and the missing user copy proves that nothing was
// saved.
TEST(Dialogs, AnotherDialogThanTheScriptNamesIsCancelled) {
    Session s;
    const auto r = s.Run(32503, "dialog 32503\nclick 1\n");
    const auto dialog = r.Channel("dialog");
    EXPECT_TRUE(Has(dialog, "script error: line 1 expects dialog 32503, but dialog 32502 opened")) << r.log;
    EXPECT_TRUE(Has(dialog, "close 32502 cancelled"));
    EXPECT_FALSE(fs::exists(s.UserCopy()));
}

TEST(Dialogs, ACancelledFolderChooserKeepsTheFolder) {
    Session s;
    const auto r =
        s.Run(32503, "dialog 32502\nclick 102\nchooser folder cancel\n"
                     "expect 103 text {home}/Documents/Tibrova\nclick 102\nchooser file /x.zip\nclick 2\n");
    const auto dialog = r.Channel("dialog");
    EXPECT_TRUE(Has(dialog, "file dialog type 2 (folder chooser)")) << r.log;
    EXPECT_TRUE(Has(dialog, "file dialog cancelled"));
    EXPECT_TRUE(Has(dialog, "script error: line 6 answers a file chooser, but a folder chooser opened; it is "
                            "cancelled"))
        << r.log;
}

TEST(Dialogs, AFolderChooserThatReturnsAFileGivesItsFolder) {
    Session s;
    fs::create_directories(s.Home() + "/Maps");
    WriteFile(s.Home() + "/Maps/readme.txt", "x");
    const auto r =
        s.Run(32503, "dialog 32502\nclick 102\nchooser folder-file {home}/Maps/readme.txt\nclick 1\n");
    EXPECT_TRUE(Has(r.Channel("dialog"), "script errors 0")) << r.log;
    // The closing bracket is part of the search, so the saved path has to end at Maps. A saved
    // path that still had readme.txt in it would not match.
    EXPECT_NE(ReadFile(s.UserCopy()).find("[user_import_folder=" + Hex(s.Home() + "/Maps") + "]"),
              std::string::npos);
}

struct HelpCase {
    const char* language;
    int helpId;
};

class HelpRun : public ::testing::TestWithParam<HelpCase> {};

// Checking item 1 after the three clicks shows that none of them closed the dialog. The recorder
// lists the openings in click order, one per line, beginning with the guide from the Session's own
// add-on folder.
TEST_P(HelpRun, StaysOpenAfterItsThreeButtonsAndOpensTheirLinks) {
    Session s;
    const std::string id = std::to_string(GetParam().helpId);
    const auto r = s.Run(32504, "dialog " + id + "\nclick 3\nclick 5\nclick 7\nexpect 1 enabled\nclick 1\n",
                         {"--language", GetParam().language});
    const auto dialog = r.Channel("dialog");
    EXPECT_TRUE(Has(dialog, "script errors 0")) << r.log;
    EXPECT_TRUE(Has(dialog, "close " + id + " by item 1"));
    EXPECT_EQ(s.Opened(), s.Addon() + "/Tibrova_User_Guide.pdf\nhttps://example.com/videos\n"
                                      "https://example.com/terrain-data\n");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HelpRun, ::testing::Values(HelpCase{"ENG", 32503}, HelpCase{"NOR", 32523}),
                         TestSupport::NameBy<&HelpCase::language>());

struct LinkCase {
    int menuId;
    const char* opened;
};

class LinkRun : public ::testing::TestWithParam<LinkCase> {};

// The empty script has no answer for a dialog, so one that opened would add lines to the channel
// and break the count of one.
TEST_P(LinkRun, OpensItsLinkWithoutADialog) {
    Session s;
    const auto r = s.Run(GetParam().menuId, "");
    EXPECT_EQ(s.Opened(), std::string(GetParam().opened) + "\n");
    EXPECT_TRUE(r.Channel("dialog").size() == 1) << r.log; // only "script errors 0"
}

// The commands come in pairs whose numbers differ by 20, and both numbers of a pair open the same
// link.
INSTANTIATE_TEST_SUITE_P(Dialogs, LinkRun,
                         ::testing::Values(LinkCase{32501, "https://example.com/shop"},
                                           LinkCase{32521, "https://example.com/shop"},
                                           LinkCase{32505, "https://example.com/support"},
                                           LinkCase{32525, "https://example.com/support"}),
                         TestSupport::NameBy<&LinkCase::menuId>());

TEST(Dialogs, OnlyTheFirstWordOfALinkIsOpened) {
    Session s;
    // Replaces the shipped links before the first run. The first value has a space in it, so what
    // is opened has to stop after "a"; the second value is empty.
    s.Write("url.txt", "[open_main=https://example.com/a b]\r\n[support_main=]\r\n");
    s.Run(32501, "");
    s.Run(32505, ""); // an empty link is not handed to the system
    // Both runs share one recorder, so a single line here covers the two cases together: the first
    // link was cut at the space and the second added nothing.
    EXPECT_EQ(s.Opened(), "https://example.com/a\n");
}

struct MissingLinksCase {
    int menuId;
    const char* command;
};

class WithoutLinks : public ::testing::TestWithParam<MissingLinksCase> {};

// Each of these commands needs url.txt. When it is absent the command must write exactly one
// report, open nothing and show no dialog, and the host must still end normally, which Run checks.
TEST_P(WithoutLinks, TheCommandReportsAndOpensNothing) {
    Session s(27, false);
    const auto r = s.Run(GetParam().menuId, "");
    const auto reports = r.Channel("report");
    // ASSERT ends the test here if the count is wrong, since reports[0] below needs an element to
    // read.
    ASSERT_EQ(reports.size(), 1u) << r.log;
    const std::string prefix =
        std::string("Error point: TIBROVA / ") + GetParam().command +
        "() / t_url->init() / url_ini::init() / MiniIniConfigRead# IO::File::GetDataLength *";
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // report begins with the prefix. What follows the asterisk is left open.
    EXPECT_EQ(reports[0].rfind(prefix, 0), 0u) << reports[0];
    EXPECT_EQ(s.Opened(), "");
    for (const auto& l : r.Channel("dialog"))
        EXPECT_EQ(l.rfind("open ", 0), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WithoutLinks,
                         ::testing::Values(MissingLinksCase{32504, "MenuHelpOpen"},
                                           MissingLinksCase{32505, "MenuSupportOpen"},
                                           MissingLinksCase{32501, "MenuWebsiteLogin"}),
                         TestSupport::NameBy<&MissingLinksCase::menuId>());

TEST(Dialogs, AboutOpensWithoutTheLinkFileInBothLanguages) {
    for (const auto& [language, id, version] : {std::tuple{"ENG", 32504, "Plug-in version: 2.2"},
                                                std::tuple{"NOR", 32524, "Plug-in versjon: 2.2"}}) {
        Session s(27, false);
        const auto r =
            s.Run(32506, "dialog " + std::to_string(id) + "\nclick 2\nclick 1\n", {"--language", language});
        const auto dialog = r.Channel("dialog");
        EXPECT_TRUE(Has(dialog, std::to_string(id) + " item 4 text \"" + version + "\" enabled")) << r.log;
        EXPECT_TRUE(Has(dialog, "script error: line 2: item 2 (text) cannot be clicked")) << r.log;
        EXPECT_TRUE(Has(dialog, "close " + std::to_string(id) + " by item 1"));
        EXPECT_TRUE(r.Channel("report").empty());
    }
}

TEST(Dialogs, PicturesFollowTheResourceLayouts) {
    Session s;
    const std::string pictures = s.Home() + "/pictures";
    // Each command gets a picture folder of its own. This run leaves three numbered pictures: one
    // on opening and one after each of the two clicks.
    s.Run(32503, "dialog 32502\nclick 104\nclick 1\n", {"--set", "dialog-pictures=" + pictures});
    s.Run(32504, "dialog 32503\nclick 1\n", {"--set", "dialog-pictures=" + pictures + "/help"});
    s.Run(32506, "dialog 32504\nclick 1\n", {"--set", "dialog-pictures=" + pictures + "/about"});
    // The picture is 534 high because the dialog's own 510 and the title bar's 24 add up. In the
    // same way the button expected at y 499 lies at 475 in the layout.
    const std::string open = ReadFile(pictures + "/001-32502-open.svg");
    // The title bar is 24 high, so every item lies 24 lower than in the dialog's own frame.
    for (const char* part :
         {"width='850' height='534'", ">Terrain Import Settings</text>",
          "<rect x='770' y='499' width='70' height='23'", "<rect x='135' y='429' width='600'",
          "<svg x='740' y='429' width='38' height='21'", "<rect x='120' y='149' width='26'",
          "<rect x='680' y='359' width='160' height='20'", ">Base Layer</text>", ">Vegetation</text>"})
        EXPECT_NE(open.find(part), std::string::npos) << part;
    // Unlocked: the folder field is enabled and shows the open lock.
    const std::string unlocked = ReadFile(pictures + "/002-32502-click-104.svg");
    EXPECT_NE(unlocked.find("<g id='item-103'>"), std::string::npos);
    // A disabled item is drawn at opacity 0.4. The tag searched for in the unlocked picture closes
    // right after the id, so it matches only when no opacity is set.
    EXPECT_NE(open.find("<g id='item-103' opacity='0.4'>"), std::string::npos);
    EXPECT_NE(ReadFile(pictures + "/003-32502-click-1.svg").size(), 0u);
    const std::string help = ReadFile(pictures + "/help/001-32503-open.svg");
    for (const char* part : {">Help</text>", "<rect x='170' y='388' width='70' height='23'",
                             ">example.com (web)</text>", "<rect x='10' y='355' width='230' height='2'"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    const std::string about = ReadFile(pictures + "/about/001-32504-open.svg");
    for (const char* part : {">About Tibrova</text>", ">Plug-in date: 2023.09.27</text>"})
        EXPECT_NE(about.find(part), std::string::npos) << part;
}

// Every text of every dialog, in both languages, lies whole inside its item in the pictures.
TEST(Dialogs, PicturesOfBothLanguagesCutNoText) {
    Session s;
    const std::string pictures = s.Home() + "/pictures";
    for (const char* language : {"ENG", "NOR"}) {
        const bool nor = std::string(language) == "NOR";
        const std::string folder = pictures + "/" + language;
        // The Norwegian menu and dialog numbers are both 20 higher, so the Settings pair 32503 and
        // 32502 becomes 32523 and 32522. The three runs share a folder without overwriting each
        // other because the file names contain the dialog number.
        for (const auto& [menu, dialog] : {std::pair{32503, 32502}, {32504, 32503}, {32506, 32504}})
            s.Run(nor ? menu + 20 : menu,
                  "dialog " + std::to_string(nor ? dialog + 20 : dialog) + "\nclick 1\n",
                  {"--language", language, "--set", "dialog-pictures=" + folder});
        int count = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string svg = ReadFile(e.path().string());
            EXPECT_NE(svg.find("font-family='Liberation Sans'"), std::string::npos) << e.path();
            EXPECT_EQ(svg.find("text-cut"), std::string::npos) << e.path();
            ++count;
        }
        // Three dialogs with two pictures each, one on opening and one for the click on item 1.
        // Without this count the loop would also pass over a folder with too few pictures.
        EXPECT_EQ(count, 6) << language;
    }
    // The Norwegian Help texts, wrapped by the font's widths: each line whole.
    const std::string help = ReadFile(pictures + "/NOR/001-32523-open.svg");
    // Each text is enclosed by the end of its opening tag and its closing tag, so a line that
    // wraps one word earlier or later no longer matches.
    for (const char* line :
         {">Hvis du trenger informasjon om hvordan du</text>", ">bruker applikasjonen, kan du lese</text>",
          ">leveransebeskrivelse offline:</text>", ">Åpne leveransebeskrivelse (pdf)</text>",
          ">plugin-modulen, kan du gå til lenken online:</text>",
          ">rundt Tibrovas dataleveranse og Orvane:</text>"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace

namespace {

TEST(Dialogs, AMalformedScriptStopsTheHostBeforeAnythingRuns) {
    TempDir home;
    WriteFile(home / "script.txt", "dialog 32502\nclick\n");
    const auto r = TestSupport::RunHostsim(
        home, {"--script", home / "script.txt", TestSupport::AddOn(), "run", "32503"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("hostsim: bad script: " + (home / "script.txt") + ":2: click takes one item number"),
              std::string::npos)
        << r.err;
}

} // namespace
