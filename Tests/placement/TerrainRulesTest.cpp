// One small scene per rule of the terrain core, with the answer worked out by hand, so that a change
// of any one distance, tolerance or test shows, in either form.
#include "FixedRays.hpp"
#include "ModelHelpers.hpp"

#include "placement/BoundaryIndex.hpp"
#include "placement/TerrainShape.hpp"

#include <gtest/gtest.h>

using namespace PlacementTest;

namespace {

const std::vector<API_Coord> Square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// Both forms, each held to the same answer.
template <class Check>
void BothForms(const std::vector<API_Coord>& area, const TerrainModels& models, Check check) {
    for (SearchForm form : {SearchForm::Plain, SearchForm::Fast}) {
        FixedRays rays({3141, 7777, 1234, 8765});
        check(ShapeTerrain(area, models, {}, form), form == SearchForm::Plain ? "plain form" : "fast form");
    }
}

std::vector<Point3d> XYs(const std::vector<Point3d>& points) {
    std::vector<Point3d> xy;
    for (const Point3d& p : points)
        xy.push_back({p.x, p.y, 0});
    return xy;
}

TEST(TerrainRules, LevelPointsKeepOffOutlinePointsBy0_1InXAndY) {
    const Model3ds terrain = ModelOf({MeshOf({
        {0.09f, 0.09f, 5}, // within 0.1 of the corner in x and y: no level point
        {0.11f, 0.05f, 5}, // 0.11 away in x
        {0.05f, 0.11f, 5}, // 0.11 away in y
        {99.92f, 99.92f, 5},
        {50, 50, 1},
    })});
    BothForms(Square, {&terrain, nullptr, nullptr}, [](const TerrainShape& s, const char* form) {
        EXPECT_EQ(XYs(s.levelPoints),
                  (std::vector<Point3d>{{0.11f, 0.05f, 0}, {0.05f, 0.11f, 0}, {50, 50, 0}}))
            << form;
    });
}

TEST(TerrainRules, LevelPointsCompareHeightsWithin0_01) {
    // A road triangle gives lines ending at (20, 20), (30, 20) and (30, 30), all at height 5.
    const Model3ds road = Triangle({20, 20, 5}, {30, 20, 5}, {30, 30, 5});
    const Model3ds terrain = ModelOf({MeshOf({
        {20, 20, 5.02f},  // over a line end, but 0.02 above it: a level point
        {30, 20, 5.005f}, // on a line end within 0.01: none
        {40, 40, 7},
        {40, 40, 7.02f}, // 0.02 above the level point before: another
        {60, 60, 8},
        {60, 60, 8.005f}, // within 0.01 of it: none
    })});
    BothForms(Square, {&terrain, &road, nullptr}, [](const TerrainShape& s, const char* form) {
        ASSERT_EQ(s.levelPoints.size(), 4u) << form;
        EXPECT_EQ(s.levelPoints[0], (Point3d{20, 20, 5.02f - 5.0})) << form;
        EXPECT_EQ(s.levelPoints[1], (Point3d{40, 40, 2})) << form;
        EXPECT_EQ(s.levelPoints[2], (Point3d{40, 40, 7.02f - 5.0})) << form;
        EXPECT_EQ(s.levelPoints[3], (Point3d{60, 60, 3})) << form;
    });
}

TEST(TerrainRules, CornerKeepsItsHeightOnlyNearAnInsertedPointInXYAndZ) {
    struct Case {
        const char* what;
        float insertedZ;
        double cornerZ; // relative to the base -10
    };
    const std::vector<Case> cases{
        // (0.5, 0) joins the outline; the corner (0, 0) at height 0 lies within 1 of it in x and y.
        {"within 1 in z as well: the corner keeps 0", 0.5f, 10.0},
        {"5 above: the corner takes the base, then the height fill gives it 5", 5.0f, 15.0},
        {"1.0 below exactly: not within, so the fill gives it -1", -1.0f, 9.0},
    };
    for (const Case& c : cases) {
        const Model3ds terrain = ModelOf({MeshOf({{0.5f, 0, c.insertedZ}, {50, 50, -10}})});
        BothForms(Square, {&terrain, nullptr, nullptr}, [&](const TerrainShape& s, const char* form) {
            ASSERT_EQ(s.boundary.size(), 6u) << c.what << " " << form;
            EXPECT_EQ(s.boundary[0].z, c.cornerZ) << c.what << " " << form;
            EXPECT_EQ(s.boundary[5].z, c.cornerZ) << c.what << " " << form;
            EXPECT_EQ(s.boundary[2].z, 0.0) << c.what << " " << form; // (100, 0): nothing within 15
        });
    }
}

TEST(TerrainRules, WaterEdgesKeepOffLineEndsBy1_0AtEitherEnd) {
    // The road's lines end at (20, 20), (30, 20) and (25, 30). Each water triangle has one vertex
    // near (20, 20); the water line that remains tells which edges the rule passed over.
    const Model3ds road = Triangle({20, 20, 5}, {30, 20, 5}, {25, 30, 5});
    struct Case {
        const char* what;
        Model3ds water;
        BreakLine line; // the one water line
    };
    const Vertex3ds near{20.9f, 20, 4}, notNear{21.1f, 20, 4}, b{40, 50, 4}, c{50, 40, 4};
    const std::vector<Case> cases{
        {"first end 0.9 away: its two edges are passed over",
         Triangle(near, b, c),
         {{40, 50, 0}, {50, 40, 0}}},
        {"second end 0.9 away: the same", Triangle(b, near, c), {{50, 40, 0}, {40, 50, 0}}},
        {"1.1 away: the first edge is a line, the later ones meet its ends",
         Triangle(notNear, b, c),
         {{21.1f, 20, 0}, {40, 50, 0}}},
    };
    for (const Case& k : cases) {
        const Model3ds terrain = ModelOf({MeshOf({{70, 70, 4}})});
        BothForms(Square, {&terrain, &road, &k.water}, [&](const TerrainShape& s, const char* form) {
            ASSERT_EQ(s.breakLines.size(), 4u) << k.what << " " << form;
            EXPECT_EQ(s.breakLines[3].start.x, k.line.start.x) << k.what << " " << form;
            EXPECT_EQ(s.breakLines[3].start.y, k.line.start.y) << k.what << " " << form;
            EXPECT_EQ(s.breakLines[3].end.x, k.line.end.x) << k.what << " " << form;
            EXPECT_EQ(s.breakLines[3].end.y, k.line.end.y) << k.what << " " << form;
        });
    }
}

const std::vector<Point3d> Ten{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

TEST(TerrainRules, RayEndsOnTheGridXFirst) {
    FixedRays rays({12345, 67891, 9999, 10000});
    const Point2d first = DrawRayEnd(rays);
    EXPECT_EQ(first.x, 2.345);
    EXPECT_EQ(first.y, 7.891);
    const Point2d second = DrawRayEnd(rays);
    EXPECT_EQ(second.x, 9.999);
    EXPECT_EQ(second.y, 0.0);
}

TEST(TerrainRules, RejectedRayEndsCountAsTries) {
    // Four ends within 1 of p, then one whose ray meets the corners (0, 0) and (10, 10) and is given
    // up: by then five tries are spent, so the even-odd rule answers after five ends.
    FixedRays rays({5500, 5500, 5500, 5500, 5500, 5500, 5500, 5500, 2000, 2000, 3141, 7777});
    EXPECT_TRUE(PointInPolygon({5, 5}, Ten));
    EXPECT_EQ(rays.draws, 10);
}

TEST(TerrainRules, RayMeetingAVertexWithin1e5IsGivenUp) {
    // The ray from (5, 5) through (2, 2.001) crosses x = 0 at height h; an outline corner put just
    // above that crossing decides whether the first ray is given up (and a second one drawn).
    const double h = 5.0 - 2.999 * 5.0 / 3.0;
    struct Case {
        double above;
        int draws;
    };
    for (const Case& c : {Case{4e-6, 4}, Case{4e-5, 2}}) {
        const std::vector<Point3d> outline{
            {0, h + c.above, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, h + c.above, 0}};
        FixedRays rays({2000, 2001, 3141, 7777});
        EXPECT_TRUE(PointInPolygon({5, 5}, outline)) << c.above;
        EXPECT_EQ(rays.draws, c.draws) << c.above;
    }
}

TEST(TerrainRules, OutlinePointsHoldPointsWithin0_01) {
    struct Case {
        Point2d p;
        bool on;
    };
    for (const Case& c : {Case{{10.009, 10.009}, true}, Case{{10.011, 10.011}, false},
                          Case{{-0.009, -0.009}, true}, Case{{-0.011, -0.005}, false}}) {
        Int32 edge = 77;
        EXPECT_EQ(PointOnPolygonBoundary(c.p, Ten, edge), c.on) << c.p.x;
        EXPECT_EQ(edge, c.on ? -1 : 77) << c.p.x;
        Int32 indexed = 77;
        EXPECT_EQ(BoundaryIndex(Ten).OnBoundary(c.p, indexed), c.on) << c.p.x;
    }
}

} // namespace
