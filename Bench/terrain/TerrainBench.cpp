// bench_terrain [--skip-plain-above N] [--far] [--aligned] [--dense-before-max N] [--no-dense] [SIZE...]
// Builds square grid terrains of SIZE x SIZE vertices (default 250 and 790; tiles below 65535
// vertices each) with a winding road, two lakes and a non-convex area outline of 300 points, runs
// the plain and the indexed form of the terrain core on each, checks that both give the same
// outline, level points and break lines, and reports their times, the ratio, and how the indexed
// form's time grows against the vertex count.
// Then the dense outlines: the same outline drawn with 10^4, 10^5 and 10^6 points over the 250
// terrain. Reports the indexed form's time and its growth against the point count (target: at
// most 1.5 times the point growth from 10^4 to 10^6), and the heights of the outline points on
// their own, today's form against the form that gathered and sorted the candidates of each point
// (up to N points, default 10^4: it grows with the square of the points), with both answers compared.
#include "reference/GatheringCornerHeights.hpp"

#include "placement/TerrainShape.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

Model3ds Terrain(int n) {
    Model3ds m;
    const int rows = 65000 / n - 1; // rows per tile, so that a tile stays below 65535 vertices
    for (int r0 = 0; r0 < n - 1; r0 += rows) {
        Mesh3ds mesh;
        const int r1 = std::min(n - 1, r0 + rows);
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c < n; ++c)
                mesh.vertices.push_back(
                    {static_cast<float>(c), static_cast<float>(r),
                     static_cast<float>(200 + 12 * std::sin(c / 37.0) * std::cos(r / 23.0))});
        for (int r = 0; r < r1 - r0; ++r)
            for (int c = 0; c + 1 < n; ++c) {
                const auto i = static_cast<UInt16>(r * n + c), j = static_cast<UInt16>(i + n);
                mesh.faces.push_back({i, static_cast<UInt16>(i + 1), static_cast<UInt16>(j + 1), 0, 0});
                mesh.faces.push_back({i, static_cast<UInt16>(j + 1), j, 0, 0});
            }
        m.meshes.push_back(std::move(mesh));
    }
    return m;
}

// A strip of triangles along a sine-shaped centre line.
Model3ds Road(int n) {
    Mesh3ds mesh;
    const int steps = 4 * n;
    for (int i = 0; i <= steps; ++i) {
        const double x = n * 0.05 + n * 0.9 * i / steps;
        const double y = n * 0.5 + n * 0.2 * std::sin(x / n * 6.0);
        for (int side = -1; side <= 1; side += 2)
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y + side * 3.0), 201.0f});
    }
    for (int i = 0; i < steps; ++i) {
        const auto a = static_cast<UInt16>(2 * i);
        mesh.faces.push_back({a, static_cast<UInt16>(a + 2), static_cast<UInt16>(a + 1), 0, 0});
        mesh.faces.push_back(
            {static_cast<UInt16>(a + 1), static_cast<UInt16>(a + 2), static_cast<UInt16>(a + 3), 0, 0});
    }
    Model3ds m;
    m.meshes.push_back(std::move(mesh));
    return m;
}

// Two lakes as fans of rings.
Model3ds Water(int n) {
    Model3ds m;
    for (int lake = 0; lake < 2; ++lake) {
        Mesh3ds mesh;
        const double cx = n * (0.3 + 0.4 * lake), cy = n * (0.25 + 0.5 * lake), r = n * 0.08;
        const int around = 60, rings = 6;
        mesh.vertices.push_back({static_cast<float>(cx), static_cast<float>(cy), 190.0f});
        for (int k = 1; k <= rings; ++k)
            for (int i = 0; i < around; ++i) {
                const double a = 2 * M_PI * i / around, rr = r * k / rings;
                mesh.vertices.push_back({static_cast<float>(cx + rr * std::cos(a)),
                                         static_cast<float>(cy + rr * std::sin(a)), 190.0f});
            }
        for (int i = 0; i < around; ++i)
            mesh.faces.push_back(
                {0, static_cast<UInt16>(1 + i), static_cast<UInt16>(1 + (i + 1) % around), 0, 0});
        for (int k = 1; k < rings; ++k)
            for (int i = 0; i < around; ++i) {
                const auto a = static_cast<UInt16>(1 + (k - 1) * around + i);
                const auto b = static_cast<UInt16>(1 + (k - 1) * around + (i + 1) % around);
                mesh.faces.push_back(
                    {a, static_cast<UInt16>(a + around), static_cast<UInt16>(b + around), 0, 0});
                mesh.faces.push_back({a, static_cast<UInt16>(b + around), b, 0, 0});
            }
        m.meshes.push_back(std::move(mesh));
    }
    return m;
}

