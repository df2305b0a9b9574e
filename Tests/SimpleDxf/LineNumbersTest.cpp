// Line numbers of the file as the reader goes: each pair's, each entity's, and the failure's.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using SimpleDxf::Reader;

namespace {

std::vector<std::int32_t> pair_lines(std::string_view text) {
    Reader r;
    r.bytes = bytes_of(text);
    r.position = 0;
    std::vector<std::int32_t> out;
    while (r.read_pair())
        out.push_back(r.pair.line);
    out.push_back(r.pair.line); // at the end of the data: the line after the last
    return out;
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::int32_t> lines; // of each pair's code line, then the end of the data
};

class DxfPairLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DxfPairLines, CountTheFilesLineEnds) {
    EXPECT_EQ(pair_lines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, DxfPairLines,
    ::testing::Values(LineCase{"lf", "0\nLINE\n8\nA\n", {1, 3, 5}},
                      LineCase{"crlf", "0\r\nLINE\r\n8\r\nA\r\n", {1, 3, 5}},
                      LineCase{"lone_cr", "0\rLINE\r8\rA\r", {1, 3, 5}},
                      // LF CR ends one line and reads an empty one.
                      LineCase{"lf_cr", "0\n\r8\nA\n", {1, 3, 5}},
                      LineCase{"no_last_line_end", "0\nLINE\n8\nA", {1, 3, 4}},
                      // A code line the fast path does not take (spaces after the digits,
                      // leading zero) is counted alike.
                      LineCase{"general_code_lines", "0 \nLINE\n010\nA\n8\nB\n", {1, 3, 5, 7}},
                      // The 1030 characters are one line of the file: the split-off rest is read
                      // as the next code line, still on line 2.
                      LineCase{"long_line", "0\n" + std::string(1030, 'x') + "\n8\nA\n", {1, 2, 4, 5}},
                      LineCase{"nul_byte", std::string("0\nLI\0NE\n8\nA\n", 12), {1, 3, 5}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DxfLineNumbers, EntitiesAndVerticesKeepTheLineTheyStartAt) {
    // line 1: "0"/SECTION, 3: "2"/BLOCKS, 5: "0"/BLOCK ...
    const std::string text = drawing(lines({"0", "LINE", "8", "L", "0", "POLYLINE", "0", "VERTEX", "10", "1",
                                            "0", "VERTEX", "10", "2", "0", "SEQEND"}),
                                     block("B", lines({"0", "CIRCLE", "40", "1"})));
    Reader r;
    ASSERT_TRUE(load(r, text));
    ASSERT_EQ(r.blocks.size(), 1u);
    // The block's header is 14 lines from line 5, so its CIRCLE starts at line 19.
    EXPECT_EQ(r.blocks.begin()->second->entities.at(0)->line, 19);
    ASSERT_EQ(r.entities.size(), 2u);
    // BLOCKS ends with ENDBLK (4 lines) and ENDSEC at 27; ENTITIES starts at 29, its LINE at 33.
    EXPECT_EQ(r.entities[0]->line, 33);
    EXPECT_EQ(r.entities[1]->line, 37);
    const auto& polyline = as<SimpleDxf::Polyline>(r.entities[1]);
    ASSERT_EQ(polyline.vertices.size(), 2u);
    EXPECT_EQ(polyline.vertices[0].line, 39);
    EXPECT_EQ(polyline.vertices[1].line, 43);
}

struct FailureCase {
    const char* name;
    std::string text;
    std::string failure_text; // as the resolution gives it, unchanged
    std::int32_t failure_line;
};

class DxfFailureLine : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DxfFailureLine, NamesTheLineWhereTheLoadFailed) {
    Reader r;
    EXPECT_FALSE(load(r, GetParam().text));
    EXPECT_EQ(r.failure_text, GetParam().failure_text);
    EXPECT_EQ(r.failure_line, GetParam().failure_line);
    // A later successful load clears it.
    EXPECT_TRUE(load(r, drawing(lines({"0", "LINE"}))));
    EXPECT_EQ(r.failure_line, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DxfFailureLine,
    ::testing::Values(
        // The data ends inside the LINE: the line after the last is where reading stopped.
        FailureCase{"data_ends", lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A"}), "", 9},
        FailureCase{"empty", "", "", 1},
        // The INSERT at line 5 of ENTITIES names no block.
        FailureCase{"unknown_block", drawing(lines({"0", "LINE", "0", "INSERT", "2", "Nowhere"})),
                    "unknown reference", 7},
        // Blocks B (from line 5, its INSERT of A at 19) and A (from 35, its INSERT of B at 49):
        // resolving A's INSERT of B meets A again inside B, so B's INSERT is refused there.
        FailureCase{"circular", drawing(insert("A"), block("B", insert("A")) + block("A", insert("B"))),
                    "Circular references!", 49}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
