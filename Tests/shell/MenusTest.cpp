#include "Language.hpp"
#include "Menus.hpp"

#include "FakeHost.hpp"
#include "PlatformControl/Control.hpp"
#include "Win/Console.hpp"

#include <gtest/gtest.h>

namespace TestSupport {
bool operator==(const FakeMenu& a, const FakeMenu& b) {
    return a.itemListId == b.itemListId && a.promptListId == b.promptListId && a.position == b.position &&
           a.flags == b.flags;
}
} // namespace TestSupport

namespace {

using TestSupport::FakeHost;
using TestSupport::FakeMenu;

std::vector<FakeMenu> Expected(int offset) {
    std::vector<FakeMenu> m;
    for (int i = 0; i < 6; ++i)
        m.push_back({32501 + i + offset, 32511 + i + offset, 0, i == 2 ? 3 : 0});
    return m;
}

TEST(Language, OnlyTheExactCodeSelectsNorwegian) {
    struct Case {
        const char* code;
        bool norwegian;
    };
    const Case cases[] = {{"NOR", true}, {"nor", false}, {"NOR ", false}, {" NOR", false}, {"ENG", false}, {"", false}};
    for (const auto& c : cases) {
        FakeHost host;
        host.languages = {c.code};
        EXPECT_EQ(IsNorwegianLanguage(), c.norwegian) << "'" << c.code << "'";
    }
    FakeHost host;
    host.languages = {"NOR"};
    host.applFailure = static_cast<GSErrCode>(0x81060001u);
    EXPECT_FALSE(IsNorwegianLanguage()) << "a failed call means English";
    host.applFailure.reset();
    host.Blank(API::Slot::Environment);
    EXPECT_FALSE(IsNorwegianLanguage()) << "an empty slot means English";
}

TEST(Menus, RegistersSixItemsInOrderInEitherLanguage) {
    for (const char* lang : {"ENG", "NOR"}) {
        FakeHost host;
        host.languages = {lang};
        PlatformControl::SetConsole(850, 437, true);
        EXPECT_EQ(MenusInstall(), NoError);
        EXPECT_EQ(host.menus, Expected(std::string(lang) == "NOR" ? 20 : 0));
        EXPECT_EQ(GetConsoleCP(), 850u);
        EXPECT_EQ(GetConsoleOutputCP(), 437u);
    }
}

TEST(Menus, RegistrationRunsWithUtf8ConsoleAndRestoresIt) {
    FakeHost host;
    UINT seenInput = 0, seenOutput = 0;
    static UINT* in = nullptr;
    static UINT* out = nullptr;
    in = &seenInput;
    out = &seenOutput;
    host.Set(API::Slot::RegisterMenu, reinterpret_cast<API::FuncPtr>(+[](Int32, Int32, Int32, Int32) -> GSErrCode {
                 *in = GetConsoleCP();
                 *out = GetConsoleOutputCP();
                 return NoError;
             }));
    PlatformControl::SetConsole(850, 850, true);
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(seenInput, 65001u);
    EXPECT_EQ(seenOutput, 65001u);
    PlatformControl::SetConsole(850, 850, false);
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(seenInput, 850u) << "pages stay when the system refuses 65001";
    EXPECT_EQ(GetConsoleCP(), 850u);
}

TEST(Menus, FirstFailureStopsTheRegistration) {
    FakeHost host;
    host.failMenuRegistrationAt = 3;
    host.menuFailure = static_cast<GSErrCode>(0x81060068u);
    PlatformControl::SetConsole(852, 853, true);
    EXPECT_EQ(MenusInstall(), static_cast<GSErrCode>(0x81060068u));
    EXPECT_EQ(host.menus.size(), 2u) << "items 3 to 6 stay unregistered";
    EXPECT_EQ(GetConsoleCP(), 852u);
    EXPECT_EQ(GetConsoleOutputCP(), 853u);
    EXPECT_TRUE(host.reports.empty()) << "a failed registration is not reported";
}

TEST(Menus, HandlersFollowTheLanguageAskedAgain) {
    FakeHost host;
    host.languages = {"ENG", "NOR"};
    EXPECT_EQ(MenusInstall(), NoError);
    EXPECT_EQ(MenuHandlersRegister(), NoError);
    EXPECT_EQ(host.menus[0].itemListId, 32501);
    EXPECT_EQ(host.handlers, (std::vector<Int32>{32521, 32522, 32523, 32524, 32525, 32526}));
    EXPECT_EQ(host.applCalls, 2);
}

} // namespace
