/*
 * Checks how dialog scripts are read, without opening a dialog. A table of single lines is parsed
 * one by one and each verdict compared, and one longer script is parsed, expanded and then walked
 * with Peek and Next until nothing is left.
 */
#include "dialogs/DialogScript.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    // Also handed to NameBy for the test's name, so two cases should not share a text.
    const char* text;
    bool ok;
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, AreCheckedWhenTheScriptIsRead) {
    HostSim::Script script;
    std::string error;
    EXPECT_EQ(script.Parse(GetParam().text, &error), GetParam().ok) << error;
    if (!GetParam().ok) {
        // rfind from position 0 tests for a prefix. Each case is a single line, so its error must
        // begin with line number 1.
        EXPECT_EQ(error.rfind("1: ", 0), 0u) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Script, ScriptLines,
    ::testing::Values(LineCase{"dialog 32502", true}, LineCase{"dialog 32502/32522", true},
                      LineCase{"dialog", false}, LineCase{"dialog x", false},
                      LineCase{"dialog 32502/", false}, LineCase{"click 1", true}, LineCase{"click", false},
                      LineCase{"click one", false}, LineCase{"type 48 7", true},
                      LineCase{"type 103 \"a b\"", true}, LineCase{"type 103", false},
                      LineCase{"choose 60 12", true}, LineCase{"choose 60 x", false},
                      LineCase{"toggle 25", true}, LineCase{"ask 32", true}, LineCase{"cancel", true},
                      LineCase{"cancel 2", false}, LineCase{"expect 103 disabled", true},
                      LineCase{"expect 103 value 7", true}, LineCase{"expect 103 text \"x\"", true},
                      LineCase{"expect 103 image x", false}, LineCase{"expect 103 purple", false},
                      LineCase{"chooser folder /tmp", true}, LineCase{"chooser folder-file /tmp/a.txt", true},
                      LineCase{"chooser file cancel", true}, LineCase{"chooser zip /tmp/a.zip", false},
                      LineCase{"type 103 \"open", false}, LineCase{"jump 3", false},
                      LineCase{"# a comment", true}, LineCase{"   ", true}),
    TestSupport::NameBy<&LineCase::text>());

TEST(Script, KeepsLineNumbersAndExpandsTheHomeFolder) {
    HostSim::Script script;
    std::string error;
    ASSERT_TRUE(
        script.Parse("# settings\r\ndialog 32502\r\n\r\nchooser folder \"{home}/My maps\"\r\n", &error));
    // Replaces "{home}" in the parsed steps, so it has to run before they are read.
    script.Expand("/h", "/a");
    ASSERT_NE(script.Peek(), nullptr);
    // Comments and blank lines yield no step but still count, so the first step has number 2.
    EXPECT_EQ(script.Peek()->number, 2);
    EXPECT_EQ(script.Peek()->text, "dialog 32502");
    script.Next();
    // The arguments leave out the action's own word: args[0] is "folder", args[1] the path.
    EXPECT_EQ(script.Peek()->args[1], "/h/My maps");
    script.Next();
    EXPECT_EQ(script.Peek(), nullptr);
    EXPECT_EQ(script.Remaining(), 0u);
}

} // namespace
