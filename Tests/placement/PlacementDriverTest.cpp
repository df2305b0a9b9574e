// The placement driver in the simulated host: one import of a small package, a second import into
// the same project, selections without terrain or of only the drawing, packages without
// orthophoto, projects without a library of kind 4, and the failure of every host call it makes.
#include "InProcessHost.hpp"
#include "Locations.hpp"
#include "ModelHelpers.hpp"

#include "attributes/AttributesModule.hpp"
#include "elements/ElementModule.hpp"
#include "library/LibraryModule.hpp"
#include "library/LibraryPartFile.hpp"
#include "shell/ShellModule.hpp"

#include "placement/Geocoordinate.hpp"
#include "placement/ImportModels.hpp"
#include "placement/ObjectPlacement.hpp"
#include "placement/Placement.hpp"
#include "placement/PlacementOrigin.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using PlacementTest::TestMesh;
using PlacementTest::WriteAll;

namespace {

// Reads in binary so that line ends stay as written, which the script comparison below depends on.
// A file that cannot be opened gives an empty string and no error, so a missing file shows up as a
// failed comparison with the expected text.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using TestSupport::Loc;

// A package as the Import command finds it: models, drawing, outline, local origin, orthophoto.
struct Package {
    std::string name;
    fs::path root;
    std::string photo = "Ortofoto_scale_x1250mm_y2500mm.jpg";
    explicit Package(const fs::path& at, bool orthophoto = true, std::string project = "Oslo")
        : name(std::move(project)), root(at / name / "3D-modell") {
        PlacementTest::WritePackageFolder(root, orthophoto);
    }
    fs::path Model(const char* file) const { return root / "3ds" / file; }
    fs::path Photo() const { return root / "Ortofoto" / photo; }
    ImportPackageLocations Locations(bool withOrthophoto = true) const {
        ImportPackageLocations p;
        p.area_location = Loc(root / "Area.json");
        if (withOrthophoto && fs::exists(Photo()))
            p.orthophoto_location = Loc(Photo());
        p.project_name = GS::UniString::FromUtf8(name);
        p.local_origin_location = Loc(root / "Lokalt nullpunkt.txt");
        return p;
    }
};

// The host with the modules the placement calls, the add-on's folder with its GDL library, and the
// items of one selection.
class Import {
public:
    // Each entry of sets is a "key=value" setting for the simulated project, such as
    // "stories.current=1". The orthophoto flag concerns only the package on disk; Run has its own
    // flag for what the placement is told.
    explicit Import(std::vector<std::string> sets = {}, bool orthophoto = true)
        : host_({HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::ElementModule(),
                 HostSim::LibraryModule()},
                std::move(sets)),
          package_(host_.Home().Path() / "import", orthophoto) {
        // The GDL library is copied into the host's own home folder, because some tests delete it
        // or rewrite one of its parts and must leave the built one untouched.
        const fs::path addon = host_.Home().Path() / "addon";
        fs::create_directories(addon);
        fs::copy(fs::path(TIBROVA_BIN_DIR) / "TibrovaLib", addon / "TibrovaLib", fs::copy_options::recursive);
        // The add-on's path must lie beside the copied "TibrovaLib" folder: when a test removes
        // that folder, the placement reports that the library could not be loaded.
        host_.Host().SetAddOnPath((addon / "TIBROVA_27_x64_int.apx").string());
    }

    TestSupport::InProcessHost& Host() { return host_; }
    const Package& Pkg() const { return package_; }
    const nlohmann::json& Doc() { return host_.Host().TheProject().Doc(); }
    // Gives write access to one area of the project, for tests that change it between construction
    // and Run. Doc is the read-only view used for checking results.
    nlohmann::json& Area(const std::string& name) { return host_.Host().TheProject().Area(name); }

    // Selects the given categories, measures and places them as the Import command does (with
    // `models`, each model read once).
    // Another package beside the first, its orthophoto named `photo` (it covers other ground).
    const Package& AddPackage(const std::string& name, const std::string& photo, const std::string& bytes) {
        others_.push_back(std::make_unique<Package>(host_.Home().Path() / "import", true, name));
        Package& p = *others_.back();
        fs::remove(p.Photo());
        p.photo = photo;
        WriteAll(p.Photo(), bytes);
        return p;
    }

    GSErrCode Run(const std::vector<import_category>& categories, bool orthophoto = true,
                  ImportModels* models = nullptr) {
        return Run(package_, categories, orthophoto, models);
    }
    GSErrCode Run(const Package& package, const std::vector<import_category>& categories,
                  bool orthophoto = true, ImportModels* models = nullptr) {
        items_.clear();
        for (import_category c : categories) {
            auto item = std::make_unique<import_file_item>();
            item->category = c;
            static const char* const names[] = {"Terreng.3ds",  "Bygning.3ds", "Veg.3ds",       "Gjerder.3ds",
                                                "Objekter.3ds", "Vann.3ds",    "Vegetasjon.3ds"};
            item->location = c == kCategoryDrawing2d ? Loc(package.root / "Basiskart" / "Alle data.dxf")
                                                     : Loc(package.Model(names[c]));
            item->pen = 3;
            item->fill_type = 2;
            item->fill_pen = 4;
            item->background_pen = 2; // pen 2 is red
            item->surface = 5;
            item->layer = static_cast<UInt16>(c == kCategoryDrawing2d ? 9 : c + 2);
            items_.push_back(std::move(item));
        }
        std::vector<import_file_item*> pointers;
        for (auto& i : items_)
            pointers.push_back(i.get());
        const GSErrCode measured = SetPlacementOrigin(pointers.data(), static_cast<UInt32>(pointers.size()),
                                                      package.Locations(orthophoto), models);
        if (measured != NoError)
            return measured;
        return PlaceImportedElements(pointers.data(), static_cast<UInt32>(pointers.size()),
                                     package.Locations(orthophoto), models);
    }

