/*
 * Writes 3DS models of a hilly terrain, a road and a lake to a temporary folder, has
 * PlaceTerrainMesh turn them into meshes in an in-process host, and checks the return code, the
 * reports and the meshes. The terrain comes from one height function, so the placed surface can be
 * compared with heights computed directly from it. Failure cases look at reports and meshes as
 * well as the code, because a damaged model still answers NoError. One test needs no host and
 * checks how a request is filled from the driver's arguments.
 */
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "Locations.hpp"
#include "ModelHelpers.hpp"
#include "Writer3ds.hpp"
#include "elements/ElementModule.hpp"
#include "elements/MeshFiles.hpp"
#include "shell/ShellModule.hpp"

#include "import/ImportItems.hpp"
#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace PlacementTest;
using TestSupport::InProcessHost;
namespace fs = std::filesystem;

namespace {

using Folder = TestSupport::TempDir;
using fixture3ds::MeshSpec;

using TestSupport::Loc;

using Item = import_file_item;

// The waves take away at most 4 and the slope adds nothing negative for x >= 0, so the terrain
// stays at 96 or above and the lake at 95 is the lowest part.
double Hills(double x, double y) {
    return 100.0 + 4.0 * std::sin(x / 9.0) * std::cos(y / 7.0) + 0.02 * x;
}

// A non-convex outline (an L with a notch) inside the 0..79 terrain.
GS::Array<API_Coord> LOutline() {
    // The ring is closed, with its first point repeated at the end, so loops over its edges go
    // from i to i + 1 without wrapping round.
    return {{5, 5}, {70, 5}, {70, 35}, {40, 35}, {40, 70}, {25, 70}, {25, 50}, {5, 50}, {5, 5}};
}

// A road along y = 20 and a small lake near (55, 22), as triangle strips.
std::vector<MeshSpec> Road() {
    MeshSpec m;
    m.name = "road";
    // Thirteen pairs of vertices from x = 10 to 64: pair i has index 2i at y = 18.5 and 2i + 1 at
    // y = 21.5, each 0.1 above the terrain.
    for (int i = 0; i <= 12; ++i) {
        const auto x = static_cast<float>(10 + i * 4.5);
        m.vertices.push_back({x, 18.5f, static_cast<float>(Hills(x, 18.5) + 0.1)});
        m.vertices.push_back({x, 21.5f, static_cast<float>(Hills(x, 21.5) + 0.1)});
    }
    for (std::uint16_t i = 0; i < 12; ++i) {
        // Two triangles join pair i to the next one. The last, i = 11, has a = 22 and reaches
        // index 25, the final vertex. The casts are needed because uint16_t arithmetic gives an
        // int, which braces refuse to narrow.
        const auto a = static_cast<std::uint16_t>(2 * i);
        m.faces.push_back({a, static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 1), 7});
        m.faces.push_back({static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                           static_cast<std::uint16_t>(a + 3), 7});
    }
    return {m};
}

// A flat fan at height 95: vertex 0 at (30, 60) is the hub, and vertices 1 to 10 form a ring of
// radius 5 round (32, 58), inside the outline's upper arm.
std::vector<MeshSpec> Lake() {
    MeshSpec m;
    m.name = "lake";
    const int n = 10;
    m.vertices.push_back({30, 60, 95.0f});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        m.vertices.push_back(
            {static_cast<float>(32 + 5 * std::cos(a)), static_cast<float>(58 + 5 * std::sin(a)), 95.0f});
    }
    // The remainder closes the fan: for i = 9 the face is (0, 10, 1).
    for (std::uint16_t i = 0; i < n; ++i)
        m.faces.push_back(
            {0, static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(1 + (i + 1) % n), 7});
    return {m};
}

struct Files {
    Folder folder;
    std::string terrain = folder / "Terreng.3ds";
    std::string road = folder / "Veg.3ds";
    std::string water = folder / "Vann.3ds";
    Files() {
        EXPECT_TRUE(fixture3ds::write_3ds_file(
            terrain, fixture3ds::make_3ds({}, GridTerrain(80, 80, 0.0, 0.0, 1.0, Hills, 30))));
        EXPECT_TRUE(fixture3ds::write_3ds_file(road, fixture3ds::make_3ds({}, Road())));
        EXPECT_TRUE(fixture3ds::write_3ds_file(water, fixture3ds::make_3ds({}, Lake())));
    }
};

