/*
 * Runs real child processes to check how programs are started, and compares the Windows quoting as
 * plain text. Small shell scripts and an argument dumper stand in for the tools; they report
 * through files, exit statuses and standard error. The tests depend on process-wide state, namely
 * the environment and the list of children, so they restore PATH and expect no unreaped child from
 * earlier work. Where another process writes the evidence, the test polls for it with a time
 * limit.
 */
#include "shell/ShellCommands.hpp"

#include "Hostsim.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;

// The first argument names the output file, and the program writes the others to it, one per line.
// Shell characters, the empty text and the trailing backslash would be lost or altered if a shell
// parsed the line again. The status equals the number of texts, here 8.
TEST(RunShellCommand, EachArgumentArrivesUnchanged) {
    TempDir dir;
    const std::string out = dir / "args.txt";
    const std::vector<std::string> texts = {
        "two words", "it's \"quoted\"", "$HOME; rm -rf /tmp/x", "*.zip", "", "ø and ü", "-x", "a\\b\\"};
    GS::Array<GS::UniString> args;
    args.Push(GS::UniString::FromUtf8(out));
    for (const auto& t : texts)
        args.Push(GS::UniString::FromUtf8(t));
    EXPECT_EQ(RunShellCommand(GS::UniString(ARGDUMP_PATH), args), static_cast<int>(texts.size()))
        << "the exit status comes back";
    std::string expected;
    for (const auto& t : texts)
        expected += t + "\n";
    EXPECT_EQ(ReadFile(out), expected);
}

// One name is a path and the other needs a PATH search, so both ways of failing to start are
// covered.
TEST(RunShellCommand, ProgramThatCannotStart) {
    GS::Array<GS::UniString> args;
    EXPECT_NE(RunShellCommand(GS::UniString("/nonexistent/program"), args), 0);
    EXPECT_NE(RunShellCommand(GS::UniString("no-such-program-anywhere"), args), 0);
}

// The text of a file once it holds a whole line; empty after 60 s without one.
std::string WhenWritten(const std::string& path) {
    // 6000 rounds of 10 ms make up the 60 s. The newline at the end is awaited because a file can
    // be seen while its writer is still halfway through a line.
    for (int i = 0; i < 6000; ++i) {
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n')
            return text;
        usleep(10000);
    }
    return "";
}

// PATH with a folder in front, for as long as the object lives.
class PathInFront {
public:
    // The old value is copied, as setenv may invalidate the pointer that getenv returned.
    explicit PathInFront(const std::string& folder) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", (folder + ":" + old_).c_str(), 1);
    }
    ~PathInFront() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(OpenWithDefaultHandler, HandsOneValueToXdgOpenAndReturnsWhileItRuns) {
    TempDir dir;
    const std::string bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const std::string record = dir / "opened.txt";
    const std::string release = dir / "release";
    // The stand-in runs until the test lets it go (20 s at most), then records each argument.
    WriteFile(bin + "/xdg-open", "#!/bin/sh\ni=0\nwhile [ ! -e '" + release +
                                     "' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                     "if [ -e '" +
                                     release +
                                     "' ]; then w=released; else w='not released'; fi\n"
                                     "for a in \"$@\"; do printf '%s: %s\\n' \"$w\" \"$a\" >> '" +
                                     record + "'; done\n");
    // A PATH search can start the script only with its execute bit set.
    chmod((bin + "/xdg-open").c_str(), 0755);
    {
        PathInFront path(bin);
        EXPECT_TRUE(OpenWithDefaultHandler(GS::UniString("https://example.com/shop?a=1&b=2 x")));
    }
    // Nothing of this process is left behind: the handler runs on its own, the step between
    // has been reaped.
    errno = 0;
    // With WNOHANG, a running child would give 0 and an unreaped one its pid; -1 with ECHILD means
    // that this process has no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    WriteFile(release, "");
    EXPECT_EQ(WhenWritten(record), "released: https://example.com/shop?a=1&b=2 x\n");
}

TEST(OpenWithDefaultHandler, AnswersFalseWithoutAHandler) {
    TempDir dir;
    const std::string bin = dir / "bin";
    std::filesystem::create_directories(bin + "/xdg-open"); // a folder of that name is no program
    WriteFile(dir / "xdg-open", "#!/bin/sh\n");             // nor is a file that may not run
    chmod((dir / "xdg-open").c_str(), 0644);
    const std::string old = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH is replaced and not extended, so an xdg-open installed on the machine cannot be found.
    setenv("PATH", (bin + ":" + dir.Path().string()).c_str(), 1);
    const bool opened = OpenWithDefaultHandler(GS::UniString("https://example.com"));
    // Restored before the checks, so a failure cannot leave the short PATH to later tests.
    setenv("PATH", old.c_str(), 1);
    EXPECT_FALSE(opened);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Whether a process is gone (or only a zombie waiting for its new parent to reap it).
bool Gone(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return stat.empty() || close == std::string::npos || stat.compare(close, 4, ") Z ") == 0;
}

TEST(RunToolCommand, TheToolDiesWithTheProcessThatStartedIt) {
    TempDir dir;
    const std::string pidFile = dir / "tool.pid";
    // A stand-in for the host: a child of this test that starts a long tool and is then killed.
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        GS::Array<GS::UniString> args;
        args.Push(GS::UniString("-c"));
        // exec replaces the shell without changing the pid, so the number written by echo is that
        // of the sleep process.
        args.Push(GS::UniString::FromUtf8("echo $$ > '" + pidFile + "'; exec sleep 60"));
        RunToolCommand(GS::UniString("/bin/sh"), args);
        // Leaves without running destructors; otherwise the child's copy of dir could remove the
        // folder the parent still uses.
        _exit(0);
    }
    const std::string text = WhenWritten(pidFile);
    ASSERT_FALSE(text.empty());
    const pid_t tool = static_cast<pid_t>(std::stol(text));
    // Shows that the tool was alive before the kill, without which its absence later would prove
    // nothing.
    EXPECT_FALSE(Gone(tool));
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    bool gone = false;
    // Allows 5 s, 500 rounds of 10 ms, because the tool's end follows that of the host with some
    // delay.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = Gone(tool);
        usleep(10000);
    }
    EXPECT_TRUE(gone) << "the tool outlived the process that started it";
    // Keeps a surviving tool from sleeping on for the rest of its minute after the failure.
    if (!gone)
        kill(tool, SIGKILL);
}