// The same outline as a staircase along grid lines, so that every terrain vertex on it joins it.
std::vector<API_Coord> Staircase(const std::vector<API_Coord>& ring) {
    std::vector<API_Coord> steps;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const API_Coord a{std::round(ring[i].x), std::round(ring[i].y)};
        const API_Coord b{std::round(ring[i + 1].x), std::round(ring[i + 1].y)};
        steps.push_back(a);
        if (a.x != b.x && a.y != b.y)
            steps.push_back({b.x, a.y});
    }
    steps.push_back(steps.front());
    return steps;
}

std::vector<API_Coord> Outline(int n) {
    std::vector<API_Coord> ring;
    const int points = 300;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        const double r = n * (0.36 + 0.08 * std::sin(5 * a) + 0.03 * std::cos(17 * a));
        ring.push_back({n * 0.5 + r * std::cos(a), n * 0.5 + r * std::sin(a)});
    }
    ring.push_back(ring.front());
    return ring;
}

// Rays from one fixed sequence: near a vertex, or far from the origin, a ray's crossings depend on
// the ray, and runs in different seconds would draw different ones.
class SteadyRays final : public RaySource {
public:
    void Seed(UInt32) override { state_ = 12345; }
    UInt32 Next() override {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }

private:
    UInt32 state_ = 12345;
};

double Seconds(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

struct Run {
    int size = 0;
    double vertices = 0;
    double fast = 0, plain = -1;
    std::size_t boundary = 0, levelPoints = 0, breakLines = 0;
    bool same = true;
};

Run Measure(int n, bool plain, const PlacementTransform& placement, bool aligned) {
    const Model3ds terrain = Terrain(n), road = Road(n), water = Water(n);
    const std::vector<API_Coord> area = aligned ? Staircase(Outline(n)) : Outline(n);
    const TerrainModels models{&terrain, &road, &water};
    Run run;
    run.size = n;
    run.vertices = static_cast<double>(n) * n;
    // The indexed form is quick enough to take the best of three runs against timer noise.
    TerrainShape f;
    run.fast = 1e30;
    for (int k = 0; k < 3; ++k) {
        const auto t = std::chrono::steady_clock::now();
        f = ShapeTerrain(area, models, placement, SearchForm::Fast);
        run.fast = std::min(run.fast, Seconds(std::chrono::steady_clock::now() - t));
    }
    run.boundary = f.boundary.size();
    run.levelPoints = f.levelPoints.size();
    run.breakLines = f.breakLines.size();
    if (plain) {
        const auto t0 = std::chrono::steady_clock::now();
        const TerrainShape p = ShapeTerrain(area, models, placement, SearchForm::Plain);
        run.plain = Seconds(std::chrono::steady_clock::now() - t0);
        run.same = p.boundary == f.boundary && p.levelPoints == f.levelPoints &&
                   p.breakLines == f.breakLines && p.baseHeight == f.baseHeight;
    }
    return run;
}

// The outline of Outline(n) with `points` points: each edge divided evenly.
std::vector<API_Coord> DenseOutline(int n, std::size_t points) {
    const std::vector<API_Coord> ring = Outline(n);
    const std::size_t edges = ring.size() - 1;
    std::vector<API_Coord> dense;
    for (std::size_t e = 0; e < edges; ++e) {
        const std::size_t parts = points * (e + 1) / edges - points * e / edges;
        for (std::size_t k = 0; k < parts; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(parts);
            dense.push_back(
                {ring[e].x + t * (ring[e + 1].x - ring[e].x), ring[e].y + t * (ring[e + 1].y - ring[e].y)});
        }
    }
    dense.push_back(dense.front());
    return dense;
}

// The outline points' work before their heights: every point at 0, and every point about 5 m
// along the outline (where a terrain vertex of the 250 grid would join it) with a height of its own.
TerrainWork DenseWork(const std::vector<API_Coord>& outline) {
    TerrainWork w;
    w.base = 180.0;
    double along = 0.0;
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
        Point3d p{outline[k].x, outline[k].y, 0.0};
        if (k > 0)
            along += std::hypot(outline[k].x - outline[k - 1].x, outline[k].y - outline[k - 1].y);
        if (along >= 5.0) {
            along = 0.0;
            p.z = 200 + 12 * std::sin(p.x / 37.0) * std::cos(p.y / 23.0);
            w.inserted.push_back(p);
        }
        w.boundary.push_back(p);
    }
    w.radii.assign(w.boundary.size(), InitialRadius);
    return w;
}