GSErrCode Place(InProcessHost& h, const Item* terrain, const Item* road, const Item* water,
                const GS::Array<API_Coord>& area) {
    MeshGenerationInfo info;
    info.terrain_item = terrain;
    info.road_item = road;
    info.water_item = water;
    info.material = 9;
    info.layer = 4;
    return h.Undoable([&] { return PlaceTerrainMesh(info, 0.0, 0.0, 0.0, 5, 6, 2, area); });
}

// Looks for the text anywhere inside a report, so the wording round it may differ.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(TerrainGenerator, AreaOfTwoPointsReadsNothing) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    const Item terrain{.location = Loc("/nonexistent/Terreng.3ds")};
    // The model's path does not exist, yet the one report is about the area: the number of points
    // is checked before a file is loaded.
    EXPECT_EQ(Place(h, &terrain, nullptr, nullptr, {{0, 0}, {1, 1}}), API::APIERR_BADPARS);
    EXPECT_EQ(h.Reports(),
              (std::vector<std::string>{"Could not open building area file, or area file is corrupted, "
                                        "terrain cannot be generated."}));
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
}

TEST(TerrainGenerator, MissingRoadFileEndsTheTerrain) {
    Files f;
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    const Item terrain{.location = Loc(f.terrain)}, road{.location = Loc(f.folder / "missing.3ds")};
    EXPECT_NE(Place(h, &terrain, &road, nullptr, LOutline()), NoError);
    EXPECT_TRUE(Has(h.Reports(), "Error: 3DS File (" + f.folder / "missing.3ds" + ") not found!"));
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(TerrainGenerator, DamagedModelIsReportedAndAnswersZero) {
    Files f;
    // The lake cut off in the middle of its vertices: after its name, the triangle mesh chunk's
    // header, the vertex chunk's header and count, five vertices and half of the sixth.
    const std::string bytes = TestSupport::ReadFile(f.water);
    // The zero is appended as a character because a literal "lake\0" converted to a string would
    // end before it. Name and zero take 5 bytes.
    const std::size_t name = bytes.find(std::string("lake") + '\0');
    ASSERT_NE(name, std::string::npos);
    // A 3DS chunk header is a two-byte id and a four-byte length, hence the 6. The vertex chunk's
    // id 0x4110 is stored low byte first.
    ASSERT_EQ(bytes.substr(name + 5 + 6, 2), "\x10\x41") << "the vertex chunk follows";
    // Keeps 5 + 6 + 6 + 2 + 60 + 6 = 85 bytes from the start of the name. A vertex is three
    // floats, 12 bytes, and the lake has 11 of them, so the file ends long before the count it
    // declares.
    fs::resize_file(f.water, name + 5 + 6 + 6 + 2 + 5 * 12 + 6);
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    const Item terrain{.location = Loc(f.terrain)}, water{.location = Loc(f.water)};
    // The code is NoError although nothing is placed, so a caller learns of the damage only from
    // the report and the absent mesh.
    EXPECT_EQ(Place(h, &terrain, nullptr, &water, LOutline()), NoError);
    EXPECT_TRUE(Has(h.Reports(), "Error while parsing 3DS File (" + f.water + ")!"));
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
}

TEST(TerrainGenerator, TerrainWithRoadAndLakeBecomesOneMesh) {
    Files f;
    Folder scratch;
    // TIBROVA_TERRAIN_PICTURES names a folder that keeps the picture and the surface for a person.
    const char* keep = std::getenv("TIBROVA_TERRAIN_PICTURES");
    const std::string out = keep != nullptr ? std::string(keep) : scratch / "";
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"mesh.picture=" + out, "mesh.obj=" + out});
    const Item terrain{.location = Loc(f.terrain)}, road{.location = Loc(f.road)},
        water{.location = Loc(f.water)};
    ASSERT_EQ(Place(h, &terrain, &road, &water, LOutline()), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    const auto& m = meshes[0];
    EXPECT_EQ(m.layer, 4);
    EXPECT_EQ(m.part.material, 9u);
    EXPECT_EQ(m.part.baseLevel, 95.0); // the lake is the lowest
    // The outline covers 2775 unit cells, with about one terrain vertex for each, so 1500 is a
    // loose lower bound.
    EXPECT_GT(m.part.levelVertexCount, 1500);
    // Break lines come first: some two-vertex lines at the start.
    ASSERT_FALSE(m.levelLineEnds.empty());
    EXPECT_EQ(m.levelLineEnds[0], 2);
    EXPECT_GT(m.outline.size(), 9u); // vertices on the outline joined it
    EXPECT_TRUE(h.MemoryProblems().empty());
    EXPECT_EQ(HostSim::WriteMeshFiles(h.Host()), 2);
    std::ifstream obj(out + "/mesh-1.obj");
    std::string line;
    int faces = 0;
    // rfind with position 0 tests just the start of the line, where an OBJ file marks a face with
    // "f ".
    while (std::getline(obj, line))
        faces += line.rfind("f ", 0) == 0 ? 1 : 0;
    EXPECT_GT(faces, 3000);
    EXPECT_TRUE(fs::file_size(out + "/mesh-1.svg") > 10000);
}

