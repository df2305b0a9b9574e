// Numbers that are not finite, in the area or in the models, and exceptions out of the host's calls:
// none of them leaves the generator as an exception, and none reaches the project.
#include "FixedRays.hpp"
#include "InProcessHost.hpp"
#include "ModelHelpers.hpp"
#include "TempHome.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include "import/ImportItems.hpp"
#include "placement/TerrainGenerator.hpp"
#include "placement/TerrainShape.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>

using namespace PlacementTest;
using TestSupport::InProcessHost;
namespace fs = std::filesystem;

namespace {

// Single precision, for the model vertices. The tests that spoil an area or a ring make their own
// double values.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
// Compared whole with the host's list of reports, so a change of wording in the generator has to
// be made here too.
const char* const UnusableArea =
    "Could not open building area file, or area file is corrupted, terrain cannot be generated.";

bool Finite(const Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A closed ring: the first corner is repeated at the end, which is why the boundary expected from
// it has five points and not four.
const std::vector<API_Coord> Square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// The spoiled vertex sits in the terrain, the road and the water at once, so one pass shows that
// each model leaves it out. Both search forms must give the same result.
TEST(NonFinite, ModelVerticesTakeNoPart) {
    struct Case {
        const char* what;
        Vertex3ds spoiled;
    };
    // The cases with a bad x or y matter for the base as well. Their height is a usable 1, below
    // every good vertex, so a base of 6 shows that the whole vertex is dropped and not just its
    // bad coordinate.
    const std::vector<Case> cases{
        {"height NaN", {50, 50, NaN}},
        {"height -inf", {50, 50, -Inf}},
        {"height +inf", {50, 50, Inf}},
        {"x NaN", {NaN, 50, 1}},
        {"y -inf", {50, -Inf, 1}},
        {"all NaN", {NaN, NaN, NaN}},
        {"x +inf at the outline", {Inf, 0, 1}},
    };
    for (const Case& c : cases) {
        // Two good level points, one spoiled vertex; a road triangle naming the spoiled vertex and a
        // good one; a water triangle naming it.
        const Model3ds terrain = ModelOf({MeshOf({{40, 40, 7}, c.spoiled, {60, 60, 8}})});
        // The spoiled vertex has index 3. Face 0, 1, 3 names it and falls away, while face 0, 1, 2
        // stays and gives its three edges as break lines.
        const Model3ds road = ModelOf(
            {MeshOf({{20, 20, 9}, {30, 20, 9}, {30, 30, 9}, c.spoiled}, {{0, 1, 3, 0, 0}, {0, 1, 2, 0, 0}})});
        // The only water triangle names the spoiled vertex, yet the two good vertices at height 6
        // still count towards the base.
        const Model3ds water = ModelOf({MeshOf({{70, 20, 6}, {80, 20, 6}, c.spoiled}, {{0, 1, 2, 0, 0}})});
        const TerrainModels models{&terrain, &road, &water};
        for (SearchForm form : {SearchForm::Plain, SearchForm::Fast}) {
            FixedRays rays({3141, 7777, 1234, 8765});
            const TerrainShape s = ShapeTerrain(Square, models, {}, form);
            // The lowest usable height is the water's 6. Heights are then relative to it, so the
            // terrain points at 7 and 8 come out as 1 and 2 below.
            EXPECT_EQ(s.baseHeight, 6.0) << c.what;
            ASSERT_EQ(s.levelPoints.size(), 2u) << c.what;
            EXPECT_EQ(s.levelPoints[0], (Point3d{40, 40, 1})) << c.what;
            EXPECT_EQ(s.levelPoints[1], (Point3d{60, 60, 2})) << c.what;
            EXPECT_EQ(s.breakLines.size(), 3u) << c.what; // the good road triangle only
            EXPECT_EQ(s.boundary.size(), 5u) << c.what;
            for (const Point3d& p : s.boundary)
                EXPECT_TRUE(Finite(p)) << c.what;
            for (const BreakLine& l : s.breakLines)
                EXPECT_TRUE(Finite(l.start) && Finite(l.end)) << c.what;
        }
    }
}

// With no usable vertex there is no lowest height, and the base must fall back to 0 rather than to
// minus infinity or to the 1 of the vertex whose x is NaN.
TEST(NonFinite, ModelOfOnlyUnusableVerticesGivesBaseZero) {
    const Model3ds terrain = ModelOf({MeshOf({{50, 50, -Inf}, {NaN, 1, 1}})});
    FixedRays rays({3141, 7777});
    const TerrainShape s = ShapeTerrain(Square, {&terrain, nullptr, nullptr}, {}, SearchForm::Fast);
    EXPECT_EQ(s.baseHeight, 0.0);
    EXPECT_TRUE(s.levelPoints.empty());
}

// A folder of its own, removed afterwards.
using Folder = TestSupport::TempDir;

using Item = import_file_item;

// A plane that is lowest at the origin, where it is exactly 50, and rises with both x and y.
double Slope(double x, double y) {
    return 50.0 + 0.1 * x + 0.05 * y;
}

// Places a terrain-only selection inside an undoable command and hands back its result. The info
// holds just a pointer to the item, so the item has to stay alive until the command has returned.
GSErrCode Place(InProcessHost& h, const std::string& terrainPath, const GS::Array<API_Coord>& area,
                double x = 0.0, double y = 0.0) {
    const Item terrain{.location = IO::Location(GS::UniString::FromUtf8(terrainPath))};
    MeshGenerationInfo info;
    info.terrain_item = &terrain;
    return h.Undoable([&] { return PlaceTerrainMesh(info, x, y, 0.0, 5, 6, 2, area); });
}

// The terrain file is good in every case, so the refusal can come only from the area or its
// placement.
TEST(NonFinite, UnusableAreaIsRefusedBeforeAnythingIsRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        GS::Array<API_Coord> area;
        double x = 0.0, y = 0.0;
    };
    // Finite corners are not enough. From -1e308 to 1e308 the extent is 2e308, more than a double
    // can hold. With sides of 1e200 the extent still fits, but the product of the sides, 1e400,
    // does not.
    const std::vector<Case> cases{
        {"corners at 1e308, the extent overflows",
         {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}, {-1e308, -1e308}}},
        {"a point NaN", {{0, 0}, {30, 0}, {nan, 15}, {30, 30}, {0, 30}, {0, 0}}},
        {"a point infinite", {{0, 0}, {30, 0}, {30, inf}, {0, 30}, {0, 0}}},
        {"the placement moves the area beyond a double", {{0, 0}, {30, 0}, {30, 30}, {0, 0}}, 1.7e308, 0.0},
        {"far beyond any map", {{0, 0}, {1e200, 0}, {1e200, 1e200}, {0, 0}}},
    };
    Folder folder;
    ASSERT_TRUE(Write3dsFile(folder / "Terreng.3ds", GridTerrain(31, 31, 0.0, 0.0, 1.0, Slope)));
    for (const Case& c : cases) {
        // A new host for each case, so that the reports, meshes and faults checked below belong to
        // that case alone.
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        FixedRays rays({3141, 7777});
        EXPECT_EQ(Place(h, folder / "Terreng.3ds", c.area, c.x, c.y), API::APIERR_BADPARS) << c.what;
        EXPECT_EQ(h.Reports(), std::vector<std::string>{UnusableArea}) << c.what;
        EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty()) << c.what;
        EXPECT_EQ(h.Host().Faults(), 0) << c.what;
        EXPECT_TRUE(h.MemoryProblems().empty()) << c.what;
    }
}

