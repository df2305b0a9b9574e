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

TEST(OutlineGeometry, SurfaceStaysInsideNonConvexOutline) {
    const std::vector<SurfacePoint> outline{{0, 0, 0},  {10, 0, 0}, {10, 5, 0}, {5, 5, 0},
                                            {5, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    const MeshSurface surface(outline, {});
    EXPECT_TRUE(surface.HeightAt(2, 8).has_value());
    EXPECT_FALSE(surface.HeightAt(8, 8).has_value()); // the notch
}

} // namespace
