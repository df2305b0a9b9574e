/*
 * Writes small text resource files, loads them as modules and reads them back through the
 * RSGetIndString calls and RS::Find. A load gives either a module handle, which is later unloaded,
 * or InvalidResModule with a message.
 */
#include "RS/Resources.hpp"

#include "Hostsim.hpp"

#include <gtest/gtest.h>

namespace {

using TestSupport::TempDir;
using TestSupport::WriteFile;

TEST(Resources, StringListsByTypeAndId) {
    TempDir dir;
    // A block opens with type and id, holds one entry a line and closes with END. Inside quotes, a
    // backslash escapes a quote or another backslash.
    WriteFile(dir / "a.res", "# comment\nSTR# 32501\n\"Tibrova\"\n\"Åpne \\\"x\\\" \\\\ y\"\nEND\n"
                             "DLG 32501 \"Import Map\" 680 400\nbutton 1 580 365 70 23 \"OK\"\nEND\n");
    std::string error;
    const GSResModule m = RS::LoadModule(dir / "a.res", &error);
    ASSERT_NE(m, InvalidResModule) << error;
    GS::UniString text;
    ASSERT_TRUE(RSGetIndString(&text, 32501, 2, m));
    EXPECT_EQ(text.ToUtf8(), "Åpne \"x\" \\ y");
    // String indexes start at 1, so with two strings both 3 and 0 fail; the next call fails on an
    // unknown id.
    EXPECT_FALSE(RSGetIndString(&text, 32501, 3, m));
    EXPECT_FALSE(RSGetIndString(&text, 32501, 0, m));
    EXPECT_FALSE(RSGetIndString(&text, 32502, 1, m));
    // The buffer starts with text in it, so that the failed read can be seen to empty it.
    char buffer[512] = "x";
    EXPECT_FALSE(RSGetIndString_ParamAdapter(buffer, 32000, 1, m));
    EXPECT_STREQ(buffer, "") << "a failed read gives an empty text";
    EXPECT_TRUE(RSGetIndString_ParamAdapter(buffer, 32501, 1, m));
    EXPECT_STREQ(buffer, "Tibrova");
    const RS::Resource* dlg = RS::Find(m, "DLG", 32501);
    ASSERT_NE(dlg, nullptr) << "the same id under another type";
    // The header keeps the words after the id, without their quotes and with numbers still as
    // text.
    EXPECT_EQ(dlg->header, (std::vector<std::string>{"Import Map", "680", "400"}));
    EXPECT_EQ(RS::SplitWords(dlg->lines[0]).back(), "OK");
    RS::UnloadModule(m);
}

TEST(Resources, MalformedFilesAreRefusedWithTheLine) {
    TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"STR# 1\n\"a\"\n", "has no END"},
        {"STR#\nEND\n", ":1: expected"},
        {"STR# x\nEND\n", "bad resource id"},
        {"STR# 1\nEND\nSTR# 1\nEND\n", "duplicate resource"},
    };
    for (const auto& [text, message] : cases) {
        WriteFile(dir / "bad.res", text);
        std::string error;
        EXPECT_EQ(RS::LoadModule(dir / "bad.res", &error), InvalidResModule) << text;
        // The message is searched for a part of its text, as the full one may also hold the path;
        // ":1:" is the line number.
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

} // namespace