    // Returns copies in the order of the project's element list. An entry without a type counts as
    // type 0.
    std::vector<nlohmann::json> Elements(API::ElementType type) {
        std::vector<nlohmann::json> out;
        for (const auto& e : Doc()["elements"])
            if (e.value("type", 0) == static_cast<int>(type))
                out.push_back(e);
        return out;
    }
    // Titles in the order of the project's undo list; an entry without a title gives an empty
    // string, so positions and counts still match the list.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const auto& c : Doc()["undo"])
            out.push_back(c.value("title", std::string()));
        return out;
    }
    // Takes the first library of the list whatever its kind, so it still works in the test that
    // changes that kind. A test that adds another library has to build that path itself.
    fs::path ProjectLibrary() {
        return fs::path(Doc()["libraries"]["list"][0]["location"].get<std::string>());
    }
    // Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed read
    // the test therefore continues with whatever the part holds, and its later checks may fail
    // too.
    HostSim::StoredPart Part(const std::string& name) {
        HostSim::StoredPart part;
        std::string error;
        EXPECT_TRUE(HostSim::ReadPartFile(ReadAll(ProjectLibrary() / "TIBROVA Library" / (name + ".libpart")),
                                          &part, &error))
            << name << ": " << error;
        return part;
    }

private:
    TestSupport::InProcessHost host_;
    Package package_;
    std::vector<std::unique_ptr<Package>> others_;
    std::vector<std::unique_ptr<import_file_item>> items_;
};

const std::string Lib = "TIBROVA Library";

std::string Eol(const std::string& s) {
    return s + GS::EOL;
}

// Collects every surface with the orthophoto material's name instead of stopping at the first, so
// that a duplicate made by a repeated import is seen as a size of 2.
std::vector<nlohmann::json> Materials(Import& im) {
    std::vector<nlohmann::json> out;
    for (const auto& e : im.Doc()["attributes"]["surfaces"])
        if (e.value("name", std::string()) == "Tibrova_Ortophoto")
            out.push_back(e);
    return out;
}

// Keyed by part name, so when a part is placed more than once only the last object remains. Use
// Elements to count the placed objects.
std::map<std::string, nlohmann::json> Objects(Import& im) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& e : im.Elements(API::ElementType::Object))
        out[e.value("part", std::string())] = e;
    return out;
}

// Returns the first parameter of that name. A missing parameter gives -1, which keeps it apart
// from a switch that is present and off, with value 0.
double Param(const nlohmann::json& object, const std::string& name) {
    for (const auto& p : object["object"]["params"])
        if (p.value("name", std::string()) == name)
            return p.value("value", -1.0);
    return -1.0;
}

TEST(PlacementDriver, OneImportOfASmallPackage) {
    Import im;
    ASSERT_EQ(im.Run({kCategoryTerrain, kCategoryHouses, kCategoryRoads, kCategoryDrawing2d}), NoError);
    EXPECT_TRUE(im.Host().Reports().empty()) << im.Host().Reports()[0];
    // The drawing's own command comes after these (the 2D placement's tests follow it further).
    const auto commands = im.Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 3),
              (std::vector<std::string>{"Placing TIBROVA Geocoordinate", "Placing TIBROVA elements",
                                        "Placing TIBROVA mesh elements"}));
    for (std::size_t i = 3; i < commands.size(); ++i)
        EXPECT_EQ(commands[i], "Placing TIBROVA elements");

    // The parts of the 3DS categories, the terrain's too, and the georeference part.
    for (const char* name : {"Oslo_Terreng", "Oslo_Bygning", "Oslo_Veg"})
        EXPECT_TRUE(im.Part(name).finished) << name;
    const HostSim::StoredPart xyz = im.Part("Tibrova_XYZ");
    ASSERT_EQ(xyz.sections.size(), 1u);
    EXPECT_EQ(xyz.sections[0].type, 0x31445343u);
    EXPECT_EQ(xyz.sections[0].bytes,
              Eol("Tibrova_X = 598765.250000") + Eol("Tibrova_Y = 6643210.500000") +
                  Eol("Tibrova_Z = 0.000000") + Eol("Vertical_Datum=\"NN2000\"") +
                  Eol("Map_Projection=\"UTM\"") + Eol("Map_Zone=\"32\"") +
                  Eol("end Tibrova_X, Tibrova_Y, Tibrova_Z, Vertical_Datum, Map_Projection, Map_Zone"));

    // One object per placed category at its z offset and layer, the geocoordinate at the lowest z.
    auto objects = Objects(im);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects["Oslo_Bygning"]["object"]["level"], 0.0);
    EXPECT_EQ(objects["Oslo_Bygning"]["layer"], 3);
    EXPECT_EQ(objects["Oslo_Bygning"]["object"]["useOwnPens"], 1);
    EXPECT_EQ(objects["Oslo_Veg"]["object"]["level"], 0.1);
    EXPECT_EQ(objects["Oslo_Veg"]["layer"], 4);
    const auto& geo = objects["Tibrova_Geocoordinate"];
    EXPECT_EQ(geo["command"], "Placing TIBROVA Geocoordinate");
    EXPECT_EQ(geo["object"]["level"], 10.0);
    EXPECT_EQ(geo["layer"], 2); // the first item's
    EXPECT_EQ(geo["object"]["useOwnPens"], 0);
    EXPECT_EQ(Param(geo, "bGeodeticData"), 1.0);
    EXPECT_EQ(objects.count("Oslo_Terreng"), 0u);

    // The orthophoto's copy, registered, and its material on the terrain mesh.
    const fs::path copy = im.ProjectLibrary() / Lib / "Tibrova_Ortofoto_Oslo.jpg";
    EXPECT_EQ(ReadAll(copy), "not really a JPEG");
    EXPECT_FALSE(fs::exists(im.ProjectLibrary() / Lib / "Ortofoto_scale_x1250mm_y2500mm.jpg"));
    bool registered = false;
    for (const auto& p : im.Doc()["libraries"]["parts"])
        registered =
            registered || (p.value("file", std::string()) == copy.string() && p.value("type", 0) == 11);
    EXPECT_TRUE(registered);
    const auto materials = Materials(im);
    ASSERT_EQ(materials.size(), 1u);
    const auto& m = materials[0];
    EXPECT_EQ(m["texture"]["xSize"], 1.25);
    EXPECT_EQ(m["texture"]["ySize"], 2.5);
    EXPECT_EQ(m["texture"]["status"], 0x1000);
    EXPECT_EQ(m["texture"]["file"], copy.string());
    EXPECT_EQ(m["surfaceColour"],
              nlohmann::json::array({1.0, 0.0, 0.0})); // pen 2, the first item's background
    EXPECT_EQ(m["percents"][0], 70);
    EXPECT_EQ(m["cutFill"], 2);
    EXPECT_EQ(m["cutFillPen"], 5);
    const auto meshes = im.Elements(API::ElementType::Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]["mesh"]["material"], m["index"]);
    EXPECT_EQ(meshes[0]["layer"], 2);
    EXPECT_TRUE(im.Host().MemoryProblems().empty());
    EXPECT_EQ(im.Host().Host().Faults(), 0);
    // The library list is read for the orthophoto and written back as it was, once.
    const auto& history = im.Doc()["libraries"]["history"];
    EXPECT_EQ(std::count(history.begin(), history.end(), "set unchanged"), 1) << history.dump();
    EXPECT_EQ(std::count(history.begin(), history.end(), "set changed"), 0) << history.dump();
}