TEST(TerrainGenerator, IrregularOutlineBecomesPieces) {
    Files f;
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    const Item terrain{.location = Loc(f.terrain)};
    // A bow tie: its edges cross at (40, 40).
    const GS::Array<API_Coord> bowTie{{10, 10}, {70, 70}, {70, 10}, {10, 70}, {10, 10}};
    ASSERT_EQ(Place(h, &terrain, nullptr, nullptr, bowTie), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    // The pieces are the triangles left and right of the crossing, each a single contour without
    // holes. A closed triangle has 4 points, as the first is repeated.
    ASSERT_EQ(meshes.size(), 2u);
    for (const auto& m : meshes) {
        EXPECT_EQ(m.part.contourCount, 1);
        EXPECT_GE(m.outline.size(), 4u);
    }
    EXPECT_TRUE(h.MemoryProblems().empty());
}

// Height of the terrain model's own triangles at (x, y): the grid's cells split as the writer
// splits them (i, i+1, j+1) and (i, j+1, j).
double ModelHeight(double x, double y) {
    const double cx = std::floor(x), cy = std::floor(y);
    const double u = x - cx, v = y - cy;
    // Heights go through float because the model file stores them that way; the comparison is then
    // with what was really written.
    const double z00 = static_cast<float>(Hills(cx, cy)), z10 = static_cast<float>(Hills(cx + 1, cy));
    const double z01 = static_cast<float>(Hills(cx, cy + 1)), z11 = static_cast<float>(Hills(cx + 1, cy + 1));
    // u >= v is the triangle (0, 0), (1, 0), (1, 1) of the cell. For u = 0.75 and v = 0.25 the
    // height is 0.25 z00 + 0.5 z10 + 0.25 z11. On the diagonal both formulas give the same height,
    // so it does not matter which one takes it.
    if (u >= v)
        return z00 + u * (z10 - z00) + v * (z11 - z10);
    return z00 + v * (z01 - z00) + u * (z11 - z01);
}

TEST(TerrainGenerator, SurfaceFollowsTheTerrainModel) {
    Files f;
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    const Item terrain{.location = Loc(f.terrain)};
    ASSERT_EQ(Place(h, &terrain, nullptr, nullptr, LOutline()), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    const auto surface = HostSim::SurfaceOf(meshes[0]);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ux(7.0, 68.0), uy(7.0, 68.0);
    int samples = 0;
    double worst = 0.0;
    // Points outside the allowed region are drawn again, so 500 counts accepted ones.
    while (samples < 500) {
        const double x = ux(rng), y = uy(rng);
        // Inside the L and 2 away from its outline, where the surface rests on level points only.
        const bool inLower = y < 33.0;
        const bool inUpper = x > 27.0 && x < 38.0 && y < 68.0;
        const bool inLeft = x < 38.0 && y < 48.0;
        if (!(inLower || inUpper || inLeft))
            continue;
        const auto z = surface->HeightAt(x, y);
        ASSERT_TRUE(z.has_value()) << x << " " << y;
        // The two diagonals of a cell differ most at its centre, by half of z00 + z11 - z10 - z01.
        // For Hills that sum is at most about 4 / (9 * 7) = 0.063, so the difference stays near
        // 0.032, under the limit of 0.05.
        worst = std::max(worst, std::abs(*z - ModelHeight(x, y)));
        ++samples;
    }
    // The host triangulates the same vertices, maybe with the other diagonal of a cell: the
    // difference is bounded by the terrain's curvature over one cell.
    EXPECT_LT(worst, 0.05);

    // The band within 2 of the outline, inside it, where the surface rests on the outline's own
    // heights: vertices that joined the outline and corners that took heights from near them.
    const GS::Array<API_Coord> ring = LOutline();
    // Projects the point onto each edge and clamps t to 0..1, so beyond an end the distance is to
    // the corner. Two equal neighbouring points in the ring would make the divisor zero. Writing i
    // + 1 < size avoids the unsigned wrap that size - 1 would have on an empty ring.
    auto distanceToOutline = [&](double x, double y) {
        double d = 1e9;
        for (UInt32 i = 0; i + 1 < ring.GetSize(); ++i) {
            const double ax = ring[i].x, ay = ring[i].y, bx = ring[i + 1].x, by = ring[i + 1].y;
            const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) /
                                            ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
                                        0.0, 1.0);
            d = std::min(d, std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))));
        }
        return d;
    };
    auto insideOutline = [&](double x, double y) {
        bool in = false;
        for (UInt32 i = 0; i + 1 < ring.GetSize(); ++i) {
            const double ay = ring[i].y, by = ring[i + 1].y;
            // Counts the edges crossed to the right of the point; an odd number means inside. The
            // first test skips horizontal edges and thereby keeps by - ay from being zero in the
            // division, so it has to come first. Using > for both ends counts a corner between two
            // rising edges once.
            if ((ay > y) != (by > y) && ring[i].x + (y - ay) * (ring[i + 1].x - ring[i].x) / (by - ay) > x)
                in = !in;
        }
        return in;
    };
    auto nearCorner = [&](double x, double y) {
        for (const API_Coord& c : ring)
            if (std::hypot(x - c.x, y - c.y) < 1.5)
                return true;
        return false;
    };
    std::uniform_real_distribution<double> bx(5.0, 70.0), by(5.0, 70.0);
    double worstEdge = 0.0, worstCorner = 0.0;
    int edgeSamples = 0, cornerSamples = 0;
    // Runs until both quotas are met, so one group may end up with more samples than it needs.
    while (edgeSamples < 400 || cornerSamples < 100) {
        const double x = bx(rng), y = by(rng);
        const double d = distanceToOutline(x, y);
        // The upper limit of 2 meets the region sampled above; the lower one keeps points off the
        // outline itself, where rounding could put them outside the mesh.
        if (!(d > 0.02 && d < 2.0) || !insideOutline(x, y))
            continue;
        const auto z = surface->HeightAt(x, y);
        ASSERT_TRUE(z.has_value()) << x << " " << y;
        const double error = std::abs(*z - ModelHeight(x, y));
        // Corners are kept apart because their height is borrowed from a neighbour: mixed in,
        // their larger error would break the strict limit for the edges.
        if (nearCorner(x, y)) {
            worstCorner = std::max(worstCorner, error);
            ++cornerSamples;
        } else {
            worstEdge = std::max(worstEdge, error);
            ++edgeSamples;
        }
    }
    // Along the edges every terrain vertex on the outline joined it with its own height.
    EXPECT_LT(worstEdge, 0.05);
    // A corner takes the height of the nearest outline point before it, one cell away at most.
    EXPECT_LT(worstCorner, 0.5);
}

} // namespace

