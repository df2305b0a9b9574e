// The fast form of the terrain core against the plain one on many random terrains, roads, waters
// and outlines: the same outline, level points (same order) and break lines, exactly.
#include "FixedRays.hpp"
#include "ModelHelpers.hpp"

#include "placement/TerrainShape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

using namespace PlacementTest;

namespace {

struct Scene {
    std::vector<API_Coord> area;
    Model3ds terrain, road, water;
};

// A star-shaped, non-convex outline; some of its corners on whole numbers, some edges axis-aligned.
std::vector<API_Coord> RandomOutline(std::mt19937& rng, double cx, double cy, double r) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = 5 + static_cast<int>(u(rng) * 40);
    std::vector<API_Coord> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.3 * u(rng)) / n;
        const double rr = r * (0.45 + 0.55 * u(rng));
        API_Coord c{cx + rr * std::cos(a), cy + rr * std::sin(a)};
        if (u(rng) < 0.3) {
            c.x = std::round(c.x);
            c.y = std::round(c.y);
        }
        if (u(rng) < 0.2 && !ring.empty())
            c.y = ring.back().y; // a horizontal edge
        ring.push_back(c);
    }
    ring.push_back(ring.front());
    return ring;
}

// Points near the outline: on its edges, near its corners, on the grid.
Vertex3ds Tricky(std::mt19937& rng, const std::vector<API_Coord>& area, double z) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const std::size_t i = static_cast<std::size_t>(u(rng) * static_cast<double>(area.size() - 1));
    const API_Coord a = area[i], b = area[i + 1];
    const double t = u(rng);
    switch (static_cast<int>(u(rng) * 3)) {
    case 0: // on an edge
        return {static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y)),
                static_cast<float>(z)};
    case 1: // near a corner
        return {static_cast<float>(a.x + (u(rng) - 0.5) * 0.4),
                static_cast<float>(a.y + (u(rng) - 0.5) * 0.4), static_cast<float>(z)};
    default: // anywhere near the middle
        return {static_cast<float>(a.x * t + b.x * (1 - t) * 0.5),
                static_cast<float>(a.y * t + b.y * (1 - t) * 0.5), static_cast<float>(z)};
    }
}

Model3ds RandomTriangles(std::mt19937& rng, const std::vector<API_Coord>& area, int count, double span,
                         double z0) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Mesh3ds mesh;
    for (int k = 0; k < count; ++k) {
        const auto base = static_cast<UInt16>(mesh.vertices.size());
        for (int j = 0; j < 3; ++j) {
            const double z = z0 + 3 * u(rng);
            if (u(rng) < 0.35 || mesh.vertices.empty())
                mesh.vertices.push_back(u(rng) < 0.5 ? Tricky(rng, area, z)
                                                     : Vertex3ds{static_cast<float>(u(rng) * span),
                                                                 static_cast<float>(u(rng) * span),
                                                                 static_cast<float>(z)});
            else // reuse or copy a nearby vertex so that edges meet and ends join
                mesh.vertices.push_back(mesh.vertices[static_cast<std::size_t>(
                    u(rng) * static_cast<double>(mesh.vertices.size()))]);
            if (u(rng) < 0.2)
                mesh.vertices.back().x += static_cast<float>((u(rng) - 0.5) * 0.002);
        }
        mesh.faces.push_back({base, static_cast<UInt16>(base + 1), static_cast<UInt16>(base + 2), 0, 0});
        if (u(rng) < 0.3) // a face sharing an edge with the last one
            mesh.faces.push_back({static_cast<UInt16>(base + 1), base, static_cast<UInt16>(base + 2), 0, 0});
    }
    return ModelOf({mesh});
}

Model3ds RandomTerrain(std::mt19937& rng, int n, double step) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double phase = 10 * u(rng);
    const int tile = 5 + static_cast<int>(u(rng) * 10);
    Model3ds m;
    for (int r0 = 0; r0 < n - 1; r0 += tile) {
        Mesh3ds mesh;
        const int r1 = std::min(n - 1, r0 + tile);
        for (int r = r0; r <= r1; ++r) // tiles share their edge rows
            for (int c = 0; c < n; ++c)
                mesh.vertices.push_back(
                    {static_cast<float>(c * step), static_cast<float>(r * step),
                     static_cast<float>(20 + 5 * std::sin(c * 0.2 + phase) * std::cos(r * 0.15))});
        m.meshes.push_back(std::move(mesh));
    }
    return m;
}

