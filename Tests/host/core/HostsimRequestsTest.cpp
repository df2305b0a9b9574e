// hostsim refuses what it cannot do as told, so that a mistyped fault or switch never lets a test
// pass without testing anything: unknown names and values of the wrong kind stop it with status 2
// and a message that names them, before the add-on runs a command.
#include "Hostsim.hpp"

#include <gtest/gtest.h>

namespace {

using TestSupport::AddOn;
using TestSupport::RunHostsim;
using TestSupport::TempDir;

// One command line that must be refused. The options go before the add-on path and the command
// after it; what only labels the row in failure messages.
struct Refusal {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> command; // after the add-on
    const char* message;              // part of the standard error
};

// Each row holds a single mistake, so the message can be tied to it. Misspellings such as
// "IO::Inti" and "mesh.irregualr" are intended and must stay. The menu id rows lie just outside
// the accepted range: 4294967296 is 2^32, one above the largest unsigned 32-bit value, and
// -2147483649 is one below the smallest signed one.
const Refusal kRefusals[] = {
    {"unknown slot",
     {"--fail-call", "RegisterMenus=0x81060068"},
     {"menus"},
     "no host call is named 'RegisterMenus'"},
    {"unknown environment code",
     {"--fail-call", "APLP=0x81060001"},
     {"menus"},
     "no host call is named 'APLP'"},
    {"fail-call without a code", {"--fail-call", "RegisterMenu"}, {"menus"}, "has no '=CODE'"},
    {"unknown fault operation", {"--fault", "IO::Inti=0x81010300"}, {"menus"}, "no operation 'IO::Inti'"},
    {"fault with a bad code", {"--fault", "IO::Init=code"}, {"menus"}, "has a bad code"},
    {"unknown set key",
     {"--set", "mesh.irregualr=never"},
     {"menus"},
     "no host module reads the key 'mesh.irregualr'"},
    {"set without a value", {"--set", "mesh.irregular"}, {"menus"}, "--set takes KEY=VALUE"},
    {"integer expected", {"--set", "stories.first=one"}, {"menus"}, "stories.first must be an integer"},
    {"integer code expected", {"--set", "library.list-fail=0x8106zz"}, {"menus"}, "must be an integer code"},
    {"choice expected",
     {"--set", "mesh.irregular=sometimes"},
     {"menus"},
     "must be auto, never, always or first"},
    {"number list expected", {"--set", "stories.levels=0,three"}, {"menus"}, "numbers separated by \",\""},
    {"reject list expected", {"--set", "elements.reject=2"}, {"menus"}, "K:CODE items"},
    {"split pieces expected", {"--set", "mesh.split=1,x,3"}, {"menus"}, "must be auto, none or pieces"},
    {"flag expected", {"--set", "library.readonly=yes"}, {"menus"}, "must be 0 or 1"},
    {"console pages not numbers",
     {"--console", "437,abc"},
     {"menus"},
     "--console takes two code page numbers"},
    {"console page negative", {"--console", "-1,850"}, {"menus"}, "--console takes two code page numbers"},
    {"console with one page", {"--console", "437"}, {"menus"}, "--console takes IN,OUT"},
    {"menu id beyond 32 bits", {}, {"run", "4294967296"}, "'4294967296' is not a menu id"},
    {"menu id below 32 bits", {}, {"run", "-2147483649"}, "'-2147483649' is not a menu id"},
    {"menu id with a tail", {}, {"run", "32501x"}, "'32501x' is not a menu id"},
};

TEST(HostsimRequests, RefusedWithStatusTwoAndTheReason) {
    for (const auto& c : kRefusals) {
        // A new home for each row keeps files of an earlier run out of the result.
        TempDir home;
        std::vector<std::string> args = c.options;
        args.push_back(AddOn(27));
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto r = RunHostsim(home, args);
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // The command is "menus" in most rows, so a line with "menu " would show that it had run
        // in spite of the refusal. The empty report channel shows that the add-on reported nothing
        // either.
        EXPECT_EQ(r.out.find("menu "), std::string::npos) << c.what << ": no command ran";
        EXPECT_TRUE(r.Channel("report").empty()) << c.what;
    }
}

TEST(HostsimRequests, AHomeThatCannotBeMadeIsRefused) {
    TempDir dir;
    // "file" is a regular file, so no folder can be created below it, whatever rights the test
    // runs with.
    TestSupport::WriteFile(dir / "file", "not a folder");
    const auto r = RunHostsim(dir, {"--home", dir / "file/home", AddOn(27), "menus"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("the home folder " + (dir / "file/home") + " cannot be made"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// What the modules register is accepted: slot names, environment codes, keys and values of
// each kind, and menu ids given signed or unsigned.
TEST(HostsimRequests, KnownNamesAndValuesAreAccepted) {
    // Each row needs at least two strings, because options[1] labels it in the failure messages.
    // "dialog-pictures=" is accepted since an empty value still has its '=', whereas the
    // "mesh.irregular" without one is refused above.
    const std::vector<std::vector<std::string>> accepted = {
        {"--fail-call", "OWLP=0x81060001", "--fail-call", "Environment@9=1", "--fail-call", "LibPartSave=1"},
        {"--fault", "BMAllocateHandle@1000=0", "--fault", "File::Open#nowhere=0x81010300"},
        {"--set", "mesh.irregular=first", "--set", "stories.levels=-3,0,3.5", "--set", "stories.first=-1",
         "--set", "elements.reject=2:0x81060001,3:7", "--set", "mesh.split=1,2,3,1;1,3,4,5/5,1", "--set",
         "library.readonly=0", "--set", "dialog-pictures=", "--set", "library.reported-index=-5"},
        {"--console", "437,865"},
    };
    for (const auto& options : accepted) {
        TempDir home;
        std::vector<std::string> args = options;
        args.push_back(AddOn(27));
        args.push_back("menus");
        const auto r = RunHostsim(home, args);
        EXPECT_EQ(r.status, 0) << options[1] << "\n" << r.err;
        // Status 0 alone would not show that the command ran; the first English menu line does.
        EXPECT_NE(r.out.find("menu 32501 "), std::string::npos) << options[1];
    }
    // These are the outermost ids that still fit 32 bits, signed or unsigned, next to the refused
    // ones above; 0xFFFFFFFF and 4294967295 are the same value in two notations. 32507 is one past
    // the last English item. None belongs to a menu item, so the add-on's report of an unknown
    // code proves that the id was parsed and handed over.
    for (const char* id : {"0xFFFFFFFF", "-2147483648", "4294967295", "32507"}) {
        TempDir home;
        const auto r = RunHostsim(home, {AddOn(27), "run", id});
        EXPECT_EQ(r.status, 0) << id << "\n" << r.err;
        EXPECT_TRUE(r.LogHas("report: Tibrova / MenuCommandHandler# unknown code???")) << id << "\n" << r.log;
    }
}

} // namespace