TEST(NonFinite, ModelHeightsNeverReachTheMesh) {
    Folder folder;
    // Changed in memory before the file is written, so the bad heights pass through the file
    // reader as they would in an import. Vertices are addressed as row * 31 + column.
    std::vector<TestMesh> meshes = GridTerrain(31, 31, 0.0, 0.0, 1.0, Slope);
    // Inside the area, on its outline and at a corner.
    meshes[0].vertices[15 * 31 + 15].z = NaN;
    meshes[0].vertices[16 * 31 + 12].z = -Inf;
    meshes[0].vertices[0 * 31 + 10].z = NaN;
    meshes[0].vertices[2 * 31 + 2].z = Inf;
    ASSERT_TRUE(Write3dsFile(folder / "Terreng.3ds", meshes));
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    FixedRays rays({3141, 7777});
    ASSERT_EQ(Place(h, folder / "Terreng.3ds", {{2, 2}, {28, 2}, {28, 28}, {2, 28}, {2, 2}}), NoError);
    const auto made = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(made.size(), 1u);
    // The grid's lowest vertex, at the origin, lies outside the area that starts at (2, 2), but
    // still sets the base. The vertex at minus infinity must not.
    EXPECT_EQ(made[0].part.baseLevel, 50.0);
    for (const auto& v : made[0].levelVertices)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    for (const auto& p : made[0].outline)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Strictly inside the area lie 25 by 25 = 625 grid points. More than 500 level vertices shows
    // that a few bad heights cost only their own points and not the terrain around them.
    EXPECT_GT(made[0].levelVertices.size(), 500u);
    EXPECT_TRUE(h.MemoryProblems().empty());
}

