#include "shell/MenuCommandHandler.hpp"

#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "Win/Console.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using TestSupport::InProcessHost;

// Sets the id alone and leaves the other fields at their defaults.
API::MenuParams Params(Int32 id) {
    API::MenuParams p;
    p.listId = id;
    return p;
}

// A command has two ids, 20 apart: 32501 and 32521 both select MenuWebsiteLogin. The table lists
// the lower one and the loop derives the other.
TEST(MenuDispatch, BothIdsOfARowSelectTheCommand) {
    struct Case {
        Int32 english;
        CommandMethod method;
    };
    const Case cases[] = {
        {32501, &CommandSet::MenuWebsiteLogin},        {32502, &CommandSet::MenuImportMap},
        {32503, &CommandSet::MenuTerrainSettingsOpen}, {32504, &CommandSet::MenuHelpOpen},
        {32505, &CommandSet::MenuSupportOpen},         {32506, &CommandSet::MenuAboutOpen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindMenuCommand(c.english), c.method) << c.english;
        EXPECT_EQ(FindMenuCommand(c.english + 20), c.method) << c.english + 20;
    }
    // These lie at the edges of the two id runs, 32501 to 32506 and 32521 to 32526, and between
    // them. An unknown id gives a null method pointer, which callers must test before use.
    for (Int32 unknown : {32500, 32507, 32511, 32520, 32527, 0, -1})
        EXPECT_EQ(FindMenuCommand(unknown), nullptr) << unknown;
}

// An unknown id counts as handled: the result is NoError and the report is the only sign. The file
// system must be closed again on this path too.
TEST(MenuHandler, UnknownIdIsReportedAndRunsNothing) {
    InProcessHost host({HostSim::ShellModule()});
    PlatformControl::BeginTracking();
    const auto params = Params(32507);
    EXPECT_EQ(MenuCommandHandler(&params), NoError);
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"Tibrova / MenuCommandHandler# unknown code???"});
    EXPECT_FALSE(PlatformControl::FileSystemStarted());
    EXPECT_TRUE(PlatformControl::EndTracking().Clean());
}

TEST(MenuHandler, CommandRunsWithUtf8ConsoleOnAFreshObject) {
    InProcessHost host({HostSim::ShellModule()});
    // Input and output pages differ on purpose, so that restoring one from the other would show.
    PlatformControl::SetConsole(850, 437, true);
    PlatformControl::BeginTracking();
    UINT seen = 0;
    bool started = false;
    const auto params = Params(32523);
    const GSErrCode r = HandleMenuCommand(&params, [&](Int32 id) -> CommandRunner {
        EXPECT_EQ(id, 32523);
        return [&](CommandSet&) {
            // Both values have to be taken while the command runs, since the pages and the file
            // system are put back before HandleMenuCommand returns.
            seen = GetConsoleOutputCP();
            started = PlatformControl::FileSystemStarted();
        };
    });
    EXPECT_EQ(r, NoError);
    EXPECT_EQ(seen, 65001u);
    EXPECT_TRUE(started);
    EXPECT_EQ(GetConsoleCP(), 850u);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    const auto memory = PlatformControl::EndTracking();
    EXPECT_TRUE(memory.Clean());
    EXPECT_EQ(memory.blocksAllocated, 1u) << "one command object from the memory manager";
}

// The first round throws a std::exception, whose text is reported, and the second throws an int,
// which has no text and is reported as "unknown exception". Neither may reach the caller, and the
// result stays NoError.
TEST(MenuHandler, ExceptionEndsOnlyTheCommand) {
    InProcessHost host({HostSim::ShellModule()});
    PlatformControl::SetConsole(850, 850, true);
    PlatformControl::BeginTracking();
    const auto params = Params(32502);
    for (int kind = 0; kind < 2; ++kind) {
        host.ClearReports();
        const GSErrCode r = HandleMenuCommand(&params, [&](Int32) -> CommandRunner {
            return [kind](CommandSet&) {
                // The text holds a "%s" to show that it is passed as an argument. Used as the
                // format itself, it would make the report read an argument that was never given.
                if (kind == 0)
                    throw std::runtime_error("the file %s is gone");
                throw 42;
            };
        });
        EXPECT_EQ(r, NoError);
        ASSERT_EQ(host.Reports().size(), 1u);
        EXPECT_EQ(host.Reports()[0], kind == 0
                                         ? "Tibrova / MenuCommandHandler# exception: the file %s is gone"
                                         : "Tibrova / MenuCommandHandler# exception: unknown exception");
        EXPECT_EQ(host.ReportFormats()[0], "Tibrova / MenuCommandHandler# exception: %s")
            << "the exception text travels as a value";
        EXPECT_EQ(GetConsoleCP(), 850u);
        EXPECT_FALSE(PlatformControl::FileSystemStarted());
    }
    EXPECT_TRUE(PlatformControl::EndTracking().Clean()) << "the command object is freed";
}

