#include "FixedRays.hpp"
#include "ModelHelpers.hpp"

#include "placement/BreakLines.hpp"

#include <gtest/gtest.h>

using namespace PlacementTest;

namespace {

const std::vector<Point3d> Area{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
const PlacementTransform Here{};

std::vector<BreakLine> Road(const Model3ds& road, std::vector<BreakLine> lines = {}) {
    AddRoadBreakLines(road, Here, Area, lines);
    return lines;
}

TEST(BreakLines, RoadEdgeRules) {
    struct Case {
        const char* what;
        Model3ds road;
        std::size_t lines;
    };
    const std::vector<Case> cases{
        {"a triangle inside gives its three edges", Triangle({10, 10, 1}, {20, 10, 2}, {20, 20, 3}), 3},
        {"short edges are no lines", Triangle({10, 10, 1}, {10.05f, 10.05f, 2}, {20, 20, 3}), 2},
        // (0,0)-(100,0) runs along the outline; of the two others only the one to (0, 0) tests
        // inside at both ends (a ray from a corner always meets a vertex, and the even-odd rule
        // counts (0, 0) in and (100, 0) out).
        {"edges from outline point to outline point are none", Triangle({0, 0, 1}, {100, 0, 1}, {50, 50, 1}),
         1},
        {"an edge with one end on the outline is one", Triangle({0, 50, 1}, {20, 50, 1}, {20, 60, 1}), 3},
        {"edges reaching outside are none", Triangle({90, 50, 1}, {120, 50, 1}, {90, 60, 1}), 1},
    };
    FixedRays rays({3141, 7777, 1234, 8765});
    for (const auto& c : cases)
        EXPECT_EQ(Road(c.road).size(), c.lines) << c.what;
}

TEST(BreakLines, RoadEndsJoinEarlierLines) {
    std::vector<BreakLine> lines{{{30, 30, 1}, {40, 30, 1}}};
    FixedRays rays({3141, 7777});
    // A road edge whose ends lie 0.0005 from the earlier line's ends.
    Model3ds road =
        ModelOf({MeshOf({{30.0005f, 30.0005f, 5}, {39.9995f, 30, 6}, {35, 40, 7}}, {{0, 1, 2, 0, 0}})});
    AddRoadBreakLines(road, Here, Area, lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].start.x, 30.0);
    EXPECT_EQ(lines[1].start.y, 30.0);
    EXPECT_EQ(lines[1].end.x, 40.0);
    EXPECT_EQ(lines[1].end.y, 30.0);
    EXPECT_FLOAT_EQ(static_cast<float>(lines[1].start.z), 5.0f); // heights stay
}

TEST(BreakLines, SharedRoadEdgeGivesTwoLines) {
    FixedRays rays({3141, 7777});
    Model3ds road = ModelOf(
        {MeshOf({{10, 10, 1}, {20, 10, 1}, {20, 20, 1}, {10, 20, 1}}, {{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}})});
    const auto lines = Road(road);
    ASSERT_EQ(lines.size(), 6u);
    // The diagonal 0-2 of the first face and 2-0 of the second, nothing removed.
    EXPECT_EQ(lines[2].start, lines[3].end);
    EXPECT_EQ(lines[2].end, lines[3].start);
}

TEST(BreakLines, FaceNamingMissingVertexIsSkippedWhole) {
    FixedRays rays({3141, 7777});
    Model3ds road =
        ModelOf({MeshOf({{10, 10, 1}, {20, 10, 1}, {20, 20, 1}}, {{0, 1, 3, 0, 0}, {0, 1, 2, 0, 0}})});
    EXPECT_EQ(Road(road).size(), 3u);
}

TEST(BreakLines, WaterRules) {
    FixedRays rays({3141, 7777, 1234, 8765});
    struct Case {
        const char* what;
        Model3ds water;
        std::vector<BreakLine> before;
        std::size_t added;
    };
    const std::vector<Case> cases{
        {"a lake inside: its later edges meet the first line's ends",
         Triangle({40, 40, 1}, {60, 40, 1}, {50, 60, 1}),
         {},
         1},
        {"an edge 0.5 from a road end is none",
         Triangle({40, 40, 1}, {60, 40, 1}, {50, 60, 1}),
         {{{40.5, 40.2, 0}, {10, 10, 0}}},
         1},
        {"two edges sharing a vertex: the second is none",
         Triangle({40, 40, 1}, {40.5f, 55, 1}, {41, 70, 1}),
         {},
         1},
    };
    for (const auto& c : cases) {
        std::vector<Point3d> boundary = Area;
        std::vector<BreakLine> lines = c.before;
        AddWaterBreakLines(c.water, Here, boundary, lines);
        EXPECT_EQ(lines.size() - c.before.size(), c.added) << c.what;
    }
}

TEST(BreakLines, WaterNearOutlinePointGivesItsHeight) {
    FixedRays rays({3141, 7777});
    std::vector<Point3d> boundary = Area;
    std::vector<BreakLine> lines;
    // Vertex 0.8 from the corner (100, 100): the corner takes its height; no edge touching it is a line.
    AddWaterBreakLines(Triangle({99.2f, 99.2f, 7.5f}, {80, 90, 2}, {90, 80, 2}), Here, boundary, lines);
    EXPECT_FLOAT_EQ(static_cast<float>(boundary[2].z), 7.5f);
    ASSERT_EQ(lines.size(), 1u); // only the edge 80,90 - 90,80
    EXPECT_EQ(lines[0].start.x, 80.0);
}

TEST(BreakLines, WaterEdgeWithBothEndsNearOnePoint) {
    FixedRays rays({3141, 7777});
    std::vector<Point3d> boundary = Area;
    std::vector<BreakLine> lines;
    // Both ends of every edge lie within 1 of (0, 0): the point takes A's height, then B's, so the
    // last edge (5 then 4) leaves 4.
    AddWaterBreakLines(Triangle({0.3f, 0.2f, 4}, {0.6f, 0.5f, 6}, {0.9f, 0.1f, 5}), Here, boundary, lines);
    EXPECT_EQ(boundary[0].z, 4.0);
    EXPECT_EQ(boundary[4].z, 4.0);
    EXPECT_TRUE(lines.empty());
}

} // namespace