MeshGenerationRequest Request() {
    MeshGenerationRequest r;
    r.material = 7;
    r.layer = 3;
    return r;
}

// Global because the host slot takes a plain function pointer, which cannot carry captured state.
std::vector<API_Coord> g_seen;

// Copies the outline during the call and reports success without storing an element. Entry 0 of
// the coordinates is unused and the points start at 1, hence coordCount + 1 entries.
GSErrCode RecordingCreate(API::HostToken, API::ElementRecord* element, API::ElementMemo* memo) {
    g_seen.assign(reinterpret_cast<API_Coord*>(*memo->coords),
                  reinterpret_cast<API_Coord*>(*memo->coords) + element->mesh.coordCount + 1);
    return NoError;
}

// One NaN corner makes the ring's signed area NaN, which compares as neither negative nor
// positive. The ring must then keep its given order; reversed, entry 2 would be (0, 10) instead of
// (10, 0).
TEST(NonFinite, OutlineOfNoSignedAreaIsNotReversed) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    h.SetSlot(API::Slot::ElementCreate, reinterpret_cast<API::FuncPtr>(&RecordingCreate));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Point3d> ring{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {nan, nan, 4}, {0, 10, 5}, {0, 0, 1}};
    // Emptied first, so that a creation call that never comes fails the size check instead of
    // passing on old points.
    g_seen.clear();
    EXPECT_EQ(h.Undoable([&] {
        return CreateMeshElement(TerrainGeneratorInstance(), ring, {}, {}, Request(), 0.0);
    }),
              NoError);
    // The six points of the ring and the unused entry 0.
    ASSERT_EQ(g_seen.size(), 7u);
    // Entry 2 is still (10, 0), moved outward.
    EXPECT_NEAR(g_seen[2].x, 10.01, 1e-9);
    EXPECT_NEAR(g_seen[2].y, -0.01, 1e-9);
    EXPECT_TRUE(h.MemoryProblems().empty());
}

GSErrCode ThrowingCreate(API::HostToken, API::ElementRecord*, API::ElementMemo*) {
    throw std::runtime_error("creation failed");
}

GSErrCode OutOfMemoryCreate(API::HostToken, API::ElementRecord*, API::ElementMemo*) {
    throw std::bad_alloc();
}

// Throws before it writes its output arguments, so the caller has to clean up with no result from
// the split.
GSErrCode ThrowingSplit(API::HostToken, const API::PolygonRecord*, Int32*, API::PolygonRecord***) {
    throw std::length_error("split failed");
}

// Three exception types from two different host calls. Each must come back as an error code, with
// no mesh left in the project and the handles made before the throw released.
TEST(NonFinite, ExceptionsOutOfTheHostsCallsStayInTheCommand) {
    struct Case {
        const char* what;
        API::Slot slot;
        API::FuncPtr fn;
        // Host settings for the case. Only the split case has one, to bring the run to the polygon
        // split whose slot it replaces.
        std::vector<std::string> sets;
    };
    const std::vector<Case> cases{
        {"creation throws", API::Slot::ElementCreate, reinterpret_cast<API::FuncPtr>(&ThrowingCreate), {}},
        {"creation runs out of memory",
         API::Slot::ElementCreate,
         reinterpret_cast<API::FuncPtr>(&OutOfMemoryCreate),
         {}},
        {"the split throws",
         API::Slot::PolygonSplit,
         reinterpret_cast<API::FuncPtr>(&ThrowingSplit),
         {"mesh.irregular=always"}},
    };
    Folder folder;
    ASSERT_TRUE(Write3dsFile(folder / "Terreng.3ds", GridTerrain(31, 31, 0.0, 0.0, 1.0, Slope)));
    for (const Case& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, c.sets);
        h.SetSlot(c.slot, c.fn);
        FixedRays rays({3141, 7777});
        EXPECT_NE(Place(h, folder / "Terreng.3ds", {{2, 2}, {28, 2}, {28, 28}, {2, 28}, {2, 2}}), NoError)
            << c.what;
        EXPECT_EQ(h.Host().Faults(), 0) << c.what;
        EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty()) << c.what;
        EXPECT_TRUE(h.MemoryProblems().empty()) << c.what;
    }
}

} // namespace