TEST(FastForm, SameAnswerAsPlainFormOnRandomScenes) {
    for (int seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const int n = 20 + static_cast<int>(u(rng) * 25);
        const double step = u(rng) < 0.5 ? 1.0 : 0.7 + u(rng);
        const double span = (n - 1) * step;
        Scene s;
        s.area = RandomOutline(rng, span / 2, span / 2, span * 0.55);
        s.terrain = RandomTerrain(rng, n, step);
        s.road = RandomTriangles(rng, s.area, 30 + seed, span, 18);
        s.water = RandomTriangles(rng, s.area, 20 + seed, span, 17);
        std::vector<UInt32> numbers;
        for (int i = 0; i < 16; ++i)
            numbers.push_back(static_cast<UInt32>(u(rng) * 1e6));
        FixedRays rays(numbers);
        // Map coordinates are large: some scenes are moved far from the origin.
        const double far = u(rng);
        const PlacementTransform placement{far < 0.3   ? 0.0
                                           : far < 0.6 ? 500.0
                                                       : 6.0e5,
                                           far < 0.6 ? 0.0 : 6.6e6, u(rng) < 0.5 ? 0.0 : 0.3};
        const bool withRoad = seed % 4 != 0, withWater = seed % 3 != 0;
        const TerrainModels models{&s.terrain, withRoad ? &s.road : nullptr, withWater ? &s.water : nullptr};
        const TerrainShape plain = ShapeTerrain(s.area, models, placement, SearchForm::Plain);
        const TerrainShape fast = ShapeTerrain(s.area, models, placement, SearchForm::Fast);
        ASSERT_EQ(plain.boundary.size(), fast.boundary.size()) << "seed " << seed;
        for (std::size_t i = 0; i < plain.boundary.size(); ++i)
            ASSERT_EQ(plain.boundary[i], fast.boundary[i])
                << "seed " << seed << " point " << i << " plain " << plain.boundary[i].x << " "
                << plain.boundary[i].y << " " << plain.boundary[i].z << " fast " << fast.boundary[i].x << " "
                << fast.boundary[i].y << " " << fast.boundary[i].z;
        for (std::size_t i = 0; i < std::min(plain.levelPoints.size(), fast.levelPoints.size()); ++i)
            ASSERT_EQ(plain.levelPoints[i], fast.levelPoints[i])
                << "seed " << seed << " level point " << i << " plain " << plain.levelPoints[i].x << " "
                << plain.levelPoints[i].y << " fast " << fast.levelPoints[i].x << " "
                << fast.levelPoints[i].y;
        ASSERT_EQ(plain.levelPoints.size(), fast.levelPoints.size()) << "seed " << seed;
        ASSERT_EQ(plain.breakLines, fast.breakLines) << "seed " << seed;
        EXPECT_EQ(plain.baseHeight, fast.baseHeight);
        EXPECT_GT(plain.levelPoints.size(), 0u);
    }
}

} // namespace

namespace {

TEST(FastForm, OutlineAlongGridLinesGrowsTheSameWay) {
    // A staircase outline whose edges run along grid lines: every terrain vertex on them joins the
    // outline, most edges are split many times over, and many level points lie next to edges.
    std::vector<API_Coord> area{{2, 2},   {60, 2},  {60, 20}, {45, 20}, {45, 35},
                                {30, 35}, {30, 50}, {2, 50},  {2, 2}};
    std::mt19937 rng(11);
    const Model3ds terrain = RandomTerrain(rng, 64, 1.0);
    // Both forms draw the same rays only from a fixed source: time-seeded rays change with the
    // second in which each test starts, and a slow (sanitizer) run spans several seconds.
    for (const std::vector<UInt32>& numbers :
         {std::vector<UInt32>{3141, 7777, 1234, 8765}, std::vector<UInt32>{17, 40000, 29999, 5, 31000}}) {
        FixedRays rays(numbers);
        const Model3ds road = RandomTriangles(rng, area, 80, 63, 18);
        const TerrainModels models{&terrain, &road, nullptr};
        const TerrainShape plain = ShapeTerrain(area, models, {}, SearchForm::Plain);
        const TerrainShape fast = ShapeTerrain(area, models, {}, SearchForm::Fast);
        EXPECT_GT(plain.boundary.size(), 150u);
        ASSERT_EQ(plain.boundary, fast.boundary);
        ASSERT_EQ(plain.levelPoints, fast.levelPoints);
        ASSERT_EQ(plain.breakLines, fast.breakLines);
    }
}

} // namespace

namespace {

TEST(FastForm, NotANumberAnywhereGivesTheSameAnswer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(5);
    Model3ds terrain = RandomTerrain(rng, 30, 1.0);
    terrain.meshes[0].vertices[40] = {nan, 3, 20};
    terrain.meshes[0].vertices[41] = {7, 7, nan};
    std::vector<API_Coord> area{{2, 2}, {25, 3}, {26, 24}, {3, 25}, {2, 2}};
    Model3ds road = RandomTriangles(rng, area, 20, 29, 18);
    road.meshes[0].vertices[0] = {nan, nan, nan};
    FixedRays rays({3141, 7777, 1234, 8765});
    for (int spoilArea = 0; spoilArea < 2; ++spoilArea) {
        if (spoilArea == 1)
            area.insert(area.begin() + 2, API_Coord{std::numeric_limits<double>::quiet_NaN(), 10});
        const TerrainModels models{&terrain, &road, nullptr};
        const TerrainShape plain = ShapeTerrain(area, models, {}, SearchForm::Plain);
        const TerrainShape fast = ShapeTerrain(area, models, {}, SearchForm::Fast);
        // Compared byte for byte: a NaN equals nothing, not even itself.
        auto same = [](const auto& a, const auto& b) {
            return a.size() == b.size() &&
                   (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
        };
        EXPECT_TRUE(same(plain.levelPoints, fast.levelPoints))
            << plain.levelPoints.size() << " " << fast.levelPoints.size();
        EXPECT_TRUE(same(plain.breakLines, fast.breakLines))
            << plain.breakLines.size() << " " << fast.breakLines.size();
        EXPECT_TRUE(same(plain.boundary, fast.boundary));
    }
}

} // namespace
