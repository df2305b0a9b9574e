#include "shell/Menus.hpp"
#include "shell/Language.hpp"

#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "Win/Console.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

namespace {

using TestSupport::InProcessHost;

// The defaulted comparison lets whole lists be compared at once, so order and number count as well
// as the fields.
struct Menu {
    Int32 itemListId;
    Int32 promptListId;
    Int32 position;
    Int32 flags;
    bool operator==(const Menu&) const = default;
};

// The offset is 0 for English and 20 for Norwegian. With 20, the third item (i = 2) becomes
// {32523, 32533, 0, 3}; it is the only one with flags other than 0.
std::vector<Menu> Expected(int offset) {
    std::vector<Menu> m;
    for (int i = 0; i < 6; ++i)
        m.push_back({32501 + i + offset, 32511 + i + offset, 0, i == 2 ? 3 : 0});
    return m;
}

// The menu items the host registered, in order.
std::vector<Menu> Registered(InProcessHost& host) {
    std::vector<Menu> m;
    for (const auto& r : HostSim::RegisteredMenus(host.Host()))
        m.push_back({r.itemListId, r.promptListId, r.position, r.flags});
    return m;
}

// The host's log lines that start with `prefix`, without it.
std::vector<std::string> Logged(const InProcessHost& host, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : host.Log("host"))
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

// The languages are the host's answers to successive questions, so {"ENG", "NOR"} changes the
// language between two calls.
InProcessHost ShellHost(std::vector<std::string> languages = {"ENG"}) {
    return InProcessHost({HostSim::ShellModule()}, {}, std::move(languages));
}

// The comparison is exact: case and blanks count, and whatever is not "NOR" means English.
TEST(Language, OnlyTheExactCodeSelectsNorwegian) {
    struct Case {
        const char* code;
        bool norwegian;
    };
    const Case cases[] = {{"NOR", true},   {"nor", false}, {"NOR ", false},
                          {" NOR", false}, {"ENG", false}, {"", false}};
    for (const auto& c : cases) {
        InProcessHost host = ShellHost({c.code});
        EXPECT_EQ(IsNorwegianLanguage(), c.norwegian) << "'" << c.code << "'";
    }
    InProcessHost host = ShellHost({"NOR"});
    host.FailCall("APPL=0x81060001");
    EXPECT_FALSE(IsNorwegianLanguage()) << "a failed call means English";
    // The failure rule is lifted first, so that the blank slot alone causes the next English
    // answer.
    host.Host().ClearCallFailures();
    host.Blank(API::Slot::Environment);
    EXPECT_FALSE(IsNorwegianLanguage()) << "an empty slot means English";
}

TEST(Menus, RegistersSixItemsInOrderInEitherLanguage) {
    for (const char* lang : {"ENG", "NOR"}) {
        InProcessHost host = ShellHost({lang});
        PlatformControl::SetConsole(850, 437, true);
        EXPECT_EQ(MenusInstall(), NoError);
        EXPECT_EQ(Registered(host), Expected(std::string(lang) == "NOR" ? 20 : 0));
        EXPECT_EQ(GetConsoleCP(), 850u);
        EXPECT_EQ(GetConsoleOutputCP(), 437u);
    }
}

TEST(Menus, RegistrationRunsWithUtf8ConsoleAndRestoresIt) {
    InProcessHost host = ShellHost();
    UINT seenInput = 0, seenOutput = 0;
    // Only a lambda without captures converts to a plain function pointer, so it reaches the
    // test's variables through these static pointers. They are set anew on each run because they
    // point to locals.
    static UINT* in = nullptr;
    static UINT* out = nullptr;
    in = &seenInput;
    out = &seenOutput;
    host.SetSlot(API::Slot::RegisterMenu,
                 reinterpret_cast<API::FuncPtr>(+[](Int32, Int32, Int32, Int32) -> GSErrCode {
                     *in = GetConsoleCP();
                     *out = GetConsoleOutputCP();
                     return NoError;
                 }));
    PlatformControl::SetConsole(850, 850, true);
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(seenInput, 65001u);
    EXPECT_EQ(seenOutput, 65001u);
    // The last argument makes the simulated system refuse page 65001. Registration must go on with
    // the old pages.
    PlatformControl::SetConsole(850, 850, false);
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(seenInput, 850u) << "pages stay when the system refuses 65001";
    EXPECT_EQ(GetConsoleCP(), 850u);
}

TEST(Menus, FirstFailureStopsTheRegistration) {
    InProcessHost host = ShellHost();
    // Fails the third registration call only, so two items are already in the menu when
    // MenusInstall gives up and passes the host's code on. The pages are restored on this path
    // too.
    host.FailCall("RegisterMenu@3=0x81060068");
    PlatformControl::SetConsole(852, 853, true);
    EXPECT_EQ(MenusInstall(), static_cast<GSErrCode>(0x81060068u));
    EXPECT_EQ(Registered(host).size(), 2u) << "items 3 to 6 stay unregistered";
    EXPECT_EQ(GetConsoleCP(), 852u);
    EXPECT_EQ(GetConsoleOutputCP(), 853u);
    EXPECT_TRUE(host.Reports().empty()) << "a failed registration is not reported";
}

// The two functions ask for the language separately, and the answer is not remembered. The items
// are therefore registered with English ids and the handlers with Norwegian ones; the two "APPL ->
// " log lines confirm two questions.
TEST(Menus, HandlersFollowTheLanguageAskedAgain) {
    InProcessHost host = ShellHost({"ENG", "NOR"});
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(MenuHandlersRegister(), NoError);
    EXPECT_EQ(Registered(host).at(0).itemListId, 32501);
    EXPECT_EQ(Logged(host, "handler installed for "),
              (std::vector<std::string>{"32521", "32522", "32523", "32524", "32525", "32526"}));
    EXPECT_EQ(Logged(host, "APPL -> ").size(), 2u);
}

} // namespace