// Reading each model once (for the placement box, its part taking it from there) changes nothing
// that can be seen: the parser's trace on standard output, the reports and the parts are those of
// reading each file again, with a model that does not parse among them. And the part's file is not
// opened again: a failure of the second opening of a file no longer reaches the import.
TEST(PlacementDriver, EachModelIsReadOnceWithTheSameTraceReportsAndParts) {
    struct Outcome {
        std::string trace;
        std::vector<std::string> reports;
        std::map<std::string, std::vector<HostSim::StoredSection>> parts;
    };
    auto run = [](bool once, bool secondOpenFails) {
        Import im;
        // A model that does not parse: an object whose name runs to the end of the file.
        WriteAll(im.Pkg().Model("Objekter.3ds"),
                 std::string("\x4d\x4d\x15\x00\x00\x00\x3d\x3d\x0f\x00\x00\x00\x00\x40\x09\x00\x00\x00"
                             "abc",
                             21));
        if (secondOpenFails)
            PlatformControl::AddFault(
                {"File::Open", "Bygning.3ds", 2, static_cast<GSErrCode>(0x81010102u), -1});
        ImportModels models;
        testing::internal::CaptureStdout();
        const GSErrCode result = im.Run({kCategoryTerrain, kCategoryHouses, kCategoryRoads, kCategoryObjects},
                                        true, once ? &models : nullptr);
        Outcome out;
        out.trace = testing::internal::GetCapturedStdout();
        PlatformControl::ClearFaults();
        EXPECT_EQ(result, NoError);
        // Each run has a home of its own.
        const std::string home = im.Host().Home().Path().string();
        for (std::string r : im.Host().Reports()) {
            for (std::size_t at = r.find(home); at != std::string::npos; at = r.find(home))
                r.replace(at, home.size(), "HOME");
            out.reports.push_back(r);
        }
        for (const char* name : {"Oslo_Terreng", "Oslo_Bygning", "Oslo_Veg", "Oslo_Objekter"})
            if (fs::exists(im.ProjectLibrary() / Lib / (std::string(name) + ".libpart")))
                out.parts[name] = im.Part(name).sections;
        return out;
    };
    const Outcome again = run(false, false);
    const Outcome once = run(true, false);
    EXPECT_NE(again.trace.find("CHUNK_M3DMAGIC"), std::string::npos) << again.trace.substr(0, 400);
    EXPECT_EQ(once.trace, again.trace);
    EXPECT_EQ(once.reports, again.reports);
    ASSERT_EQ(once.parts.size(), again.parts.size());
    EXPECT_GE(once.parts.size(), 3u);
    for (const auto& [name, sections] : again.parts) {
        ASSERT_EQ(once.parts.count(name), 1u) << name;
        const auto& mine = once.parts.at(name);
        ASSERT_EQ(mine.size(), sections.size()) << name;
        for (std::size_t k = 0; k < sections.size(); ++k) {
            EXPECT_EQ(mine[k].type, sections[k].type) << name;
            EXPECT_EQ(mine[k].bytes, sections[k].bytes) << name;
        }
    }
    const bool parseReported =
        std::any_of(once.reports.begin(), once.reports.end(), [](const std::string& r) {
            return r.find("Error while parsing 3DS File") != std::string::npos &&
                   r.find("Objekter.3ds") != std::string::npos;
        });
    EXPECT_TRUE(parseReported);

    const Outcome failing = run(true, true);
    EXPECT_EQ(failing.reports, once.reports);
    EXPECT_EQ(failing.parts.size(), once.parts.size());
    const Outcome failingAgain = run(false, true);
    bool notFound = false;
    for (const std::string& r : failingAgain.reports)
        notFound = notFound || r.find("Error: 3DS File") != std::string::npos;
    EXPECT_TRUE(notFound) << "reading the file again meets the failing open";
}

// The terrain mesh is made from the terrain, road and water models as the placement box read them:
// with every later opening of those files failing, the mesh, the trace and the reports are those of
// an import that reads the files again.
TEST(PlacementDriver, TheTerrainIsMadeFromTheModelsReadForTheBox) {
    struct Outcome {
        std::string trace;
        std::vector<std::string> reports;
        nlohmann::json mesh;
    };
    auto run = [](bool once) {
        Import im;
        // A pond inside the area, so that the water shapes the mesh as well.
        PlacementTest::Write3dsFile(im.Pkg().Model("Vann.3ds").string(),
                                    {PlacementTest::Box(60, 60, 10, 70, 70, 10)});
        if (once)
            for (const char* file : {"Terreng.3ds", "Veg.3ds", "Vann.3ds"})
                for (UInt32 nth = 2; nth <= 4; ++nth)
                    PlatformControl::AddFault(
                        {"File::Open", file, nth, static_cast<GSErrCode>(0x81010102u), -1});
        ImportModels models;
        testing::internal::CaptureStdout();
        const GSErrCode result =
            im.Run({kCategoryTerrain, kCategoryRoads, kCategoryWater}, true, once ? &models : nullptr);
        Outcome out;
        out.trace = testing::internal::GetCapturedStdout();
        PlatformControl::ClearFaults();
        EXPECT_EQ(result, NoError) << once;
        out.reports = im.Host().Reports();
        const auto meshes = im.Elements(API::ElementType::Mesh);
        EXPECT_EQ(meshes.size(), 1u) << once;
        if (!meshes.empty())
            out.mesh = meshes[0]["mesh"];
        EXPECT_TRUE(im.Host().MemoryProblems().empty()) << once;
        return out;
    };
    const Outcome again = run(false);
    const Outcome once = run(true);
    EXPECT_TRUE(again.reports.empty()) << again.reports[0];
    EXPECT_EQ(once.reports, again.reports);
    EXPECT_EQ(once.trace, again.trace);
    ASSERT_TRUE(again.mesh.is_object());
    EXPECT_EQ(once.mesh, again.mesh);
}

