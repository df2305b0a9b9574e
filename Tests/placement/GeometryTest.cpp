/*
 * Checks the plane geometry under the terrain generator: vectors, tolerances, line tests, and
 * whether a point lies on or inside an outline. The boundary and inside tests are also run through
 * BoundaryIndex, which must give the same answers as the plain functions, down to the edge number.
 * PointInPolygon draws its ray ends from a replaceable source. A FixedRays object installs itself
 * there until it goes out of scope, so it has to be created before the calls it should steer.
 */
#include "FixedRays.hpp"

#include "placement/BoundaryIndex.hpp"
#include "placement/Geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using PlacementTest::FixedRays;

namespace {

// Edge k runs from point k to point k + 1: 0 is the bottom, 1 the right, 2 the top and 3 the left
// side, which exists only because the first point is repeated.
const std::vector<Point3d> Square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};

TEST(PlaneGeometry, VectorsAndRotation) {
    const Point3d s = AddVectors({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(s, (Point3d{5, 7, 9}));
    const Point3d r = RotateAroundZ({1, 0, 2}, M_PI / 2);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
    EXPECT_EQ(r.z, 2.0);
}

// A difference equal to the tolerance does not count as near, so a tolerance of 0 rejects even
// equal numbers. 1.25 and 0.25 are exact in binary, which makes the last case a true tie.
TEST(PlaneGeometry, ToleranceIsStrict) {
    EXPECT_TRUE(NearlyEqual(1, 1.005, 0.01));
    EXPECT_FALSE(NearlyEqual(1, 1, 0));
    EXPECT_FALSE(NearlyEqual(1, 1.25, 0.25));
}

// The second pair has a cross product of 0.00002, already too much. The long pair gives 1000 *
// 0.00001 = 0.01, although divided by both lengths it would be just 0.00000001.
TEST(PlaneGeometry, ParallelOnRawCrossProduct) {
    EXPECT_TRUE(LinesParallel({0, 0}, {1, 0}, {0, 1}, {5, 1}));
    EXPECT_FALSE(LinesParallel({0, 0}, {1, 0}, {0, 1}, {5, 1.00002}));
    // Not divided by the lengths: long nearly parallel lines are not parallel.
    EXPECT_FALSE(LinesParallel({0, 0}, {1000, 0}, {0, 1}, {1000, 1.00001}));
}

TEST(PlaneGeometry, LineIntersection) {
    const Point2d p = LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
}

// For a hit, edge is the index of the edge, or -1 when the point is taken as a vertex. For a miss
// it is 77, the value the test puts in beforehand.
struct BoundaryCase {
    const char* what;
    std::vector<Point3d> outline;
    Point2d p;
    bool on;
    Int32 edge;
};

TEST(PlaneGeometry, PointOnPolygonBoundaryCases) {
    const std::vector<Point3d> open(Square.begin(), Square.end() - 1);
    const std::vector<Point3d> diagonal{{0, 0, 0}, {10, 10, 0}};
    // The tolerance lies between 0.009 and 0.011 for distances, and on sloped edges it applies to
    // the slope: 5.04 / 5 = 1.008 passes against 1, 5.06 / 5 = 1.012 does not. The point (10,
    // 10.005) is above the right edge and counts only through the vertex (10, 10).
    const std::vector<BoundaryCase> cases{
        {"near a vertex", Square, {0.005, 9.996}, true, -1},
        {"on the bottom edge", Square, {5, 0.009}, true, 0},
        {"just off the bottom edge", Square, {5, 0.011}, false, 77},
        {"on the closing edge", Square, {0, 5}, true, 3},
        {"no closing edge without the repeated point", open, {0, 5}, false, 77},
        {"sloped edge within the slope tolerance", diagonal, {5, 5.04}, true, 0},
        {"sloped edge beyond it", diagonal, {5, 5.06}, false, 77},
        {"vertical edge needs y strictly between", Square, {10, 10.005}, true, -1},
        {"outside the x range of a horizontal edge", Square, {10.5, 0}, false, 77},
    };
    for (const auto& c : cases) {
        // Still 77 after a miss, which shows that the output is left untouched.
        Int32 edge = 77;
        EXPECT_EQ(PointOnPolygonBoundary(c.p, c.outline, edge), c.on) << c.what;
        EXPECT_EQ(edge, c.edge) << c.what;
        // The odd height shows that z plays no part.
        EXPECT_EQ(IsOnPolygonBoundary({c.p.x, c.p.y, 123.0}, c.outline), c.on) << c.what;
        // The index gives the same answer and the same first edge.
        const BoundaryIndex index(c.outline);
        Int32 indexed = 77;
        EXPECT_EQ(index.OnBoundary(c.p, indexed), c.on) << c.what;
        EXPECT_EQ(indexed, c.edge) << c.what;
    }
}

TEST(PlaneGeometry, FirstEdgeThatHoldsWins) {
    // Two edges over the same place: the earlier one is named.
    const std::vector<Point3d> twice{{0, 0, 0}, {10, 0, 0}, {0, 0.001, 0}, {10, 0.001, 0}};
    // The point is within tolerance of all three edges, including the one running back between the
    // two long ones, so the answer depends on the search order alone.
    Int32 edge = -5;
    ASSERT_TRUE(PointOnPolygonBoundary({5, 0.0005}, twice, edge));
    EXPECT_EQ(edge, 0);
    const BoundaryIndex index(twice);
    ASSERT_TRUE(index.OnBoundary({5, 0.0005}, edge));
    EXPECT_EQ(edge, 0);
}

TEST(PlaneGeometry, PointInPolygonWithFixedRays) {
    // Ray end (3.141, 7.777): clear of the square's corners for both points.
    FixedRays rays({3141, 7777});
    EXPECT_TRUE(PointInPolygon({5, 5}, Square));
    EXPECT_FALSE(PointInPolygon({15, 5}, Square));
    EXPECT_EQ(rays.seeds, 2); // seeded anew at every call
}

TEST(PlaneGeometry, PointInPolygonWithTimeSeededRays) {
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(PointInPolygon({5.3, 4.1 + i * 0.2}, Square));
        EXPECT_FALSE(PointInPolygon({15, 5 + i * 0.1}, Square));
        EXPECT_FALSE(PointInPolygon({-3, -2}, Square));
    }
}

TEST(PlaneGeometry, RejectedRayEndsAreDrawnAgain) {
    // (5.5, 5.5) lies within 1 of p; (2.0, 9.5) is taken.
    FixedRays rays({5500, 5500, 2000, 9500});
    EXPECT_TRUE(PointInPolygon({5, 5}, Square));
    // A ray end takes two numbers, read as thousandths. Four draws mean one end rejected and one
    // used, and that single ray settles the answer.
    EXPECT_EQ(rays.draws, 4);
}

// The doubled point (10, 0) gives an edge without direction, whose cross product with any ray is
// 0. The answers therefore come from the even-odd rule.
TEST(PlaneGeometry, EvenOddAfterFiveGivenUpRays) {
    // A zero-length edge makes every ray parallel to it: every try is given up.
    const std::vector<Point3d> stutter{{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    FixedRays rays({3141, 7777});
    EXPECT_TRUE(PointInPolygon({5, 5}, stutter));
    EXPECT_FALSE(PointInPolygon({12, 5}, stutter));
    EXPECT_FALSE(PointInPolygon({5, -1}, stutter));
}

TEST(PlaneGeometry, EvenOddRule) {
    EXPECT_TRUE(EvenOddInside({5, 5}, Square));
    EXPECT_FALSE(EvenOddInside({-1, 5}, Square));
    // At a vertex's height the half-open rule counts one of its two edges.
    EXPECT_TRUE(EvenOddInside({5, 10 - 1e-9}, Square));
    // The centre is level with the corners (5, 0) and (-5, 0). Counting both edges or neither at a
    // corner would make the number of crossings even and put the centre outside.
    const std::vector<Point3d> diamond{{0, -5, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {0, -5, 0}};
    EXPECT_TRUE(EvenOddInside({0, 0}, diamond));
    EXPECT_FALSE(EvenOddInside({-6, 0}, diamond));
}

// No points or a single point make no edge, so the answer is false, even for a point equal to the
// only vertex.
TEST(PlaneGeometry, TooShortOutlineHasNoInside) {
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
    EXPECT_FALSE(PointInPolygon({0, 0}, {{0, 0, 0}}));
}

// Compares both methods on 40 rings of 5 to 122 corners with 300 points each. Fixed seeds and
// fixed rays make a mismatch repeatable.
TEST(PlaneGeometry, IndexedInsideMatchesRays) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-20.0, 20.0);
    FixedRays rays({3141, 7777, 1234, 8765, 5555, 4321});
    for (int shape = 0; shape < 40; ++shape) {
        // Half of the shapes lie at map coordinates, where the rays are walked in full.
        const double ox = shape % 2 == 0 ? 0.0 : 6.0e5, oy = shape % 2 == 0 ? 0.0 : 6.6e6;
        std::vector<Point3d> ring;
        const int n = 5 + shape * 3;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            // The radius varies between 8 and 14 while the angle keeps growing, so the ring is
            // jagged but never crosses itself. The points reach 20 each way and fall on both sides
            // of it.
            const double r = 8 + 6 * std::abs(std::sin(3.7 * i + shape));
            ring.push_back({ox + r * std::cos(a), oy + r * std::sin(a), 0});
        }
        ring.push_back(ring.front());
        const BoundaryIndex index(ring);
        for (int k = 0; k < 300; ++k) {
            const Point2d p{ox + u(rng), oy + u(rng)};
            EXPECT_EQ(index.Inside(p), PointInPolygon(p, ring)) << shape << " " << p.x << " " << p.y;
            // Both start at the same value, so they also compare equal when neither call finds an
            // edge.
            Int32 e1 = 99, e2 = 99;
            EXPECT_EQ(index.OnBoundary(p, e1), PointOnPolygonBoundary(p, ring, e2));
            EXPECT_EQ(e1, e2);
        }
    }
}

} // namespace
