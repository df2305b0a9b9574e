// The indexed inside test against PointInPolygon where rounding decides: outlines at map
// coordinates, with edges nearly parallel to the rays, edges of almost no width in x, very short
// edges and long runs along grid lines. Every answer must be the plain one, ray for ray.
#include "FixedRays.hpp"

#include "placement/BoundaryIndex.hpp"
#include "placement/Geometry.hpp"
#include "placement/SpatialGrid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using PlacementTest::FixedRays;

namespace {

// A ring around (cx, cy) of radius about r with awkward edges mixed in.
std::vector<Point3d> AwkwardRing(std::mt19937& rng, double cx, double cy, double r, int kind) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Point3d> ring;
    const int n = 40 + static_cast<int>(u(rng) * 80);
    // The direction from the ray ends (near the origin) to the ring: edges along it run almost
    // parallel to every ray.
    const double towardOrigin = std::atan2(cy, cx);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rr = r * (0.6 + 0.4 * u(rng));
        Point3d p{cx + rr * std::cos(a), cy + rr * std::sin(a), 0};
        if (kind == 1) { // along grid lines
            p.x = std::round(p.x);
            p.y = std::round(p.y);
        }
        if (!ring.empty() && kind == 1 && p.x != ring.back().x && p.y != ring.back().y)
            ring.push_back({p.x, ring.back().y, 0});
        ring.push_back(p);
        const double pick = u(rng);
        if (pick < 0.15) { // a short edge along the rays' direction
            const double len = 0.5 + 3 * u(rng);
            ring.push_back({p.x + len * std::cos(towardOrigin), p.y + len * std::sin(towardOrigin), 0});
        } else if (pick < 0.25) { // almost vertical, but not within the vertical tolerance
            ring.push_back({p.x + 2e-5 * (u(rng) < 0.5 ? 1 : -1), p.y + 1 + 2 * u(rng), 0});
        } else if (pick < 0.32) { // very short
            ring.push_back({p.x + 5e-4 * u(rng), p.y + 5e-4 * u(rng), 0});
        } else if (pick < 0.38) { // exactly vertical
            ring.push_back({p.x, p.y + 2 * u(rng) - 1, 0});
        }
    }
    ring.push_back(ring.front());
    return ring;
}

TEST(IndexedInside, SameAnswerAsRaysWhereRoundingDecides) {
    struct Place {
        double x, y;
    };
    const std::vector<Place> places{{6.0e5, 6.6e6}, {0.0, 6.6e6},    {6.6e6, 10.0}, {-3.0e6, 2.0e6},
                                    {1.2e7, 1.2e7}, {2.0e4, -1.5e4}, {50.0, 50.0}};
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int compared = 0;
    for (const Place& place : places) {
        for (int kind = 0; kind < 2; ++kind) {
            const double radius = 40 + 200 * u(rng);
            const std::vector<Point3d> ring = AwkwardRing(rng, place.x, place.y, radius, kind);
            const BoundaryIndex index(ring);
            for (int source = 0; source < 3; ++source) {
                std::vector<UInt32> numbers;
                for (int i = 0; i < 12; ++i)
                    numbers.push_back(static_cast<UInt32>(u(rng) * 1e6));
                FixedRays rays(numbers);
                for (int k = 0; k < 400; ++k) {
                    // Points anywhere around the ring, and points on and next to its edges.
                    Point2d p{place.x + (2 * u(rng) - 1) * 1.3 * radius,
                              place.y + (2 * u(rng) - 1) * 1.3 * radius};
                    if (k % 2 == 1) {
                        const std::size_t i =
                            static_cast<std::size_t>(u(rng) * static_cast<double>(ring.size() - 1));
                        const double t = u(rng);
                        const double off = (u(rng) - 0.5) * std::pow(10.0, -6 * u(rng));
                        p = {ring[i].x + t * (ring[i + 1].x - ring[i].x) + off,
                             ring[i].y + t * (ring[i + 1].y - ring[i].y) - off};
                    }
                    ASSERT_EQ(index.Inside(p), PointInPolygon(p, ring))
                        << "place " << place.x << " " << place.y << " kind " << kind << " point " << p.x
                        << " " << p.y;
                    ++compared;
                }
            }
        }
    }
    EXPECT_EQ(compared, 7 * 2 * 3 * 400);
}

