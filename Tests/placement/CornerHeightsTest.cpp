// The heights of the outline points: the fast form against the form that gathered and sorted the
// candidates of every point within a growing radius (kept here as it was), on outlines of many
// kinds: dense rings, collinear runs, clouds where the radius grows, repeated points, an outline
// far from the origin and one with a point that is not a number.
#include "reference/GatheringCornerHeights.hpp"

#include "placement/TerrainShapeSteps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double Unit() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t state_;
};

// An outline of the given points; every `every`-th point (from `first`) stands for a model vertex
// that joined the outline, with a height of its own, and some of the other points lie close to one
// in height as well.
TerrainWork Work(std::vector<Point3d> points, std::size_t first, std::size_t every, Random& r) {
    TerrainWork w;
    w.base = 100.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        Point3d p = points[k];
        p.z = 0.0;
        if (every != 0 && k >= first && (k - first) % every == 0) {
            p.z = 101.0 + 30.0 * r.Unit();
            w.inserted.push_back(p);
        }
        w.boundary.push_back(p);
    }
    // Points beside a joined vertex, within 1 in x, y and z, keep their own heights.
    for (std::size_t k = 1; k < w.boundary.size(); ++k)
        if (w.boundary[k].z == 0.0 && w.boundary[k - 1].z > 0.0 && r.Unit() < 0.5)
            w.boundary[k].z = w.boundary[k - 1].z + (r.Unit() - 0.5);
    w.radii.assign(w.boundary.size(), InitialRadius);
    return w;
}

std::vector<Point3d> Ring(std::size_t n, double cx, double cy, double radius) {
    std::vector<Point3d> points;
    for (std::size_t k = 0; k < n; ++k) {
        const double a = 2 * M_PI * static_cast<double>(k) / static_cast<double>(n);
        const double rr = radius * (1.0 + 0.2 * std::sin(5 * a) + 0.05 * std::cos(17 * a));
        points.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 0.0});
    }
    return points;
}

std::vector<Point3d> Square(std::size_t perSide, double side) {
    std::vector<Point3d> points;
    const double corners[5][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    for (int c = 0; c < 4; ++c)
        for (std::size_t k = 0; k < perSide; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(perSide);
            points.push_back({corners[c][0] + t * (corners[c + 1][0] - corners[c][0]),
                              corners[c][1] + t * (corners[c + 1][1] - corners[c][1]), 0.0});
        }
    return points;
}

std::vector<Point3d> Cloud(std::size_t n, double side, Random& r) {
    std::vector<Point3d> points;
    for (std::size_t k = 0; k < n; ++k)
        points.push_back({side * r.Unit(), side * r.Unit(), 0.0});
    return points;
}

// Two parallel runs 5 m apart, the index order stepping from one to the other and back.
std::vector<Point3d> Zigzag(std::size_t n) {
    std::vector<Point3d> points;
    for (std::size_t k = 0; k < n; ++k)
        points.push_back({0.37 * static_cast<double>(k), k % 2 == 0 ? 0.0 : 5.0, 0.0});
    return points;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CornerHeights, FastFormGivesTheHeightsAndRadiiOfTheGatheringForm) {
    Random r(7);
    struct Case {
        std::string name;
        TerrainWork work;
    };
    std::vector<Case> cases;
    cases.push_back({"dense ring", Work(Ring(6000, 0, 0, 300), 3, 97, r)});
    cases.push_back({"dense ring, one joined vertex", Work(Ring(4000, 50, 50, 200), 1234, 100000, r)});
    cases.push_back({"ring without joined vertices", Work(Ring(3000, 0, 0, 200), 0, 0, r)});
    cases.push_back({"collinear runs", Work(Square(1500, 400), 0, 211, r)});
    cases.push_back({"cloud, radius grows", Work(Cloud(1500, 60, r), 5, 9, r)});
    cases.push_back({"cloud, few heights", Work(Cloud(1200, 120, r), 17, 101, r)});
    cases.push_back({"cloud, every other point", Work(Cloud(800, 40, r), 0, 2, r)});
    cases.push_back({"zigzag", Work(Zigzag(3000), 10, 150, r)});
    cases.push_back({"sparse ring", Work(Ring(40, 0, 0, 400), 0, 7, r)});
    cases.push_back({"far from the origin", Work(Ring(3000, 6.0e5, 6.6e6, 250), 2, 61, r)});
    {
        // Repeated points: each one three times, and the same points again at the end.
        std::vector<Point3d> points;
        for (const Point3d& p : Ring(700, 0, 0, 80))
            for (int k = 0; k < 3; ++k)
                points.push_back(p);
        const std::vector<Point3d> again(points.begin(), points.begin() + 300);
        points.insert(points.end(), again.begin(), again.end());
        cases.push_back({"repeated points", Work(points, 4, 29, r)});
    }
    {
        // Diagonal steps outwards in index order, so that each taken point widens the radius.
        std::vector<Point3d> points = {{0, 0, 0}};
        double d = 10.0;
        for (int k = 0; k < 12; ++k, d *= 1.35)
            points.push_back({d, d * (k % 2 == 0 ? 1.0 : -1.0), 0});
        TerrainWork w = Work(points, 1, 1, r);
        cases.push_back({"radius widening", w});
    }
    {
        TerrainWork w = Work(Ring(2000, 0, 0, 150), 6, 53, r);
        w.boundary[700].x = std::nan("");
        w.boundary[701].y = std::numeric_limits<double>::infinity();
        cases.push_back({"a point that is not a number", w});
    }
    for (Case& c : cases) {
        TerrainWork before = c.work;
        TerrainWork now = c.work;
        GatheringCornerHeights(before);
        CornerHeightsFast(now);
        ASSERT_EQ(before.boundary.size(), now.boundary.size()) << c.name;
        std::size_t differ = 0, filled = 0;
        for (std::size_t k = 0; k < now.boundary.size(); ++k) {
            filled += IsBaseHeight(now.boundary[k].z, now.base) ? 0 : 1;
            if (!SameBits(before.boundary[k].z, now.boundary[k].z) ||
                !SameBits(before.radii[k], now.radii[k])) {
                if (differ++ == 0)
                    ADD_FAILURE() << c.name << ": point " << k << " height " << now.boundary[k].z
                                  << " radius " << now.radii[k] << ", before " << before.boundary[k].z
                                  << " radius " << before.radii[k];
            }
        }
        EXPECT_EQ(differ, 0u) << c.name;
        // Every case but the one without heights fills some points.
        EXPECT_EQ(filled == 0, c.name == "ring without joined vertices") << c.name;
    }
}

} // namespace
