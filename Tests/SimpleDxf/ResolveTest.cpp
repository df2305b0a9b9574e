// Block reference resolution, 2D/3D classification and layer binding.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

// The failure text is compared in full, so a test can't pass by failing for the wrong reason. The
// name must be unique and usable in a test name.
struct FailCase {
    const char* name;
    std::string text;
    const char* failure;
};

class DxfResolutionFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(DxfResolutionFailure, FailsWithItsText) {
    Reader r;
    EXPECT_FALSE(load(r, GetParam().text));
    EXPECT_EQ(r.failure_text, GetParam().failure);
}

// Blocks are resolved even when nothing inserts them, so a bad reference in an unused block fails
// the whole load. Block names must match in letter case: "door" doesn't find "Door". In the
// two-block case A leads to B and B back to A, so the circle closes only at the second step and a
// check for self-reference alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DxfResolutionFailure,
    ::testing::Values(
        FailCase{"undefined_in_model_space", drawing(insert("Nowhere")), "unknown reference"},
        FailCase{"undefined_in_unused_block", drawing("", block("A", insert("Nowhere"))),
                 "unknown reference"},
        FailCase{"letter_case_differs", drawing(insert("door"), block("Door", "")), "unknown reference"},
        FailCase{"no_blocks_section", drawing(insert("A")), "unknown reference"},
        FailCase{"self_insert", drawing(insert("A"), block("A", insert("A"))), "Circular references!"},
        FailCase{"two_blocks_insert_each_other",
                 drawing(insert("A"), block("A", insert("B")) + block("B", insert("A"))),
                 "Circular references!"},
        FailCase{"circle_reached_only_from_a_block", drawing("", block("A", insert("A"))),
                 "Circular references!"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// C is reached from model space, through A and through B. Only a block still being walked makes a
// circle; one that is already finished may be met again. A check that merely asked whether C had
// been seen before would reject this drawing.
TEST(DxfResolution, BlockInsertedTwiceOrByTwoBlocksIsNoCircle) {
    Reader r;
    ASSERT_TRUE(load(
        r, drawing(insert("A") + insert("B") + insert("C"),
                   block("A", insert("C")) + block("B", insert("C")) + block("C", lines({"0", "LINE"})))));
    EXPECT_TRUE(r.failure_text.empty());
    for (const auto& e : r.entities) {
        const auto& i = as<Insert>(e);
        ASSERT_NE(i.block, nullptr);
        // The INSERT points at the very block held in the reader's map, not at a copy.
        EXPECT_EQ(i.block, r.blocks.at(i.block_name).get());
        EXPECT_EQ(i.resolve_state, 0u); // model-space entities are never marked
    }
    // The LINE in C was reached through an INSERT, so it carries the finished mark 2.
    EXPECT_EQ(r.blocks.at("C")->entities[0]->resolve_state, 2u);
}

TEST(DxfResolution, FailureTextIsClearedByASuccessfulLoad) {
    // The same Reader is used twice on purpose: the text left by the first load must not survive
    // the second.
    Reader r;
    EXPECT_FALSE(load(r, drawing(insert("X"))));
    EXPECT_TRUE(load(r, drawing(lines({"0", "LINE"}))));
    EXPECT_TRUE(r.failure_text.empty());
}

// Nesting far deeper than a machine stack of recursive calls would allow.
TEST(DxfResolution, ThousandsOfNestedBlocksResolve) {
    constexpr int depth = 50000;
    std::string blocks;
    // B0 inserts B1, B1 inserts B2 and so on down to B50000, which holds a LINE with z = 1 at both
    // ends and is therefore 2D. That one result has to travel up through 50000 INSERTs.
    for (int i = 0; i < depth; ++i)
        blocks += block("B" + std::to_string(i), insert("B" + std::to_string(i + 1)));
    blocks += block("B" + std::to_string(depth), lines({"0", "LINE", "30", "1", "31", "1"}));
    Reader r;
    ASSERT_TRUE(load(r, drawing(insert("B0"), blocks)));
    const auto& top = as<Insert>(r.entities[0]);
    // each INSERT takes its flags from the INSERT below it, down to the 2D line
    EXPECT_EQ(top.is_2d, 1);
    EXPECT_EQ(top.is_3d, 0);

    // Closes the chain into a ring: B50000 will insert Loop, and Loop inserts B0.
    blocks += block("Loop", insert("B0"));
    const std::string looped =
        drawing(insert("B0"), blocks)
            .replace(drawing(insert("B0"), blocks).find(lines({"0", "LINE", "30", "1", "31", "1"})), 0,
                     insert("Loop"));
    Reader r2;
    EXPECT_FALSE(load(r2, looped));
    EXPECT_EQ(r2.failure_text, "Circular references!");
}

// Both flags can be 0, for entities that count as neither 2D nor 3D.
struct ClassCase {
    const char* name;
    std::string entity;
    int is_2d;
    int is_3d;
};

class DxfClassification : public ::testing::TestWithParam<ClassCase> {};

TEST_P(DxfClassification, GivesTheFlags) {
    Reader r;
    ASSERT_TRUE(load(r, drawing(GetParam().entity)));
    // Each case must give exactly one entity, so vertices and SEQEND are not counted and the flags
    // checked below belong to the entity under test.
    ASSERT_EQ(r.entities.size(), 1u);
    EXPECT_EQ(r.entities[0]->is_2d, GetParam().is_2d);
    EXPECT_EQ(r.entities[0]->is_3d, GetParam().is_3d);
}

// A circle or arc counts as 3D once an extrusion component beyond the tolerance is written, even
// the usual 0, 0, 1; with none written it is 2D. A line is 3D when its ends differ in z by more
// than the tolerance: 0.00001 is still flat, 0.00002 is not. A point is 2D at any height. A
// polyline follows its first vertex, so the 64 on a second vertex changes nothing, and without
// vertices it is neither.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DxfClassification,
    ::testing::Values(
        ClassCase{"circle_plain", lines({"0", "CIRCLE", "40", "1"}), 1, 0},
        ClassCase{"circle_usual_extrusion_written",
                  lines({"0", "CIRCLE", "210", "0", "220", "0", "230", "1"}), 0, 1},
        ClassCase{"circle_extrusion_within_tolerance", lines({"0", "CIRCLE", "230", "0.00001"}), 1, 0},
        ClassCase{"arc_negative_extrusion", lines({"0", "ARC", "220", "-0.5"}), 0, 1},
        ClassCase{"point_plain", lines({"0", "POINT", "30", "100"}), 1, 0},
        ClassCase{"line_flat", lines({"0", "LINE", "30", "5", "31", "5"}), 1, 0},
        ClassCase{"line_rising", lines({"0", "LINE", "30", "0", "31", "0.00002"}), 0, 1},
        ClassCase{"line_within_tolerance", lines({"0", "LINE", "30", "0", "31", "0.00001"}), 1, 0},
        ClassCase{"text", lines({"0", "TEXT", "1", "x"}), 0, 0},
        ClassCase{"polyline_empty", lines({"0", "POLYLINE", "0", "SEQEND"}), 0, 0},
        ClassCase{"polyline_first_vertex_3d",
                  lines({"0", "POLYLINE", "0", "VERTEX", "70", "32", "0", "VERTEX", "0", "SEQEND"}), 0, 1},
        ClassCase{"polyline_first_vertex_2d",
                  lines({"0", "POLYLINE", "0", "VERTEX", "0", "VERTEX", "70", "64", "0", "SEQEND"}), 1, 0},
        ClassCase{"lwpolyline", lines({"0", "LWPOLYLINE", "90", "1", "10", "1", "20", "1"}), 1, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DxfClassification, InsertCombinesTheBlockEntities) {
    Reader r;
    // Mixed holds a flat LINE and one rising from 0 to 1. On an INSERT, is_2d and is_3d mean that
    // at least one entity of the block is of that kind, and all_2d and all_3d that every one is,
    // so Mixed sets the first two and clears the others.
    ASSERT_TRUE(
        load(r, drawing(insert("Mixed") + insert("Empty") + insert("Flat"),
                        block("Mixed", lines({"0", "LINE", "0", "LINE", "31", "1"})) + block("Empty", "") +
                            block("Flat", lines({"0", "CIRCLE", "0", "TEXT"})))));
    const auto& mixed = as<Insert>(r.entities[0]);
    EXPECT_EQ(std::vector<int>({mixed.is_2d, mixed.is_3d, mixed.all_2d, mixed.all_3d}),
              std::vector<int>({1, 1, 0, 0}));
    // With no entities there is nothing to set the "is" flags and nothing to clear the "all"
    // flags, which gives 0, 0, 1, 1.
    const auto& empty = as<Insert>(r.entities[1]);
    EXPECT_EQ(std::vector<int>({empty.is_2d, empty.is_3d, empty.all_2d, empty.all_3d}),
              std::vector<int>({0, 0, 1, 1}));
    const auto& flat = as<Insert>(r.entities[2]);
    // the TEXT is neither 2D nor 3D, so not all entities are 2D
    EXPECT_EQ(std::vector<int>({flat.is_2d, flat.is_3d, flat.all_2d, flat.all_3d}),
              std::vector<int>({1, 0, 0, 0}));
}

TEST(DxfLayers, EntitiesGetTheirLayerWhenTheTableHasIt) {
    // The table lists only "Roads", so the LINE on "roads" tests that layer names are matched by
    // letter case as well.
    const std::string tables =
        lines({"0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "Roads", "62", "3", "0", "ENDTAB"});
    Reader r;
    ASSERT_TRUE(load(r, drawing(lines({"0", "LINE", "8", "Roads", "0", "LINE", "8", "roads", "0", "POLYLINE",
                                       "8", "Roads", "0", "VERTEX", "8", "Roads", "0", "SEQEND"}),
                                block("B", lines({"0", "POINT", "8", "Roads"})), tables)));
    // Entities are bound to the table's own entry, so the addresses are compared. The pointers
    // hold only as long as that entry stays in the table.
    const Layer* roads = &r.tables.layers.entries.at("Roads");
    EXPECT_EQ(r.entities[0]->layer, roads);
    EXPECT_EQ(r.entities[1]->layer, nullptr); // no entry of that exact name; the load still succeeds
    EXPECT_EQ(r.entities[2]->layer, roads);
    EXPECT_EQ(as<Polyline>(r.entities[2]).vertices[0].layer, nullptr); // vertices are not resolved
    // Entities inside a block get their layer even though nothing in this drawing inserts the
    // block.
    EXPECT_EQ(r.blocks.at("B")->entities[0]->layer, roads);
}

} // namespace
