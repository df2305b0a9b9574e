#include "elements/PolygonTriangulation.hpp"

#include <gtest/gtest.h>

using namespace HostSim;

namespace {

TEST(OutlineGeometry, RegularityRule) {
    struct Case {
        const char* what;
        std::vector<PlanePoint> ring;
        bool irregular;
    };
    const std::vector<Case> cases{
        {"square, closed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
        {"square, open", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, false},
        {"non-convex L", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}}, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true},
        {"two equal consecutive points", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
        {"an edge doubling back on itself", {{0, 0}, {10, 0}, {5, 0}, {5, 10}, {0, 0}}, true},
        {"fewer than 3 points", {{0, 0}, {1, 1}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIrregularOutline(c.ring), c.irregular) << c.what;
}

double SignedArea(const std::vector<PieceVertex>& piece) {
    double a = 0;
    for (std::size_t i = 0; i + 1 < piece.size(); ++i)
        a += piece[i].p.x * piece[i + 1].p.y - piece[i + 1].p.x * piece[i].p.y;
    return a / 2;
}

TEST(OutlineGeometry, BowTieSplitsIntoTwoTriangles) {
    const auto pieces = SplitOutline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        ASSERT_EQ(piece.size(), 4u); // closed triangle
        EXPECT_EQ(piece.front().origin, piece.back().origin);
        EXPECT_NEAR(SignedArea(piece), 25.0, 1e-9); // counter-clockwise
        EXPECT_FALSE(IsIrregularOutline([&] {
            std::vector<PlanePoint> ring;
            for (const auto& v : piece)
                ring.push_back(v.p);
            return ring;
        }()));
        int made = 0;
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            if (piece[i].origin == 0) {
                ++made;
                EXPECT_NEAR(piece[i].p.x, 5.0, 1e-9);
                EXPECT_NEAR(piece[i].p.y, 5.0, 1e-9);
            }
        }
        EXPECT_EQ(made, 1);
    }
    // The lower piece first: it holds input vertices 1 (0, 0) and 3 (10, 0).
    EXPECT_EQ(pieces[0].front().origin, 1);
}

TEST(OutlineGeometry, RegularOutlineIsOnePieceWithItsOwnNumbers) {
    const auto pieces = SplitOutline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].size(), 5u);
    EXPECT_EQ(pieces[0][0].origin, 1);
    EXPECT_EQ(pieces[0][1].origin, 2);
    EXPECT_EQ(pieces[0][3].origin, 4);
}

TEST(OutlineGeometry, SurfaceInterpolatesItsVertices) {
    // A tilted plane z = x + 2y over a square, with a level point and a level line on the plane.
    const std::vector<SurfacePoint> outline{{0, 0, 0}, {10, 0, 10}, {10, 10, 30}, {0, 10, 20}, {0, 0, 0}};
    const MeshSurface surface(outline, {{{5, 5, 15}}, {{2, 3, 8}, {7, 6, 19}}});
    for (double x = 0.5; x < 10; x += 1.3)
        for (double y = 0.5; y < 10; y += 1.7) {
            const auto z = surface.HeightAt(x, y);
            ASSERT_TRUE(z.has_value());
            EXPECT_NEAR(*z, x + 2 * y, 1e-9);
        }
    EXPECT_FALSE(surface.HeightAt(11, 5).has_value());
    EXPECT_GE(surface.Triangles().size(), 6u);
}

TEST(OutlineGeometry, SurfaceLeavesOutLevelLinesThatCrossEarlierOnes) {
    // A ridge at height 10 from (2, 2) to (8, 8); a later line crosses it at (5, 5), another runs
    // along it, one goes on from its end and one ends on it. The surface follows the ridge and has
    // no vertex but the given ones (no vertex is made at a crossing).
    const std::vector<SurfacePoint> outline{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const std::vector<std::vector<SurfacePoint>> lines{
        {{2, 2, 10}, {8, 8, 10}},  // the ridge
        {{2, 8, 0}, {8, 2, 0}},    // crosses it
        {{6, 6, 10}, {9, 9, 10}},  // runs along it, then beyond
        {{8, 8, 10}, {9, 8.5, 5}}, // goes on from its end
        {{1, 6, 0}, {4, 4, 10}},   // ends on it
    };
    const MeshSurface surface(outline, lines);
    EXPECT_EQ(surface.Vertices().size(), 4u + 9u);
    for (double t : {2.5, 4.0, 5.0, 6.5, 7.5}) {
        const auto z = surface.HeightAt(t, t);
        ASSERT_TRUE(z.has_value()) << t;
        EXPECT_NEAR(*z, 10.0, 1e-9) << t;
    }
}

TEST(OutlineGeometry, SurfaceStaysInsideNonConvexOutline) {
    const std::vector<SurfacePoint> outline{{0, 0, 0},  {10, 0, 0}, {10, 5, 0}, {5, 5, 0},
                                            {5, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const MeshSurface surface(outline, {});
    EXPECT_TRUE(surface.HeightAt(2, 8).has_value());
    EXPECT_FALSE(surface.HeightAt(8, 8).has_value()); // the notch
}

} // namespace
