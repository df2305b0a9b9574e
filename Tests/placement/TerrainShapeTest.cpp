#include "FixedRays.hpp"
#include "ModelHelpers.hpp"

#include "placement/TerrainShape.hpp"

#include <gtest/gtest.h>

using namespace PlacementTest;

namespace {

const std::vector<API_Coord> Square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// Runs both forms and checks that they agree before handing back the answer.
TerrainShape Shape(const std::vector<API_Coord>& area, const Model3ds& terrain,
                   const Model3ds* road = nullptr, const Model3ds* water = nullptr,
                   PlacementTransform placement = {}) {
    FixedRays rays({3141, 7777, 1234, 8765});
    const TerrainModels models{&terrain, road, water};
    TerrainShape plain = ShapeTerrain(area, models, placement, SearchForm::Plain);
    TerrainShape fast = ShapeTerrain(area, models, placement, SearchForm::Fast);
    EXPECT_EQ(plain.boundary, fast.boundary);
    EXPECT_EQ(plain.levelPoints, fast.levelPoints);
    EXPECT_EQ(plain.breakLines, fast.breakLines);
    EXPECT_EQ(plain.baseHeight, fast.baseHeight);
    return plain;
}

TEST(TerrainShape, ThreePointRingPassesWithoutClosingEdge) {
    const std::vector<API_Coord> ring{{0, 0}, {100, 0}, {0, 100}};
    // On the would-be closing edge x = 0: not inserted, for lack of that edge.
    const Model3ds terrain = ModelOf({MeshOf({{0, 50, 5}, {50, 0, 6}, {10, 10, 4}})});
    const TerrainShape s = Shape(ring, terrain);
    ASSERT_EQ(s.boundary.size(), 4u);
    EXPECT_EQ(s.boundary[1].x, 50.0); // (50, 0) on edge 0 went in
    EXPECT_EQ(s.baseHeight, 4.0);
}

TEST(TerrainShape, OutlineInsertionRules) {
    // A terrain vertex on an edge 0.15 from an outline point is not inserted; a road vertex is.
    const Model3ds terrain = ModelOf({MeshOf({{0.15f, 0, 3}, {50, 50, 1}})});
    const Model3ds road = ModelOf({MeshOf({{0.15f, 0, 3}})});
    EXPECT_EQ(Shape(Square, terrain).boundary.size(), 5u);
    const TerrainShape s = Shape(Square, terrain, &road);
    ASSERT_EQ(s.boundary.size(), 6u);
    EXPECT_FLOAT_EQ(static_cast<float>(s.boundary[1].x), 0.15f);
    // Within 0.01 of an outline point it counts as that point and is not inserted at all.
    const Model3ds close = ModelOf({MeshOf({{100.005f, 99.995f, 3}, {50, 50, 1}})});
    EXPECT_EQ(Shape(Square, terrain, &close).boundary.size(), 5u);
}

TEST(TerrainShape, CornersWithoutHeightsKeepTheBase) {
    // No boundary point of another height within 15 of any corner: all become 0 after relative heights.
    const Model3ds terrain = ModelOf({MeshOf({{50, 50, 12}, {60, 50, 10}})});
    const TerrainShape s = Shape(Square, terrain);
    for (const Point3d& p : s.boundary)
        EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(s.baseHeight, 10.0);
}

TEST(TerrainShape, CornerTakesHeightFromPointBeforeIt) {
    // Around the corner (100, 0): (95, 0) before it in ring order, (100, 3) after it and nearer.
    const Model3ds terrain = ModelOf({MeshOf({{95, 0, 20}, {100, 3, 30}, {50, 50, 10}})});
    const TerrainShape s = Shape(Square, terrain);
    ASSERT_EQ(s.boundary.size(), 7u);
    EXPECT_EQ(s.boundary[2].x, 100.0);
    EXPECT_EQ(s.boundary[2].y, 0.0);
    // The scan takes 20 from (95, 0), then reaches the corner itself: its search ends there.
    EXPECT_EQ(s.boundary[2].z, 10.0);
    EXPECT_EQ(s.boundary[3].z, 20.0); // (100, 3) keeps its own height
    EXPECT_EQ(s.boundary[0].z, 0.0);  // nothing of another height within 15 of (0, 0)
}

TEST(TerrainShape, HeightFillRadiusCanGrowBeyondItsStart) {
    // The radius becomes the distance to the point taken, which can exceed the square's half-side:
    // from (0, 0) the scan takes (14, 14) (radius 19.8), (19.7, 19.7) (27.9), (27.8, 27.8) (39.3) and
    // then (39, 39), 39 away in x, far beyond the first radius of 15.
    const std::vector<API_Coord> ring{{0, 0}, {40, 40}, {60, 0}, {0, 0}};
    std::vector<Vertex3ds> roadVertices{{14, 14, 5}, {19.7f, 19.7f, 6}, {27.8f, 27.8f, 7}, {39, 39, 8}};
    // Points far from the corner on the bottom edge, so that the grids get cells of their smallest size.
    for (int x = 42; x <= 57; ++x)
        roadVertices.push_back({static_cast<float>(x), 0, 0});
    const Model3ds road = ModelOf({MeshOf(roadVertices)});
    const Model3ds terrain = ModelOf({MeshOf({{30, 10, 0}})});
    const TerrainShape s = Shape(ring, terrain, &road);
    ASSERT_EQ(s.boundary.size(), 24u);
    EXPECT_EQ(s.boundary[0].z, 8.0);
    EXPECT_EQ(s.boundary.back().z, 8.0); // the repeated first point scans alike
}

TEST(TerrainShape, LevelPointRules) {
    const Model3ds road = ModelOf({MeshOf({{20, 20, 5}, {30, 20, 5}, {30, 30, 5}}, {{0, 1, 2, 0, 0}})});
    const Model3ds terrain = ModelOf({MeshOf({
        {20, 20, 5},           // on a road line end: no level point
        {40, 40, 7},           // taken
        {40.005f, 40.005f, 7}, // 0.005 from the one before: no
        {0.005f, 50, 3},       // on the boundary: no
        {150, 50, -4},         // outside, but sets the base height
        {60, 60, 8},           // taken
    })});
    const TerrainShape s = Shape(Square, terrain, &road);
    ASSERT_EQ(s.levelPoints.size(), 2u);
    EXPECT_EQ(s.levelPoints[0].x, 40.0);
    EXPECT_EQ(s.levelPoints[0].z, 11.0); // relative to -4
    EXPECT_EQ(s.levelPoints[1].x, 60.0);
    EXPECT_EQ(s.baseHeight, -4.0);
    EXPECT_EQ(s.breakLines.size(), 3u);
    EXPECT_EQ(s.breakLines[0].start.z, 9.0);
}

TEST(TerrainShape, BaseHeightTestHoldsBelowZero) {
    // Base -50: a point at +50 is 100 above it, not at the base height, so the corner takes it.
    const Model3ds terrain = ModelOf({MeshOf({{5, 0, 50}, {50, 50, -50}})});
    const TerrainShape s = Shape(Square, terrain);
    ASSERT_EQ(s.boundary.size(), 6u);
    EXPECT_EQ(s.boundary[0].z, 100.0);
    EXPECT_EQ(s.boundary[1].z, 100.0);
    EXPECT_EQ(s.boundary[2].z, 0.0); // (100, 0) is 95 away: keeps the base
}

TEST(TerrainShape, ModelsWithoutVerticesGiveBaseZero) {
    const Model3ds empty;
    const TerrainShape s = Shape(Square, empty);
    EXPECT_EQ(s.baseHeight, 0.0);
    EXPECT_EQ(s.boundary.size(), 5u);
    EXPECT_TRUE(s.levelPoints.empty());
}

TEST(TerrainShape, PlacementTransformMovesEverything) {
    const Model3ds terrain = ModelOf({MeshOf({{10, 20, 1}})});
    const TerrainShape s = Shape(Square, terrain, nullptr, nullptr, {1000.0, 2000.0, M_PI / 2});
    EXPECT_NEAR(s.boundary[1].x, 1000.0, 1e-9);
    EXPECT_NEAR(s.boundary[1].y, 2100.0, 1e-9);
    ASSERT_EQ(s.levelPoints.size(), 1u);
    EXPECT_NEAR(s.levelPoints[0].x, 980.0, 1e-9);
    EXPECT_NEAR(s.levelPoints[0].y, 2010.0, 1e-9);
}

} // namespace