TEST(PlacementDriver, ASecondImportFindsWhatTheFirstMade) {
    Import im;
    ASSERT_EQ(im.Run({kCategoryTerrain, kCategoryHouses}), NoError);
    const std::string before = ReadAll(im.ProjectLibrary() / Lib / "Oslo_Bygning.libpart");
    ASSERT_EQ(im.Run({kCategoryTerrain, kCategoryHouses}), NoError);
    EXPECT_TRUE(im.Host().Reports().empty()) << im.Host().Reports()[0];
    // Counts the history entries that begin with "add "; rfind with position 0 matches only at the
    // start of the string.
    int added = 0;
    for (const auto& h : im.Doc()["libraries"]["history"])
        added += h.get<std::string>().rfind("add ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(added, 1); // "TibrovaLib" is added once
    const auto materials = Materials(im);
    ASSERT_EQ(materials.size(), 1u);
    const auto meshes = im.Elements(API::ElementType::Mesh);
    // Unlike the material, the mesh is made anew by each import. The second one has to point to
    // the material that the first import created.
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[1]["mesh"]["material"], materials[0]["index"]);
    EXPECT_NE(meshes[1]["mesh"]["material"], 0);
    EXPECT_EQ(ReadAll(im.ProjectLibrary() / Lib / "Oslo_Bygning.libpart"), before); // written again, the same
    EXPECT_EQ(Objects(im).size(), 2u); // by part name: each import places its own objects
    // Two imports with two objects each: the houses and the geocoordinate.
    EXPECT_EQ(im.Elements(API::ElementType::Object).size(), 4u);
}

std::map<std::string, nlohmann::json> MaterialsByName(Import& im) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& e : im.Doc()["attributes"]["surfaces"])
        if (e.contains("texture"))
            out[e.value("name", std::string())] = e;
    return out;
}

// Every terrain shows its own package's orthophoto at its own size; a package imported again finds
// its material, and the earlier terrains keep theirs.
TEST(PlacementDriver, EachPackagesTerrainWearsItsOwnOrthophoto) {
    Import im;
    const Package& bergen = im.AddPackage("Bergen", "Ortofoto_scale_x240mm_y120mm.jpg", "Bergen picture");
    const fs::path lib = im.ProjectLibrary() / Lib;
    const struct {
        const Package* package;
        const char* material;
        fs::path file;
        double x, y;
    } runs[] = {
        {&im.Pkg(), "Tibrova_Ortophoto", lib / "Tibrova_Ortofoto_Oslo.jpg", 1.25, 2.5},
        {&bergen, "Tibrova_Ortophoto_Bergen", lib / "Tibrova_Ortofoto_Bergen.jpg", 0.24, 0.12},
        {&im.Pkg(), "Tibrova_Ortophoto", lib / "Tibrova_Ortofoto_Oslo.jpg", 1.25, 2.5},
        {&bergen, "Tibrova_Ortophoto_Bergen", lib / "Tibrova_Ortofoto_Bergen.jpg", 0.24, 0.12},
    };
    std::size_t done = 0;
    for (const auto& r : runs) {
        ASSERT_EQ(im.Run(*r.package, {kCategoryTerrain}), NoError) << done;
        ++done;
        const auto materials = MaterialsByName(im);
        EXPECT_EQ(materials.size(), done == 1 ? 1u : 2u) << done; // an import of the same package adds none
        const auto meshes = im.Elements(API::ElementType::Mesh);
        ASSERT_EQ(meshes.size(), done);
        // Every terrain so far, this one and the earlier ones, shows its own package's picture.
        for (std::size_t i = 0; i < done; ++i) {
            const auto& want = runs[i];
            ASSERT_TRUE(materials.count(want.material)) << want.material;
            const auto& m = materials.at(want.material);
            EXPECT_EQ(meshes[i]["mesh"]["material"], m["index"]) << i;
            EXPECT_EQ(m["texture"]["file"], want.file.string()) << i;
            EXPECT_EQ(m["texture"]["xSize"], want.x) << i;
            EXPECT_EQ(m["texture"]["ySize"], want.y) << i;
            EXPECT_EQ(m["texture"]["name"], want.material) << i;
        }
    }
    EXPECT_EQ(ReadAll(lib / "Tibrova_Ortofoto_Bergen.jpg"), "Bergen picture");
    EXPECT_TRUE(im.Host().Reports().empty()) << im.Host().Reports()[0];
}

TEST(PlacementDriver, ObjectsAndTheGeocoordinateStandRelativeToTheCurrentStory) {
    const struct {
        std::vector<std::string> stories;
        double level; // of the current story
    } cases[] = {
        // Stories -1, 0 and 1; the current one, 1, is at 3.5.
        {{"stories.first=-1", "stories.levels=-3,0,3.5", "stories.current=1"}, 3.5},
        {{"stories.first=0", "stories.levels=0,3,6", "stories.current=2"}, 6.0},
        {{"stories.first=0", "stories.levels=0,3,6", "stories.current=0"}, 0.0},
    };
    for (const auto& c : cases) {
        Import im(c.stories);
        ASSERT_EQ(im.Run({kCategoryTerrain, kCategoryHouses, kCategoryRoads}), NoError);
        auto objects = Objects(im);
        EXPECT_DOUBLE_EQ(objects["Oslo_Bygning"]["object"]["level"].get<double>(), -c.level) << c.level;
        EXPECT_DOUBLE_EQ(objects["Oslo_Veg"]["object"]["level"].get<double>(), 0.1 - c.level) << c.level;
        // The geocoordinate stands at the models' lowest z, 10, by the same rule.
        EXPECT_DOUBLE_EQ(objects["Tibrova_Geocoordinate"]["object"]["level"].get<double>(), 10.0 - c.level)
            << c.level;
    }
}

TEST(PlacementDriver, SelectionsWithoutTerrainAndOfOnlyTheDrawing) {
    {
        Import im;
        ASSERT_EQ(im.Run({kCategoryHouses, kCategoryRoads}), NoError);
        // Without terrain the mesh command is not merely empty, it is not run at all, so exactly
        // two commands are expected.
        EXPECT_EQ(im.Commands(),
                  (std::vector<std::string>{"Placing TIBROVA Geocoordinate", "Placing TIBROVA elements"}));
        EXPECT_TRUE(im.Elements(API::ElementType::Mesh).empty());
        EXPECT_EQ(Objects(im).size(), 3u);
    }
    {
        Import im;
        ASSERT_EQ(im.Run({kCategoryDrawing2d}), NoError);
        const auto commands = im.Commands();
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands[0], "Placing TIBROVA Geocoordinate");
        EXPECT_EQ(commands[1], "Placing TIBROVA elements"); // run with nothing to place
        // After the two commands checked above there is room for one more at most, which is the
        // drawing's own.
        EXPECT_LE(commands.size(), 3u);
        EXPECT_FALSE(fs::exists(im.ProjectLibrary() / Lib / "Oslo_Terreng.libpart"));
        // The orthophoto material is made even when there is no terrain to carry it.
        EXPECT_EQ(Materials(im).size(), 1u);
        const auto objects = Objects(im);
        ASSERT_EQ(objects.size(), 1u);
        // Nothing gave the box a height: the geocoordinate stands at 0, not at an empty box's bound.
        EXPECT_EQ(objects.at("Tibrova_Geocoordinate")["object"]["level"], 0.0);
        EXPECT_TRUE(im.Host().Reports().empty()) << im.Host().Reports()[0];
    }
}

