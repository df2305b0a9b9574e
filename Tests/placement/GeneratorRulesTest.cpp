// The generator's own rules around the terrain core: which model fails first and with what, the
// smallest area it takes, and the story the mesh's base level is measured from.
#include "InProcessHost.hpp"
#include "Locations.hpp"
#include "ModelHelpers.hpp"
#include "TempHome.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include "import/ImportItems.hpp"
#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "reader3ds/LoadFile3ds.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace PlacementTest;
using TestSupport::InProcessHost;
namespace fs = std::filesystem;

namespace {

using Folder = TestSupport::TempDir;

using Item = import_file_item;

using TestSupport::Loc;

// A tilted plane: exactly 50 at the grid's corner (0, 0), its lowest point, and 50.3 at the area's
// corner (2, 2).
double Slope(double x, double y) {
    return 50.0 + 0.1 * x + 0.05 * y;
}

const GS::Array<API_Coord> Area{{2, 2}, {28, 2}, {28, 28}, {2, 28}, {2, 2}};

// folder is declared first because the paths are built from it, and members are initialised in the
// order of declaration. The checks are EXPECT, since ASSERT returns from the function and cannot
// be used in a constructor. The lake lies at 49, below the terrain's lowest 50, so it decides the
// base level when it is given.
struct Scene {
    Folder folder;
    std::string terrain = folder / "Terreng.3ds";
    std::string road = folder / "Veg.3ds";
    std::string water = folder / "Vann.3ds";
    Scene() {
        EXPECT_TRUE(Write3dsFile(terrain, GridTerrain(31, 31, 0.0, 0.0, 1.0, Slope)));
        EXPECT_TRUE(Write3dsFile(
            road, {TestMesh{"road", {{10, 10, 51}, {20, 10, 51}, {20, 20, 52}}, {{0, 1, 2, 7}}, {}, {}}}));
        EXPECT_TRUE(Write3dsFile(
            water, {TestMesh{"lake", {{12, 22, 49}, {16, 22, 49}, {14, 25, 49}}, {{0, 1, 2, 7}}, {}, {}}}));
    }
};

// An empty road or water path becomes a null item, meaning no such model, while the terrain item
// is passed whatever its path. info only points to these local items, so they have to live until
// Undoable returns. With a placement of zero, the area and the models share the same coordinates.
GSErrCode Place(InProcessHost& h, const std::string& terrain, const std::string& road,
                const std::string& water, const GS::Array<API_Coord>& area = Area) {
    const Item t{.location = Loc(terrain)}, r{.location = Loc(road)}, w{.location = Loc(water)};
    MeshGenerationInfo info;
    info.terrain_item = &t;
    info.road_item = road.empty() ? nullptr : &r;
    info.water_item = water.empty() ? nullptr : &w;
    return h.Undoable([&] { return PlaceTerrainMesh(info, 0.0, 0.0, 0.0, 5, 6, 2, area); });
}

// Compares whole messages and counts them, so a file reported twice shows up as 2.
int NotFoundMessages(const std::vector<std::string>& reports, const std::string& path) {
    int n = 0;
    for (const auto& r : reports)
        n += r == "Error: 3DS File (" + path + ") not found!" ? 1 : 0;
    return n;
}

TEST(GeneratorRules, ModelsLoadInOrderAndTheFirstFailureIsReturned) {
    Scene s;
    const std::string missingTerrain = s.folder / "NoTerreng.3ds", missingRoad = s.folder / "NoVeg.3ds",
                      missingWater = s.folder / "NoVann.3ds";
    std::vector<UInt8> bytes;
    // The expected code comes from the loader itself instead of a fixed number. It must differ
    // from NoError, or the comparisons below would prove nothing.
    const GSErrCode missing = load_3ds_file(bytes, Loc(missingTerrain));
    ASSERT_NE(missing, NoError);
    struct Case {
        const char* what;
        std::string terrain, road, water, named;
    };
    const std::vector<Case> cases{
        {"terrain first", missingTerrain, missingRoad, missingWater, missingTerrain},
        {"then the road", s.terrain, missingRoad, missingWater, missingRoad},
        {"then the water", s.terrain, s.road, missingWater, missingWater},
    };
    for (const Case& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        EXPECT_EQ(Place(h, c.terrain, c.road, c.water), missing) << c.what;
        // The later missing files must stay unreported: loading stops at the first failure.
        for (const std::string& path : {missingTerrain, missingRoad, missingWater})
            EXPECT_EQ(NotFoundMessages(h.Reports(), path), path == c.named ? 1 : 0) << c.what << " " << path;
        EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty()) << c.what;
    }
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    EXPECT_EQ(Place(h, s.terrain, s.road, s.water), NoError);
    EXPECT_EQ(HostSim::MeshesOf(h.Host()).size(), 1u);
}

TEST(GeneratorRules, ThreeAreaPointsAreEnough) {
    Scene s;
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    // This ring is left open, unlike Area, which repeats its first point. The expected base level
    // 50.0 is the plane's height at (0, 0), which lies outside the area.
    ASSERT_EQ(Place(h, s.terrain, "", "", {{2, 2}, {28, 2}, {2, 28}}), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].part.baseLevel, 50.0);
    EXPECT_TRUE(h.Reports().empty());
}

TEST(GeneratorRules, BaseLevelIsMeasuredFromTheCurrentStoryCountedFromTheFirst) {
    Scene s;
    // Stories -1, 0 and 1 at 0, 3 and 6: the current story 0 is the list's second entry.
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"stories.levels=0,3.0,6.0", "stories.first=-1", "stories.current=0"});
    // The list index is current minus first, 0 - (-1) = 1, which gives the level 3.0 and a base of
    // 46. Taking the story number 0 as the index would give level 0 and a base of 49.
    ASSERT_EQ(Place(h, s.terrain, s.road, s.water), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].part.baseLevel, 49.0 - 3.0); // the lake is the lowest
}

} // namespace