TEST(IndexedInside, OpenOutlineAndZeroLengthEdges) {
    std::vector<Point3d> open{{6e5, 6.6e6, 0},
                              {6e5 + 100, 6.6e6, 0},
                              {6e5 + 100, 6.6e6 + 100, 0},
                              {6e5 + 100, 6.6e6 + 100, 0},
                              {6e5, 6.6e6 + 100, 0}};
    const BoundaryIndex index(open);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-20.0, 120.0);
    FixedRays rays({3141, 7777, 1234, 8765, 4242});
    for (int k = 0; k < 500; ++k) {
        const Point2d p{6e5 + u(rng), 6.6e6 + u(rng)};
        ASSERT_EQ(index.Inside(p), PointInPolygon(p, open)) << p.x << " " << p.y;
    }
}

TEST(IndexedInside, EdgesAimedAtTheRayEnd) {
    // Edges whose lines pass through the ray end: for points next to such a line the ray runs
    // almost along the edge, its computed crossing lies anywhere, and only the walk itself knows
    // whether the edge counts.
    const std::vector<UInt32> numbers{3141, 7777, 1234, 8765};
    const Point2d r{3.141, 7.777};
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const Point2d centre : {Point2d{6.0e5, 6.6e6}, Point2d{1.0e6, 1.0e6}, Point2d{0.0, 5.0e6}}) {
        std::vector<Point3d> ring;
        const int n = 60;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const Point3d p{centre.x + 150 * std::cos(a), centre.y + 150 * std::sin(a), 0};
            ring.push_back(p);
            if (i % 3 == 0) { // an edge toward r, then back to the ring
                const double dx = r.x - p.x, dy = r.y - p.y, len = std::hypot(dx, dy);
                const double step = 1 + 5 * u(rng);
                ring.push_back({p.x + step * dx / len, p.y + step * dy / len, 0});
            }
        }
        ring.push_back(ring.front());
        const BoundaryIndex index(ring);
        FixedRays rays(numbers);
        for (int k = 0; k < 3000; ++k) {
            const std::size_t i = static_cast<std::size_t>(u(rng) * static_cast<double>(ring.size() - 1));
            const double dx = ring[i].x - r.x, dy = ring[i].y - r.y, len = std::hypot(dx, dy);
            // On the line from r through an outline point, beyond it or short of it, a little aside.
            const double along = (u(rng) - 0.5) * 400, aside = (u(rng) - 0.5) * std::pow(10.0, -9 * u(rng));
            const Point2d p{ring[i].x + along * dx / len - aside * dy / len,
                            ring[i].y + along * dy / len + aside * dx / len};
            ASSERT_EQ(index.Inside(p), PointInPolygon(p, ring)) << centre.x << " " << p.x << " " << p.y;
        }
    }
}

// A coordinate's cell is the whole part of its distance from the grid's minimum in cells, held to
// the grid: the first cell below (and for NaN), the last one beyond. Checked against that rule where
// the whole part changes, at the border cells and for coordinates that are no numbers.
TEST(CellGrid, ACoordinatesCellIsTheWholePartOfItsDistanceInCells) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double minX, minY, maxX, maxY, cells, minCell;
    } grids[] = {
        {0.0, 0.0, 100.0, 50.0, 200.0, 0.0}, // cells of 5 by 5: 20 by 10
        {-7.5, 3.0, 12.5, 3.0, 10.0, 0.0},   // a flat one: a single row
        {0.0, 0.0, 1.0, 1.0, 1.0, 0.0},      // one cell
        {598000.0, 6643000.0, 599000.0, 6644000.0, 1e6, 0.0},
    };
    for (const auto& g : grids) {
        const CellGrid grid(g.minX, g.minY, g.maxX, g.maxY, g.cells, g.minCell);
        const double size = grid.CellSize();
        auto expected = [](double distance, int count) {
            const double c = std::floor(distance);
            if (!(c > 0.0))
                return 0;
            return c >= count - 1 ? count - 1 : static_cast<int>(c);
        };
        std::vector<double> steps = {-inf, -1e300, -2.0, -1.0, -0.5, 0.0, 0.5, inf, 1e300, nan};
        for (int k = 0; k <= grid.Columns() + 1 && k <= 40; ++k)
            for (double e : {-1e-9, 0.0, 1e-9})
                steps.push_back(k + e);
        for (double s : steps) {
            const double x = g.minX + s * size, y = g.minY + s * size;
            EXPECT_EQ(grid.CellX(x), expected((x - g.minX) / size, grid.Columns())) << s;
            EXPECT_EQ(grid.CellY(y), expected((y - g.minY) / size, grid.Rows())) << s;
            EXPECT_GE(grid.CellX(x), 0);
            EXPECT_LT(grid.CellX(x), grid.Columns());
        }
    }
}

} // namespace