namespace {

TEST(TerrainGenerator, RequestFromTheDriversEntry) {
    // Nothing is read from these paths; the request only carries the locations on.
    const Item terrain{.location = Loc("/data/Terreng.3ds")}, water{.location = Loc("/data/Vann.3ds")};
    MeshGenerationInfo info;
    info.terrain_item = &terrain;
    info.water_item = &water;
    info.material = 12;
    info.layer = 8;
    const GS::Array<API_Coord> area{{0, 0}, {1, 0}, {1, 1}};
    const MeshGenerationRequest r = MakeMeshGenerationRequest(info, 10.0, 20.0, 0.5, 3, 4, 5, area);
    EXPECT_EQ(r.terrain_location, terrain.location);
    EXPECT_EQ(r.water_location, water.location);
    // A model that was not given becomes an empty location, not an error.
    EXPECT_TRUE(r.road_location.IsEmpty());
    EXPECT_EQ(r.placement_x, 10.0);
    EXPECT_EQ(r.placement_y, 20.0);
    EXPECT_EQ(r.placement_angle, 0.5);
    EXPECT_EQ(r.fill_pen, 3);
    EXPECT_EQ(r.background_pen, 4);
    EXPECT_EQ(r.fill_type, 5);
    // The line pen is not among the arguments: 61 is set by MakeMeshGenerationRequest itself.
    EXPECT_EQ(r.line_pen, 61);
    EXPECT_EQ(r.area.GetSize(), 3u);
    EXPECT_EQ(r.material, 12u);
    EXPECT_EQ(r.layer, 8);
}

TEST(TerrainGenerator, WithoutTerrainItemTheEmptyLocationFailsToLoad) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    // A null terrain item is not refused beforehand. It becomes an empty location whose load
    // fails, which is why the message has nothing between its brackets.
    EXPECT_NE(Place(h, nullptr, nullptr, nullptr, LOutline()), NoError);
    EXPECT_TRUE(Has(h.Reports(), "Error: 3DS File () not found!"));
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
}

} // namespace