// One variable is both inherited and added, and the added value must win; the other shows that the
// rest of the environment still reaches the tool. A tool killed by a signal reports 128 plus its
// number, so signal 9 gives 137.
TEST(RunToolCommand, GivesTheStatusTheStartOfStandardErrorAndTheAddedEnvironment) {
    setenv("TIBROVA_TOOL_TEST", "inherited", 1);
    setenv("TIBROVA_TOOL_KEPT", "kept", 1);
    struct Case {
        const char* script;
        int status;
        std::string errorHead;
    };
    const Case cases[] = {
        {"echo \"first line\" >&2; echo second >&2; echo out; exit 3", 3, "first line\nsecond\n"},
        {"printf '%s %s' \"$TIBROVA_TOOL_TEST\" \"$TIBROVA_TOOL_KEPT\" >&2", 0, "added kept"},
        // More than the head holds: the rest is read (the tool is never blocked) and dropped.
        {"head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1", 1, std::string(kToolErrorHeadBytes, 'x')},
        {"kill -9 $$", 128 + 9, ""},
    };
    GS::Array<GS::UniString> environment;
    environment.Push(GS::UniString("TIBROVA_TOOL_TEST=added"));
    for (const auto& c : cases) {
        GS::Array<GS::UniString> args;
        args.Push(GS::UniString("-c"));
        args.Push(GS::UniString::FromUtf8(c.script));
        const ToolRun run = RunToolCommand(GS::UniString("sh"), args, environment);
        EXPECT_EQ(run.status, c.status) << c.script;
        EXPECT_EQ(run.errorHead, c.errorHead) << c.script;
    }
    unsetenv("TIBROVA_TOOL_TEST");
    unsetenv("TIBROVA_TOOL_KEPT");
    // 127 is also what a shell returns for a command it cannot find.
    EXPECT_EQ(RunToolCommand(GS::UniString("/nonexistent/program"), {}).status, 127);
    EXPECT_EQ(RunToolCommand(GS::UniString("no-such-program-anywhere"), {}).status, 127);
}

// Quotes appear only around empty texts and texts with a blank, tab or quote. Backslashes are
// doubled only in front of a quote: in a\\"b the two become four and a fifth escapes the quote. A
// trailing backslash is doubled when a closing quote follows it.
TEST(WindowsCommandLine, QuotesByTheParserRules) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"plain", u"plain"},
        {u"", u"\"\""},
        {u"two words", u"\"two words\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"C:\\path with space\\", u"\"C:\\path with space\\\\\""},
        {u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
        {u"C:\\no\\space", u"C:\\no\\space"},
        {u"$x;y&z|w", u"$x;y&z|w"},
        {u"tab\there", u"\"tab\there\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteWindowsArgument(c.in), c.out) << GS::Utf16ToUtf8(c.in);
    GS::Array<GS::UniString> args;
    args.Push(GS::UniString("-Path"));
    args.Push(GS::UniString("C:\\maps\\Oslo 2023.zip"));
    // The backslashes in the path stay single because none of them stands before a quote.
    EXPECT_EQ(GS::Utf16ToUtf8(BuildWindowsCommandLine(GS::UniString("powershell.exe"), args)),
              "powershell.exe -Path \"C:\\maps\\Oslo 2023.zip\"");
}

} // namespace