TEST(PlacementDriver, WithoutOrthophotoOrWithoutAProjectLibrary) {
    {
        // The picture is absent from the package and is not passed to the placement either.
        Import im({}, false);
        ASSERT_EQ(im.Run({kCategoryTerrain}, false), NoError);
        const auto materials = Materials(im);
        ASSERT_EQ(materials.size(), 1u);
        // The material is still created, with an empty texture file and size 0, and the terrain
        // mesh still uses it.
        EXPECT_EQ(materials[0]["texture"]["file"], "");
        EXPECT_EQ(materials[0]["texture"]["xSize"], 0.0);
        EXPECT_FALSE(fs::exists(im.ProjectLibrary() / Lib / "Tibrova_Ortofoto_Oslo.jpg"));
        EXPECT_EQ(im.Elements(API::ElementType::Mesh).at(0)["mesh"]["material"], materials[0]["index"]);
    }
    {
        Import im;
        // Changed before Run, so the placement finds no library to copy the picture into. The
        // material then points straight at the picture in the package and its texture size stays
        // 0.
        im.Area("libraries")["list"][0]["kind"] = 1; // no library of kind 4
        ASSERT_EQ(im.Run({kCategoryTerrain}), NoError);
        const auto materials = Materials(im);
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(materials[0]["texture"]["file"], im.Pkg().Locations().orthophoto_location.NativePath());
        EXPECT_EQ(materials[0]["texture"]["xSize"], 0.0);
        EXPECT_EQ(materials[0]["texture"]["ySize"], 0.0);
        EXPECT_FALSE(fs::exists(im.ProjectLibrary() / Lib / "Tibrova_Ortofoto_Oslo.jpg"));
    }
}

TEST(PlacementDriver, TheOrthophotosCopy) {
    {
        // The last library of kind 4 has no "TIBROVA Library" yet: it is made.
        Import im;
        const fs::path second = im.Host().Home().Path() / "SecondLibrary";
        fs::create_directories(second);
        // Appended at the end, so two libraries of kind 4 exist and the later one must receive the
        // copy.
        im.Area("libraries")["list"].push_back({{"location", second.string()}, {"kind", 4}});
        ASSERT_EQ(im.Run({kCategoryTerrain}), NoError);
        EXPECT_TRUE(fs::exists(second / Lib / "Tibrova_Ortofoto_Oslo.jpg"));
        EXPECT_EQ(Materials(im).at(0)["texture"]["file"],
                  (second / Lib / "Tibrova_Ortofoto_Oslo.jpg").string());
    }
    {
        // A copy of an earlier import is replaced.
        Import im;
        WriteAll(im.ProjectLibrary() / Lib / "Tibrova_Ortofoto_Oslo.jpg", "older picture");
        ASSERT_EQ(im.Run({kCategoryTerrain}), NoError);
        EXPECT_EQ(ReadAll(im.ProjectLibrary() / Lib / "Tibrova_Ortofoto_Oslo.jpg"), "not really a JPEG");
    }
    {
        // A rename that fails leaves the package's orthophoto on the material; nothing is registered.
        Import im;
        PlatformControl::FaultRule rule;
        std::string error;
        // Parsing is asserted so that a mistyped rule stops the test at once instead of appearing
        // as a wrong result of the import.
        ASSERT_TRUE(PlatformControl::ParseFault("FileSystem::Move=0x81010401", &rule, &error)) << error;
        PlatformControl::AddFault(rule);
        ASSERT_EQ(im.Run({kCategoryTerrain}), NoError);
        EXPECT_EQ(Materials(im).at(0)["texture"]["file"],
                  im.Pkg().Locations().orthophoto_location.NativePath());
        // With the rename failed there is no file under the final name, so no library part of type
        // 11 may exist.
        for (const auto& p : im.Doc()["libraries"]["parts"])
            EXPECT_NE(p.value("type", 0), 11);
    }
}

TEST(PlacementDriver, TheGeocoordinatePart) {
    {
        Import im;
        // Removed after the constructor has copied it, so the placement finds no library beside
        // the add-on and no geocoordinate part in it.
        fs::remove_all(im.Host().Home().Path() / "addon" / "TibrovaLib");
        ASSERT_EQ(im.Run({kCategoryHouses}), NoError);
        const auto& reports = im.Host().Reports();
        // Each message must come exactly once: first the library that did not load, then the part
        // whose parameters could not be read as a result.
        EXPECT_EQ(std::count(reports.begin(), reports.end(), "Tibrova GDL library could not be loaded"), 1);
        EXPECT_EQ(std::count(reports.begin(), reports.end(),
                             "Error while getting parameters of TIBROVA Geocoordinate: " +
                                 std::to_string(API::APIERR_BADINDEX)),
                  1);
        EXPECT_EQ(Objects(im).count("Oslo_Bygning"), 1u); // the import goes on
    }
    {
        Import im;
        const fs::path part =
            im.Host().Home().Path() / "addon" / "TibrovaLib" / "Tibrova_Geocoordinate.libpart";
        std::string text = ReadAll(part);
        // This must match the line in the shipped part character for character; the assertion
        // below ensures that it does before a second copy is inserted.
        const std::string param =
            "param \"bGeodeticData\" type 13 kind 0 flags 1 description \"Show Geodetic Data\" value 0\n";
        ASSERT_NE(text.find(param), std::string::npos);
        // The declared count has to agree with the number of parameter lines. Both texts are 12
        // characters long, so nothing after them moves.
        text.replace(text.find("parameters 4"), 12, "parameters 5");
        text.insert(text.find("end parameters"), param);
        WriteAll(part, text);
        ASSERT_EQ(im.Run({kCategoryHouses}), NoError);
        // Both parameters named bGeodeticData must be switched on. Param would not do here, as it
        // stops at the first of them.
        int ones = 0;
        const auto objects = Objects(im);
        for (const auto& p : objects.at("Tibrova_Geocoordinate")["object"]["params"])
            ones += p.value("name", std::string()) == "bGeodeticData" && p.value("value", 0.0) == 1.0 ? 1 : 0;
        EXPECT_EQ(ones, 2);
    }
}