struct DenseRun {
    std::size_t points = 0;
    double shape = 0, heights = 0, before = -1;
    bool same = true;
};

DenseRun MeasureDense(std::size_t points, bool before, const PlacementTransform& placement) {
    const int n = 250;
    const Model3ds terrain = Terrain(n), road = Road(n), water = Water(n);
    const TerrainModels models{&terrain, &road, &water};
    const std::vector<API_Coord> area = DenseOutline(n, points);
    DenseRun run;
    run.points = area.size() - 1;
    auto t = std::chrono::steady_clock::now();
    const TerrainShape f = ShapeTerrain(area, models, placement, SearchForm::Fast);
    run.shape = Seconds(std::chrono::steady_clock::now() - t);
    const TerrainWork work = DenseWork(area);
    TerrainWork now = work;
    t = std::chrono::steady_clock::now();
    CornerHeightsFast(now);
    run.heights = Seconds(std::chrono::steady_clock::now() - t);
    if (before) {
        TerrainWork old = work;
        t = std::chrono::steady_clock::now();
        GatheringCornerHeights(old);
        run.before = Seconds(std::chrono::steady_clock::now() - t);
        run.same = old.boundary == now.boundary && old.radii == now.radii;
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    SteadyRays rays;
    SetRaySource(&rays);
    std::vector<int> sizes;
    int skipAbove = 1 << 30;
    PlacementTransform placement;
    bool aligned = false, dense = true;
    double denseBeforeMax = 1e4;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skip-plain-above" && i + 1 < argc)
            skipAbove = std::atoi(argv[++i]);
        else if (a == "--dense-before-max" && i + 1 < argc)
            denseBeforeMax = std::atof(argv[++i]);
        else if (a == "--no-dense")
            dense = false;
        else if (a == "--aligned") // the outline along grid lines
            aligned = true;
        else if (a == "--far") // map coordinates: the terrain placed 600 km east, 6600 km north
            placement = {6.0e5, 6.6e6, 0.0};
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty())
        sizes = {250, 790};
    std::vector<Run> runs;
    bool allSame = true;
    for (int n : sizes) {
        const Run r = Measure(n, n <= skipAbove, placement, aligned);
        runs.push_back(r);
        allSame = allSame && r.same;
        std::printf("terrain %dx%d: outline %zu points, %zu level points, %zu break lines\n", n, n,
                    r.boundary, r.levelPoints, r.breakLines);
        std::printf("  indexed form %.3f s", r.fast);
        if (r.plain >= 0)
            std::printf(", plain form %.3f s, ratio %.1f, same output: %s", r.plain, r.plain / r.fast,
                        r.same ? "yes" : "NO");
        std::printf("\n");
    }
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const double vertexGrowth = runs[i].vertices / runs[0].vertices;
        const double timeGrowth = runs[i].fast / runs[0].fast;
        std::printf("growth %d -> %d: vertices x%.2f, indexed time x%.2f (%.2f times the vertex growth)\n",
                    runs[0].size, runs[i].size, vertexGrowth, timeGrowth, timeGrowth / vertexGrowth);
    }
    if (dense) {
        std::vector<DenseRun> denseRuns;
        for (std::size_t points : {std::size_t{10000}, std::size_t{100000}, std::size_t{1000000}}) {
            const DenseRun r = MeasureDense(points, static_cast<double>(points) <= denseBeforeMax, placement);
            denseRuns.push_back(r);
            allSame = allSame && r.same;
            std::printf("dense outline of %zu points on the 250x250 terrain: indexed form %.3f s; outline "
                        "heights %.3f s",
                        r.points, r.shape, r.heights);
            if (r.before >= 0)
                std::printf(", gathering form %.3f s, ratio %.1f, same heights: %s", r.before,
                            r.before / r.heights, r.same ? "yes" : "NO");
            std::printf("\n");
        }
        const DenseRun& a = denseRuns.front();
        const DenseRun& b = denseRuns.back();
        const double pointGrowth = static_cast<double>(b.points) / static_cast<double>(a.points);
        std::printf(
            "growth %zu -> %zu points: points x%.0f, indexed time x%.1f (%.2f times the point growth, "
            "target at most 1.5), outline heights x%.1f (%.2f times)\n",
            a.points, b.points, pointGrowth, b.shape / a.shape, b.shape / a.shape / pointGrowth,
            b.heights / a.heights, b.heights / a.heights / pointGrowth);
    }
    SetRaySource(nullptr);
    return allSame ? 0 : 1;
}