// A report call that fails the way a host out of memory would.
void ThrowingReport(API::HostToken, const GS::UniString*, Int32, ...) {
    throw std::bad_alloc();
}

// Here a second exception leaves the report of the first one. The object must still be freed, the
// pages restored and the file system ended, so this clean-up may not depend on the report call
// returning.
TEST(MenuHandler, AReportThatThrowsStillFreesTheCommandObject) {
    InProcessHost host({HostSim::ShellModule()});
    host.SetSlot(API::Slot::Report, reinterpret_cast<API::FuncPtr>(&ThrowingReport));
    PlatformControl::SetConsole(850, 850, true);
    PlatformControl::BeginTracking();
    const auto params = Params(32503);
    const GSErrCode r = HandleMenuCommand(&params, [&](Int32) -> CommandRunner {
        return [](CommandSet&) { throw std::runtime_error("command failed"); };
    });
    EXPECT_EQ(r, NoError);
    EXPECT_EQ(GetConsoleCP(), 850u);
    EXPECT_FALSE(PlatformControl::FileSystemStarted());
    EXPECT_TRUE(PlatformControl::EndTracking().Clean()) << "the command object is freed";
}

TEST(MenuHandler, FileSystemStartFailureRunsNothing) {
    InProcessHost host({HostSim::ShellModule()});
    PlatformControl::SetConsole(850, 850, true);
    PlatformControl::ClearFaults();
    PlatformControl::AddFault({"IO::Init", "", 0, static_cast<GSErrCode>(0x81010300u), -1, 0});
    std::vector<std::string> console;
    // Collects the lines of the console channel alone; an empty list later proves that the file
    // system is started before the code pages are touched.
    PlatformControl::SetLogSink([&](std::string_view channel, std::string_view text) {
        if (channel == "console")
            console.emplace_back(text);
    });
    bool ran = false;
    const auto params = Params(32503);
    const GSErrCode r =
        HandleMenuCommand(&params, [&](Int32) -> CommandRunner { return [&](CommandSet&) { ran = true; }; });
    PlatformControl::SetLogSink(nullptr);
    PlatformControl::ClearFaults();
    // The caller gets the general API error 0x81060001, not the 0x81010300 with which IO::Init
    // failed.
    EXPECT_EQ(r, static_cast<GSErrCode>(0x81060001u));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(console.empty()) << "no code-page change";
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"Fatal Error point: IO::Init()"});
}

TEST(MenuHandler, FileSystemEndFailureIsReported) {
    InProcessHost host({HostSim::ShellModule()});
    PlatformControl::ClearFaults();
    PlatformControl::AddFault({"IO::End", "", 0, static_cast<GSErrCode>(0x81010300u), -1, 0});
    // An unknown id alone would end with NoError, so the error result can come only from IO::End.
    // Both reports are kept, in the order in which they arose.
    const auto params = Params(32507);
    EXPECT_EQ(MenuCommandHandler(&params), static_cast<GSErrCode>(0x81060001u));
    PlatformControl::ClearFaults();
    EXPECT_EQ(host.Reports(), (std::vector<std::string>{"Tibrova / MenuCommandHandler# unknown code???",
                                                        "Fatal Error point: IO::End()"}));
}

TEST(MenuHandler, NoMemoryForTheCommandObject) {
    InProcessHost host({HostSim::ShellModule()});
    PlatformControl::ClearFaults();
    // Without memory for the object the runner is not called. The failure shows up as one report,
    // while the result stays NoError.
    PlatformControl::AddFault({"MemoryManager::Allocate", "", 1, 0, -1, 0});
    bool ran = false;
    const auto params = Params(32501);
    EXPECT_EQ(
        HandleMenuCommand(&params, [&](Int32) -> CommandRunner { return [&](CommandSet&) { ran = true; }; }),
        NoError);
    PlatformControl::ClearFaults();
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.Reports().size(), 1u);
}

} // namespace
