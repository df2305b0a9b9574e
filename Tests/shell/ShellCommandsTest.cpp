#include "ShellCommands.hpp"

#include "Hostsim.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;

TEST(RunShellCommand, EachArgumentArrivesUnchanged) {
    TempDir dir;
    const std::string out = dir / "args.txt";
    const std::vector<std::string> texts = {"two words", "it's \"quoted\"", "$HOME; rm -rf /tmp/x", "*.zip", "",
                                            "ø and ü", "-x", "a\\b\\"};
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

TEST(RunShellCommand, ProgramThatCannotStart) {
    GS::Array<GS::UniString> args;
    EXPECT_NE(RunShellCommand(GS::UniString("/nonexistent/program"), args), 0);
    EXPECT_NE(RunShellCommand(GS::UniString("no-such-program-anywhere"), args), 0);
}

TEST(OpenWithDefaultHandler, HandsOneValueToXdgOpen) {
    TempDir dir;
    const std::string bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const std::string record = dir / "opened.txt";
    WriteFile(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    EXPECT_TRUE(OpenWithDefaultHandler(GS::UniString("https://example.com/shop?a=1&b=2 x")));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(ReadFile(record), "https://example.com/shop?a=1&b=2 x\n");
}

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
    EXPECT_EQ(GS::Utf16ToUtf8(BuildWindowsCommandLine(GS::UniString("powershell.exe"), args)),
              "powershell.exe -Path \"C:\\maps\\Oslo 2023.zip\"");
}

} // namespace