// The script lines of a section, without comments ("!" outside a string) and blanks at the ends.
std::vector<std::string> ScriptLines(const std::string& bytes) {
    // Blank lines and lines with only a comment remain as empty strings. For example, TEXT2 0, 0,
    // "a!b" ! note becomes TEXT2 0, 0, "a!b", because the first exclamation mark stands inside
    // quotes.
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        // Starts anew for each line, so a string that is not closed cannot affect the lines after
        // it. Its odd number of quotes is left for the test to find.
        bool quoted = false;
        std::size_t cut = line.size();
        for (std::size_t i = 0; i < line.size() && cut == line.size(); ++i)
            if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == '!' && !quoted)
                cut = i;
        line = line.substr(0, cut);
        // The carriage return is trimmed too, since getline splits only at the line feed and the
        // patterns used on these lines are anchored at their end.
        const auto first = line.find_first_not_of(" \t\r");
        lines.push_back(first == std::string::npos
                            ? std::string()
                            : line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    }
    return lines;
}

// Splits at commas and trims each name, so "Tibrova_X, Tibrova_Y" gives two names without blanks.
// An empty list gives no names.
std::vector<std::string> Names(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream in(list);
    std::string name;
    while (std::getline(in, name, ','))
        names.push_back(std::regex_replace(name, std::regex("^\\s+|\\s+$"), ""));
    return names;
}

// The shipped part takes the six values that "Tibrova_XYZ" returns, in their order, and shows them
// in its plan symbol only when bGeodeticData is on; its scripts are whole (strings closed, every
// block IF ended).
TEST(PlacementDriver, TheShippedGeocoordinatePartUsesTheGeoreferencePart) {
    HostSim::StoredPart part;
    std::string error;
    ASSERT_TRUE(HostSim::ReadPartFile(
        ReadAll(fs::path(TIBROVA_BIN_DIR) / "TibrovaLib" / "Tibrova_Geocoordinate.libpart"), &part, &error))
        << error;
    EXPECT_EQ(part.name, "Tibrova_Geocoordinate");
    EXPECT_EQ(part.type, 4);
    // Both name and type must match, and exactly one such parameter may exist, because the scripts
    // use this name as their switch.
    int switches = 0;
    for (const auto& p : part.params.list)
        switches += p.name == "bGeodeticData" && p.type == API::ParamBoolean ? 1 : 0;
    EXPECT_EQ(switches, 1);

    // The values passed in do not matter: only the last line is used, the one that names what the
    // georeference part returns. Taking it from the real generator keeps the shipped part and the
    // generated one in step.
    const auto georeference =
        GeoreferenceScriptLines(1, 2, 0, GS::UniString(), GS::UniString(), GS::UniString());
    std::smatch end;
    // The pattern stops before the line end, which would otherwise become part of the last name.
    ASSERT_TRUE(std::regex_search(georeference.back(), end, std::regex("^end ([^\r\n]*)")));
    const auto returned = Names(end[1].str());
    ASSERT_EQ(returned.size(), 6u);

    for (const UInt32 type : {0x31445343u, 0x32445343u, 0x33445343u}) {
        const HostSim::StoredSection* section = part.Find(type);
        ASSERT_NE(section, nullptr) << HostSim::SectionName(type);
        // Only an IF whose line ends in THEN opens a block; one with a statement after THEN needs
        // no ENDIF and is not counted. Depth below 0 means an ENDIF without its IF, and depth
        // above 0 at the end means a block left open.
        int depth = 0;
        for (const std::string& line : ScriptLines(section->bytes)) {
            EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << line;
            if (std::regex_search(line, std::regex("^IF .* THEN$"))) {
                ++depth;
            } else if (line == "ENDIF") {
                EXPECT_GE(--depth, 0) << HostSim::SectionName(type);
            }
        }
        EXPECT_EQ(depth, 0) << HostSim::SectionName(type);
    }

    // The master script calls the part under the switch and takes as many values as it returns.
    const auto master = ScriptLines(part.Find(0x31445343u)->bytes);
    std::vector<std::string> taken;
    // Any ENDIF ends the switched state. A block IF nested under the switch would therefore make
    // the lines after its ENDIF count as outside the switch.
    bool switched = false;
    for (const std::string& line : master) {
        if (line == "IF bGeodeticData THEN")
            switched = true;
        else if (line == "ENDIF")
            switched = false;
        std::smatch call;
        // The comma after PARAMETERS is optional. If no line matches, taken stays empty and the
        // size check after the loop fails.
        if (std::regex_search(line, call,
                              std::regex("^CALL \"Tibrova_XYZ\" PARAMETERS,? RETURNED_PARAMETERS (.*)$"))) {
            EXPECT_TRUE(switched) << line;
            taken = Names(call[1].str());
        }
    }
    // Only the number is compared, since the values are handed over by position and the calling
    // script may give them names of its own.
    ASSERT_EQ(taken.size(), returned.size());

    // Every value is written by a TEXT2 of the plan symbol, and only with the switch on.
    std::set<std::string> shown;
    switched = false;
    for (const std::string& line : ScriptLines(part.Find(0x32445343u)->bytes)) {
        if (line == "IF bGeodeticData THEN")
            switched = true;
        else if (line == "ENDIF")
            switched = false;
        if (line.find("TEXT2 ") == std::string::npos)
            continue;
        EXPECT_TRUE(switched) << line;
        for (const std::string& name : taken)
            if (std::regex_search(line, std::regex("\\b" + name + "\\b")))
                shown.insert(name);
    }
    // A value that is taken but never shown is absent from the set, and the failure message then
    // lists both sets.
    EXPECT_EQ(shown, std::set<std::string>(taken.begin(), taken.end()));
}

// The host's parameter list as it comes, and the count that it claims beside it.
Int32 g_claimed = 0;
Int32 g_records = 0;
GSErrCode ClaimingParams(API::HostToken, Int32, double* a, double* b, Int32* count, GSHandle* params) {
    *a = *b = 0.0;
    *params = BMAllocateHandle(static_cast<GSSize>(g_records * sizeof(API::ParamRecord)), ALLOCATE_CLEAR, 0);
    *count = g_claimed;
    return NoError;
}

