// The add-on loaded by hostsim as the host would: binding, menus, commands, faults.
#include "Hostsim.hpp"

#include <gtest/gtest.h>

namespace {

using TestSupport::AddOn;
using TestSupport::RunHostsim;
using TestSupport::TempDir;

// Picks out the lines that begin with "menu ", in their order, without the line ends. "x\nmenu
// 1\nmenu 2" gives "menu 1" and "menu 2": a last line without a line end counts too, and empty
// output gives an empty list.
std::vector<std::string> MenuLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const auto end = out.find('\n', start);
        // Without a further line end, end is npos and the count is huge; substr cuts it at the end
        // of the text.
        const std::string line = out.substr(start, end - start);
        // Searching backwards from position 0 can only match at the start, so "menu " later in a
        // line does not count.
        if (line.rfind("menu ", 0) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Whole lines in registration order, compared exactly. Adjacent literals form one line, so a comma
// lost between two entries would merge them without a compile error. The prompt id is the item id
// plus 10, as in 32501 and 32511.
const std::vector<std::string> kEnglishMenus = {
    "menu 32501 prompt 32511 position 0 flags 0 item \"Open Orvane^32711^E3\" prompt \"Opens the Orvane "
    "website\"",
    "menu 32502 prompt 32512 position 0 flags 0 item \"Import offline Map^32712^E3\" prompt \"Imports "
    "downloaded map "
    "files\"",
    "menu 32503 prompt 32513 position 0 flags 3 item \"Settings^32713^E3\" prompt \"Opens the settings "
    "dialog\"",
    "menu 32504 prompt 32514 position 0 flags 0 item \"Help^32714^E3\" prompt \"Click here, if you need "
    "help\"",
    "menu 32505 prompt 32515 position 0 flags 0 item \"Support^32715^E3\" prompt \"Support information\"",
    "menu 32506 prompt 32516 position 0 flags 0 item \"About^32716^E3\" prompt \"Information about this "
    "addon\"",
};

// Item and prompt ids lie 20 above the English ones, 32521 for 32501, but the number inside the
// item text, such as 32711, is the same in both languages.
const std::vector<std::string> kNorwegianMenus = {
    "menu 32521 prompt 32531 position 0 flags 0 item \"Åpne Orvane^32711^E3\" prompt \"Åpner nettsiden "
    "Orvane\"",
    "menu 32522 prompt 32532 position 0 flags 0 item \"Importer kartdata^32712^E3\" prompt \"Importerer "
    "nedlastede "
    "kartfiler\"",
    "menu 32523 prompt 32533 position 0 flags 3 item \"Innstillinger^32713^E3\" prompt \"Åpner "
    "innstillingsdialogen\"",
    "menu 32524 prompt 32534 position 0 flags 0 item \"Hjelp^32714^E3\" prompt \"Klikk her hvis du trenger "
    "hjelp\"",
    "menu 32525 prompt 32535 position 0 flags 0 item \"Brukerstøtte^32715^E3\" prompt \"Støtteinformasjon\"",
    "menu 32526 prompt 32536 position 0 flags 0 item \"Om^32716^E3\" prompt \"Informasjon om dette "
    "tillegget\"",
};

// Checks the end of a run: no faults, the add-on unloaded, and neither of two complaints in the
// log. It does not look at memory; tests that run a command check "memory clean" themselves.
void ExpectCleanRun(const TestSupport::HostsimResult& r) {
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
    EXPECT_TRUE(r.LogHas("host: unloaded")) << r.log;
    EXPECT_EQ(r.log.find("token mismatch"), std::string::npos);
    EXPECT_EQ(r.log.find("entry record not cleared"), std::string::npos);
}

TEST(HostsimShell, MenusOfBothBuildsInBothLanguages) {
    struct Case {
        int version;
        const char* language;
        const std::vector<std::string>* menus;
    };
    // The version selects both the simulated host and the build of the add-on, which have to agree
    // or the host refuses to load it.
    const Case cases[] = {{27, "ENG", &kEnglishMenus},
                          {27, "NOR", &kNorwegianMenus},
                          {26, "ENG", &kEnglishMenus},
                          {26, "NOR", &kNorwegianMenus}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.language);
        TempDir home;
        const auto r = RunHostsim(home, {"--host-version", std::to_string(c.version), "--language",
                                         c.language, AddOn(c.version), "menus"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MenuLines(r.out), *c.menus);
        EXPECT_TRUE(r.LogHas("host: environment check -> 1 name \"Tibrova\" description \"Tibrova\""));
        // The upper half of the version word is the host version and the lower half is 1: 27 is
        // 0x1B, giving 0x001B0001, and 26 is 0x1A. The version number is the host version times
        // 1000.
        EXPECT_TRUE(r.LogHas("host: add-on version word " +
                             std::string(c.version == 27 ? "0x001B0001, version number 27000"
                                                         : "0x001A0001, version number 26000")));
        EXPECT_EQ(r.Channel("host").size() > 0, true);
        // Code pages are UTF-8 during registration and back afterwards.
        EXPECT_EQ(r.Channel("console"),
                  (std::vector<std::string>{"SetConsoleCP 65001", "SetConsoleOutputCP 65001",
                                            "SetConsoleCP 850", "SetConsoleOutputCP 850"}));
        ExpectCleanRun(r);
    }
}

TEST(HostsimShell, HostRefusesTheOtherVersion) {
    TempDir home;
    auto r = RunHostsim(home, {"--host-version", "26", AddOn(27), "menus"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("TIBROVA_27_x64_int.apx is built for host version 27"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("this host is version 26 and refuses it"), std::string::npos) << r.err;
    // No host version is given this time, and the build for 26 is still refused; the other tests
    // load the build for 27 in the same way.
    r = RunHostsim(home, {AddOn(26), "menus"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("built for host version 26"), std::string::npos) << r.err;
}

TEST(HostsimShell, UnknownMenuIdIsReported) {
    TempDir home;
    const auto r = RunHostsim(home, {AddOn(27), "run", "32507"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "report: Tibrova / MenuCommandHandler# unknown code???\n");
    EXPECT_TRUE(
        r.LogHas("report-call: format \"Tibrova / MenuCommandHandler# unknown code???\" flag 1 values []"));
    EXPECT_TRUE(r.LogHas("host: menu command 32507 -> 0x00000000"));
    EXPECT_TRUE(r.LogHas("host: memory clean"));
    ExpectCleanRun(r);
}

TEST(HostsimShell, EveryMenuIdRunsCleanly) {
    // All six English ids, and the first and last Norwegian ones. No language is set, so the
    // handlers must accept both ranges in the same session setup.
    for (int id : {32501, 32502, 32503, 32504, 32505, 32506, 32521, 32526}) {
        TempDir home;
        // Commands that show dialogs meet an empty script and are cancelled.
        const auto r = RunHostsim(home, {AddOn(27), "run", std::to_string(id)});
        EXPECT_EQ(r.status, 0) << id << r.err;
        EXPECT_TRUE(r.LogHas("host: menu command " + std::to_string(id) + " -> 0x00000000")) << id << r.log;
        EXPECT_TRUE(r.LogHas("host: memory clean")) << id;
        ExpectCleanRun(r);
    }
}

TEST(HostsimShell, FileSystemStartFailure) {
    TempDir home;
    // The failure belongs to the command, not to hostsim: the status stays 0, and the error shows
    // in the report and in the logged result of the command.
    const auto r = RunHostsim(home, {"--fault", "IO::Init=0x81010300", AddOn(27), "run", "32503"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "report: Fatal Error point: IO::Init()\n");
    EXPECT_TRUE(r.LogHas("host: menu command 32503 -> 0x81060001"));
    // Only the registration's own code-page switch; none for the command.
    EXPECT_EQ(r.Channel("console").size(), 4u);
    ExpectCleanRun(r);
}

TEST(HostsimShell, RegistrationFailingAtTheThirdItem) {
    TempDir home;
    const auto r = RunHostsim(home, {"--fail-call", "RegisterMenu@3=0x81060068", AddOn(27), "menus"});
    EXPECT_EQ(r.status, 0) << r.err;
    // @3 fails the third registration, so only the first two items appear and none after it. The
    // error becomes the result of the registration, and the code pages are still set back, as the
    // last console entry shows.
    EXPECT_EQ(MenuLines(r.out), std::vector<std::string>(kEnglishMenus.begin(), kEnglishMenus.begin() + 2));
    EXPECT_TRUE(r.LogHas("host: menu registration -> 0x81060068"));
    EXPECT_EQ(r.Channel("console").back(), "SetConsoleOutputCP 850");
    ExpectCleanRun(r);
}

TEST(HostsimShell, ConsoleRefusingUtf8) {
    TempDir home;
    // The two pages differ, so mixing up input and output would be noticed. With UTF-8 refused,
    // the channel holds two entries in place of the usual four.
    const auto r = RunHostsim(home, {"--console-no-utf8", "--console", "437,865", AddOn(27), "menus"});
    EXPECT_EQ(MenuLines(r.out), kEnglishMenus);
    EXPECT_EQ(r.Channel("console"), (std::vector<std::string>{"SetConsoleCP 437", "SetConsoleOutputCP 865"}))
        << "the pages are only set back";
}

TEST(HostsimShell, LanguageFailureAndChangeBetweenCalls) {
    {
        TempDir home;
        const auto r =
            RunHostsim(home, {"--language", "NOR", "--fail-call", "APPL=0x81060001", AddOn(27), "menus"});
        EXPECT_EQ(MenuLines(r.out), kEnglishMenus) << "a failed language call means English";
    }
    {
        TempDir home;
        // The languages are handed out call by call: the menu texts are chosen with ENG, and a
        // later query gets NOR. The handlers therefore carry the Norwegian ids although the items
        // are English.
        const auto r = RunHostsim(home, {"--language", "ENG,NOR", AddOn(27), "menus"});
        EXPECT_EQ(MenuLines(r.out), kEnglishMenus);
        EXPECT_NE(r.out.find("handler 32521"), std::string::npos) << "handlers asked the language again";
        EXPECT_EQ(r.out.find("handler 32501"), std::string::npos);
    }
}

TEST(HostsimShell, EntriesBeforeTheTableAndEmptySlots) {
    TempDir home;
    // The entries are called once before the host hands over its table and must fail with an error
    // or 0. The normal registration follows in the same run, so the early calls may leave nothing
    // behind that disturbs it.
    auto r = RunHostsim(home, {"--call-before-table", AddOn(27), "menus"});
    EXPECT_TRUE(r.LogHas("host: before the table: environment check -> 0"));
    EXPECT_TRUE(r.LogHas("host: before the table: menu registration -> 0x81060001"));
    EXPECT_TRUE(r.LogHas("host: before the table: initialisation -> 0x81060001"));
    EXPECT_TRUE(r.LogHas("host: before the table: release -> 0x81060001"));
    EXPECT_EQ(MenuLines(r.out), kEnglishMenus) << "afterwards everything works";
    // An empty slot is treated by its use: a missing RegisterMenu makes the registration fail with
    // an error code, while a missing Report is passed over.
    r = RunHostsim(home, {"--blank-slot", "RegisterMenu", AddOn(27), "menus"});
    EXPECT_TRUE(r.LogHas("host: menu registration -> 0x81060387")) << r.log;
    EXPECT_TRUE(MenuLines(r.out).empty());
    // The same command prints a report line in UnknownMenuIdIsReported, so the empty output here
    // comes from the blank slot.
    r = RunHostsim(home, {"--blank-slot", "Report", AddOn(27), "run", "32507"});
    EXPECT_EQ(r.out, "") << "an empty report entry is simply not called";
    ExpectCleanRun(r);
}

} // namespace
