/*
 * Checks how the extent of imported models and of an area outline becomes the box, size, position
 * and angle stored on import items. Folder writes small 3DS and text files into a temporary
 * directory, and Item turns a path and a category into an item. The tests pass arrays of pointers
 * to such items to SetPlacementOrigin, or call GetPolygonExtent, GetModelExtent and ApplyPlacement
 * directly, then read the results back from the items or the box. Messages are read through the
 * Reports of an in-process host, which those tests create before the first placement call.
 */
#include "InProcessHost.hpp"
#include "Locations.hpp"
#include "ModelHelpers.hpp"
#include "TempHome.hpp"
#include "shell/ShellModule.hpp"

#include "placement/Placement.hpp"
#include "placement/PlacementOrigin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;
using PlacementTest::TestMesh;

namespace {

// Used with reversed signs, minimum Big and maximum -Big, to describe an axis on which nothing was
// measured.
constexpr double Big = std::numeric_limits<double>::max();

using TestSupport::Loc;

struct Folder {
    TestSupport::TempDir dir;
    // Must stay declared after dir, because members are initialised in declaration order and this
    // one reads dir.Path().
    fs::path path = dir.Path();
    // Writes one triangle that spans x0 to x1, 0 to 5 in y and zLow to zHigh in z. Coordinates
    // pass through float, so arguments such as -4.5 and 20.25, which float holds exactly, allow
    // exact comparison later.
    fs::path Model(const char* name, float zLow, float zHigh, float x0 = 0, float x1 = 10) {
        TestMesh m;
        m.vertices = {{x0, 0, zLow}, {x1, 5, zHigh}, {x0, 5, zLow}};
        m.faces = {{0, 1, 2}};
        const fs::path p = path / name;
        PlacementTest::Write3dsFile(p.string(), {m});
        return p;
    }
    // A model whose vertex count claims more vertices than its chunk holds.
    fs::path Damaged(const char* name) {
        TestMesh m;
        m.vertices = {{0, 0, 100}, {1, 1, 200}, {0, 1, 300}};
        m.faces = {{0, 1, 2}};
        std::vector<std::uint8_t> bytes = PlacementTest::Write3ds({m});
        // A 3DS chunk starts with a two-byte id and a four-byte length, so the 16-bit vertex count
        // sits at offsets 6 and 7 from the match. Setting both bytes to 0xFF claims 65535 vertices
        // where three are stored. The bound i + 7 keeps both writes inside the buffer.
        for (std::size_t i = 0; i + 7 < bytes.size(); ++i)
            if (bytes[i] == 0x10 && bytes[i + 1] == 0x41) {
                bytes[i + 6] = 0xFF;
                bytes[i + 7] = 0xFF;
                break;
            }
        const fs::path p = path / name;
        // Binary mode stops newline translation from altering the bytes. The temporary stream
        // closes at the end of the statement, so the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path Text(const char* name, const std::string& text) {
        const fs::path p = path / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

import_file_item Item(import_category category, const fs::path& p) {
    import_file_item item;
    item.category = category;
    item.location = Loc(p);
    return item;
}

TEST(PlacementOrigin, PolygonExtentReplacesOnlyXAndY) {
    PlacementBox box{1, 2, 3, 4, 5, 6};
    // An empty outline must leave the box as it was, so min_x stays 1 and max_y stays 5.
    GetPolygonExtent({}, box);
    EXPECT_EQ(box.min_x, 1);
    EXPECT_EQ(box.max_y, 5);
    GS::Array<API_Coord> outline{{0.5, -3}, {212.25, 7}, {100, 50}};
    EXPECT_EQ(GetPolygonExtent(outline, box), NoError);
    EXPECT_EQ(box.min_x, 0.5);
    EXPECT_EQ(box.max_x, 212.25);
    EXPECT_EQ(box.min_y, -3);
    EXPECT_EQ(box.max_y, 50);
    EXPECT_EQ(box.min_z, 3);
    EXPECT_EQ(box.max_z, 6);
}

TEST(PlacementOrigin, SizesKeepTheirFractionsAndEmptyAxesAreZero) {
    // Box values run min x, y, z and then max x, y, z. In the first case x gives 212.25 - 0.5 =
    // 211.75 and z gives 40 - 10 = 30. In the outline case the reversed z axis must come out as
    // minimum 0 and size 0, not as a huge negative size.
    struct Case {
        PlacementBox box;
        double min[3];
        double size[3];
    } cases[] = {
        {{0.5, 0, 10, 212.25, 50, 40}, {0.5, 0, 10}, {211.75, 50, 30}},
        {{}, {0, 0, 0}, {0, 0, 0}},                                            // nothing at all
        {{0, 0, Big, 100, 50, -Big}, {0, 0, 0}, {100, 50, 0}},                 // only an outline
        {{-2.5, -1, -0.125, -2.5, -1, -0.125}, {-2.5, -1, -0.125}, {0, 0, 0}}, // one point
    };
    for (const Case& c : cases) {
        import_file_item a, b;
        // The two items differ in category, yet the same values are expected on both.
        b.category = kCategoryDrawing2d;
        import_file_item* items[] = {&a, &b};
        ApplyPlacement(items, 2, c.box, PlacementPoint{7, 8, 9}, 0.25);
        for (import_file_item* item : items) {
            EXPECT_EQ(item->box_min_x, c.min[0]);
            EXPECT_EQ(item->box_min_y, c.min[1]);
            EXPECT_EQ(item->box_min_z, c.min[2]);
            EXPECT_EQ(item->size_x, c.size[0]);
            EXPECT_EQ(item->size_y, c.size[1]);
            EXPECT_EQ(item->size_z, c.size[2]);
            EXPECT_EQ(item->position_x, 7);
            EXPECT_EQ(item->position_y, 8);
            EXPECT_EQ(item->angle, 0.25);
        }
    }
}

TEST(PlacementOrigin, ModelsAndOutlineGiveEveryItemThePlacement) {
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    Folder f;
    import_file_item terrain = Item(kCategoryTerrain, f.Model("Terreng.3ds", 10, 25));
    import_file_item houses = Item(kCategoryHouses, f.Model("Bygning.3ds", 12, 40));
    import_file_item drawing = Item(kCategoryDrawing2d, f.Text("Alle data.dxf", "0\nEOF\n"));
    // The drawing comes first and adds no extent, but still receives the shared box. X and y come
    // from the 100 by 50 outline although the models cover only 10 by 5. Z joins both models: 10
    // to 25 and 12 to 40 give minimum 10 and size 30.
    import_file_item* items[] = {&drawing, &terrain, &houses};
    ImportPackageLocations package;
    package.area_location =
        Loc(f.Text("Area.json", R"({"coordinates":[[[0,0],[100,0],[100,50],[0,50],[0,0]]]})"));
    // Non-zero starting values, so that the zeros expected below prove the call resets them.
    placement_origin = PlacementPoint{1, 2, 3};
    placement_angle = 1;
    ASSERT_EQ(SetPlacementOrigin(items, 3, package), NoError);
    EXPECT_EQ(placement_origin.x, 0);
    EXPECT_EQ(placement_angle, 0);
    for (const import_file_item* item : items) {
        EXPECT_EQ(item->box_min_x, 0);
        EXPECT_EQ(item->box_min_y, 0);
        EXPECT_EQ(item->box_min_z, 10);
        EXPECT_EQ(item->size_x, 100);
        EXPECT_EQ(item->size_y, 50);
        EXPECT_EQ(item->size_z, 30);
    }
    EXPECT_TRUE(host.Reports().empty());
}

TEST(PlacementOrigin, WithoutOutlineTheModelsGiveXAndY) {
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    Folder f;
    import_file_item roads = Item(kCategoryRoads, f.Model("Veg.3ds", 1, 2, -4.5f, 20.25f));
    import_file_item* items[] = {&roads};
    ImportPackageLocations package;
    package.area_location = Loc(f.Text("Area.json", R"({"coordinates":[]})"));
    // An outline without coordinates is not an error; x then runs from -4.5 to 20.25, a size of
    // 24.75.
    ASSERT_EQ(SetPlacementOrigin(items, 1, package), NoError);
    EXPECT_EQ(roads.box_min_x, -4.5);
    EXPECT_EQ(roads.size_x, 24.75);
    EXPECT_EQ(roads.size_y, 5);
}

TEST(PlacementOrigin, AMissingModelStopsBeforeAnyItemIsWritten) {
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    Folder f;
    import_file_item terrain = Item(kCategoryTerrain, f.Model("Terreng.3ds", 10, 25));
    import_file_item missing = Item(kCategoryHouses, f.path / "Bygning.3ds");
    // The readable model stands first, so writing items while models are still being read would
    // show up as a non-zero size on terrain.
    import_file_item* items[] = {&terrain, &missing};
    EXPECT_NE(SetPlacementOrigin(items, 2, ImportPackageLocations{}), NoError);
    EXPECT_EQ(terrain.size_x, 0);
    EXPECT_EQ(missing.box_min_z, 0);
    // Stops the test here if there is no report, since back() on an empty container is undefined.
    ASSERT_FALSE(host.Reports().empty());
    EXPECT_EQ(host.Reports().back(),
              "Error: 3DS File (" + (f.path / "Bygning.3ds").string() + ") not found!");
}

TEST(PlacementOrigin, AModelThatCannotBeParsedIsReportedAndSkipped) {
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    Folder f;
    const fs::path damaged = f.Damaged("Bygning.3ds");
    import_file_item houses = Item(kCategoryHouses, damaged);
    import_file_item roads = Item(kCategoryRoads, f.Model("Veg.3ds", 3, 4));
    import_file_item* items[] = {&houses, &roads};
    PlacementBox box;
    // A parse failure still returns NoError, unlike the missing file above. The damaged model's
    // heights reach 300, so a max_z of 4 shows that none of them entered the box.
    EXPECT_EQ(GetModelExtent(items, 2, box), NoError);
    EXPECT_EQ(box.min_z, 3); // the model after the damaged one still counts
    EXPECT_EQ(box.max_z, 4);
    ASSERT_EQ(host.Reports().size(), 1u);
    EXPECT_EQ(host.Reports()[0], "Error while parsing 3DS File (" + damaged.string() + ")!");
}

TEST(PlacementOrigin, OnlyTheDrawingLeavesEverySizeZero) {
    TestSupport::InProcessHost host({HostSim::ShellModule()});
    Folder f;
    import_file_item drawing = Item(kCategoryDrawing2d, f.Text("Alle data.dxf", "0\nEOF\n"));
    import_file_item* items[] = {&drawing};
    // A stale size, so that the final zero proves the field was written even though there was
    // nothing to measure.
    drawing.size_z = 5;
    ASSERT_EQ(SetPlacementOrigin(items, 1, ImportPackageLocations{}), NoError);
    EXPECT_EQ(drawing.box_min_z, 0);
    EXPECT_EQ(drawing.size_x, 0);
    EXPECT_EQ(drawing.size_z, 0);
}

} // namespace