// The parameters walked are the records handed over, whatever count the host claims beside them.
TEST(PlacementDriver, TheParameterCountIsCutToTheRecordsHandedOver) {
    Import im;
    im.Host().SetSlot(API::Slot::LibPartGetParams, reinterpret_cast<API::FuncPtr>(&ClaimingParams));
    const struct {
        Int32 records, claimed, walked;
    } cases[] = {{2, 5, 2}, {2, 1, 1}, {3, 3, 3}, {0, 4, 0}, {2, -1, 0}};
    for (const auto& c : cases) {
        g_records = c.records;
        g_claimed = c.claimed;
        API::ElementRecord element;
        API::ElementMemo memo;
        ASSERT_EQ(GetObjectDefaults(element, memo), NoError);
        Int32 count = -7;
        EXPECT_EQ(FetchObjectParameters(1, memo, &count), NoError);
        EXPECT_EQ(count, c.walked) << c.records << " records, " << c.claimed << " claimed";
        HostApi::DisposeElementMemo(&memo);
    }
    EXPECT_TRUE(im.Host().MemoryProblems().empty());
}

// Stands in for the host's element creation and throws as if memory had run out, inside the body
// of an undoable command.
GSErrCode ThrowingCreate(API::HostToken, API::ElementRecord*, API::ElementMemo*) {
    throw std::bad_alloc();
}

TEST(PlacementDriver, NoExceptionLeavesAnUndoableBody) {
    Import im;
    // The cast removes the type check, so the function's parameters and result must match the way
    // this slot is called.
    im.Host().SetSlot(API::Slot::ElementCreate, reinterpret_cast<API::FuncPtr>(&ThrowingCreate));
    // The exception comes back as an error code, and each of the two commands reports it under its
    // own title, so the second was still run after the first had failed.
    EXPECT_EQ(im.Run({kCategoryHouses}), API::APIERR_MEMFULL);
    const auto& reports = im.Host().Reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "Placing TIBROVA Geocoordinate: out of memory"), 1);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "Placing TIBROVA elements: out of memory"), 1);
    EXPECT_EQ(im.Host().Host().Faults(), 0);
    // A result of APIERR_COMMANDFAILED would mean that the host ended the command, not that its
    // body caught the exception and returned.
    for (const auto& u : im.Doc()["undo"])
        EXPECT_NE(u.value("result", 0), API::APIERR_COMMANDFAILED);
}

// Throws something other than a memory error; its text must appear in the report word for word.
GSErrCode ThrowingPen(API::HostToken, API::PenRecord*) {
    throw std::runtime_error("pen table damaged");
}

TEST(PlacementDriver, AStepThatThrowsIsReportedAndTheImportGoesOn) {
    Import im;
    im.Host().SetSlot(API::Slot::PenGet, reinterpret_cast<API::FuncPtr>(&ThrowingPen));
    EXPECT_EQ(im.Run({kCategoryTerrain, kCategoryHouses}), NoError);
    // The whole list is compared, so the damaged pen table must cause this one report and no
    // other.
    EXPECT_EQ(im.Host().Reports(),
              (std::vector<std::string>{"Error while making the orthophoto material: pen table damaged"}));
    const auto meshes = im.Elements(API::ElementType::Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]["mesh"]["material"], 1); // the mesh's own, never 0
    EXPECT_EQ(Objects(im).size(), 2u);
}

// A model that cannot be parsed is told once, as it is measured: its part is not written and not
// placed, and a terrain that needs it is told as not made.
TEST(PlacementDriver, AModelThatCannotBeParsedIsToldOnce) {
    const struct {
        const char* model;
        std::vector<import_category> categories;
        bool mesh;
        std::vector<std::string> objects; // besides the geocoordinate
    } cases[] = {
        {"Bygning.3ds", {kCategoryTerrain, kCategoryHouses}, true, {}},
        {"Terreng.3ds", {kCategoryTerrain, kCategoryHouses}, false, {"Oslo_Bygning"}},
        {"Veg.3ds", {kCategoryTerrain, kCategoryRoads}, false, {}},
    };
    // Each model read again by each step, and read once with the store of the import.
    for (const bool once : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(once ? "read once" : "read again");
            Import im;
            ImportModels models;
            const fs::path model = im.Pkg().Model(c.model);
            // Cut in the middle of the first vertex: after the vertex chunk's header and count, 5 bytes.
            const std::string bytes = ReadAll(model);
            const std::size_t vertices = bytes.find("\x10\x41");
            ASSERT_NE(vertices, std::string::npos) << c.model;
            WriteAll(model, bytes.substr(0, vertices + 6 + 2 + 5));
            EXPECT_EQ(im.Run(c.categories, true, once ? &models : nullptr) != NoError, !c.mesh) << c.model;
            std::vector<std::string> expected{"Error while parsing 3DS File (" + model.string() + ")!"};
            if (!c.mesh)
                expected.push_back("Error creating mesh: Terrain");
            EXPECT_EQ(im.Host().Reports(), expected) << c.model;
            EXPECT_EQ(im.Elements(API::ElementType::Mesh).size(), c.mesh ? 1u : 0u) << c.model;
            std::vector<std::string> placed;
            for (const auto& [name, object] : Objects(im))
                if (name != "Tibrova_Geocoordinate")
                    placed.push_back(name);
            EXPECT_EQ(placed, c.objects) << c.model;
            const std::string word = c.model == std::string("Bygning.3ds") ? "Bygning" : "Veg";
            if (c.model != std::string("Terreng.3ds")) {
                EXPECT_FALSE(fs::exists(im.ProjectLibrary() / Lib / ("Oslo_" + word + ".libpart")))
                    << c.model;
            }
            EXPECT_TRUE(im.Host().MemoryProblems().empty()) << c.model;
        }
}

// An outline that makes no terrain, or one that crosses itself, is told with the file's path, also
// when the terrain is not ticked and the outline gave only the parts' boxes.
TEST(PlacementDriver, AnAreaOutlineThatCannotServeIsTold) {
    const std::string noArea =
        "Could not open building area file, or area file is corrupted, terrain cannot be generated. (";
    const struct {
        const char* what;
        const char* text;
        std::vector<import_category> categories;
        std::string report; // followed by the path and ")" or ")..."
        std::size_t meshes;
    } cases[] = {
        {"damaged, no terrain", "{\"coordinates\":", {kCategoryHouses}, noArea, 0},
        {"damaged", "{\"coordinates\":", {kCategoryTerrain}, noArea, 0},
        {"two points", R"({"coordinates":[[[0,0],[100,0],[0,0]]]})", {kCategoryTerrain}, noArea, 0},
        {"two points, no terrain", R"({"coordinates":[[[0,0],[100,0]]]})", {kCategoryHouses}, noArea, 0},
        {"crossing",
         R"({"coordinates":[[[0,0],[100,100],[100,0],[0,100],[0,0]]]})",
         {kCategoryTerrain},
         "The area outline (",
         2},
        // Without the terrain the crossing changes nothing: the boxes need only the extent.
        {"crossing, no terrain",
         R"({"coordinates":[[[0,0],[100,100],[100,0],[0,100],[0,0]]]})",
         {kCategoryHouses},
         "",
         0},
    };
    for (const auto& c : cases) {
        Import im;
        WriteAll(im.Pkg().root / "Area.json", c.text);
        im.Run(c.categories);
        const auto& reports = im.Host().Reports();
        const std::string path = (im.Pkg().root / "Area.json").string();
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty()) << c.what << ": " << reports[0];
        } else {
            ASSERT_FALSE(reports.empty()) << c.what;
            EXPECT_EQ(reports[0].rfind(c.report + path + ")", 0), 0u) << c.what << ": " << reports[0];
            // The mesh that is not made is told as such; a crossing one is made all the same.
            const bool terrain = c.categories[0] == kCategoryTerrain;
            EXPECT_EQ(reports.size(), terrain && c.meshes == 0 ? 2u : 1u) << c.what;
            if (terrain && c.meshes == 0) {
                EXPECT_EQ(reports.back(), "Error creating mesh: Terrain") << c.what;
            }
        }
        EXPECT_EQ(im.Elements(API::ElementType::Mesh).size(), c.meshes) << c.what;
    }
}

// Each host call the placement makes fails once; the import reports what the Parts report and goes on.
TEST(PlacementDriver, EveryHostCallMayFail) {
    const struct {
        const char* rule;
        std::string report; // empty: nothing is reported
        bool mesh;          // the terrain mesh is still made
    } cases[] = {
        {"LibraryAdd=0x81060001", "Tibrova GDL library could not be loaded", true},
        {"LibPartSearch=0x81060067",
         "Error while getting parameters of TIBROVA Geocoordinate: " + std::to_string(API::APIERR_BADINDEX),
         true},
        {"ElementGetDefaults@1=0x81060001",
         "Error while getting default settings of TIBROVA Geocoordinate: " +
             std::to_string(API::APIERR_GENERAL),
         true},
        {"ElementGetDefaults@2=0x81060001",
         "Error while getting default settings of TIBROVA geometries: " + std::to_string(API::APIERR_GENERAL),
         true},
        {"LibPartGetParams@2=0x81060066",
         "Error while getting parameters of TIBROVA geometries: " + std::to_string(API::APIERR_BADINDEX),
         true},
        {"ElementCreate@1=0x81060001",
         "Error while placing TIBROVA Geocoordinate: " + std::to_string(API::APIERR_GENERAL), true},
        {"ElementCreate@2=0x81060001",
         "Error while placing TIBROVA geometries: " + std::to_string(API::APIERR_GENERAL), true},
        {"CopyFiles=0x81010401", "", true},
        {"LibPartRegister=0x81060001", "", true},
        {"PenGet=0x81060066", "", true},
        {"AttrCreate=0x81060001", "", true},
        {"AttrGetByName=0x81060067", "", true},
        {"StoryList=0x81060001", "", true},
        {"LibraryListSet=0x81060001", "", true},
        // The georeference part's section: the library folder is released on that path too.
        {"SectionOpen@1=0x81060001", "Error creating section in libpart", true},
        {"UndoableCommand@3=0x81060001", "Error creating mesh: Terrain", false},
        // The objects' command itself: what it cost, with the error's name.
        {"UndoableCommand@2=0x81060001",
         "Error while placing TIBROVA geometries: the command failed with APIERR_GENERAL; objects not "
         "placed: 1",
         true},
    };
    for (const auto& c : cases) {
        Import im;
        im.Host().FailCall(c.rule);
        im.Run({kCategoryTerrain, kCategoryHouses});
        const auto& reports = im.Host().Reports();
        if (c.report.empty())
            EXPECT_TRUE(reports.empty()) << c.rule << ": " << reports[0];
        else
            EXPECT_EQ(std::count(reports.begin(), reports.end(), c.report), 1) << c.rule;
        EXPECT_EQ(!im.Elements(API::ElementType::Mesh).empty(), c.mesh) << c.rule;
        EXPECT_TRUE(im.Host().MemoryProblems().empty()) << c.rule;
        EXPECT_NE(Materials(im).empty() ? 1 : 0, 2) << c.rule;
    }
}

// The geocoordinate's and the base map's commands themselves: a failure around the body is told
// with the error's name and what it cost, once; the other steps go on.
TEST(PlacementDriver, AFailingCommandAroundTheGeocoordinateOrTheBaseMapIsTold) {
    const struct {
        const char* rule;
        const char* report; // the start of the one report
        API::ElementType lost;
    } cases[] = {
        {"UndoableCommand@1=0x81060001",
         "Error while placing TIBROVA Geocoordinate: the command failed with APIERR_GENERAL",
         API::ElementType::Object},
        {"UndoableCommand@3=0x81060001",
         "Error while placing TIBROVA elements: the command failed with APIERR_GENERAL; the base map (",
         API::ElementType::Line},
    };
    for (const auto& c : cases) {
        Import im;
        WriteAll(im.Pkg().root / "Basiskart" / "Alle data.dxf",
                 "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nENDSEC\n0\nEOF\n");
        im.Host().FailCall(c.rule);
        ASSERT_EQ(im.Run({kCategoryHouses, kCategoryDrawing2d}), NoError) << c.rule;
        const auto& reports = im.Host().Reports();
        ASSERT_EQ(reports.size(), 1u) << c.rule;
        EXPECT_EQ(reports[0].rfind(c.report, 0), 0u) << reports[0];
        if (c.lost == API::ElementType::Line) {
            EXPECT_NE(reports[0].find("Alle data.dxf) is not placed"), std::string::npos) << reports[0];
            EXPECT_TRUE(im.Elements(API::ElementType::Line).empty());
            EXPECT_EQ(im.Elements(API::ElementType::Object).size(), 2u); // the geocoordinate and the houses
        } else {
            EXPECT_EQ(im.Elements(API::ElementType::Object).size(), 1u); // the houses only
            EXPECT_FALSE(im.Elements(API::ElementType::Line).empty());
        }
    }
}

} // namespace
