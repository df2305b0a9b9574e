// The sample package through `hostsim import` on both builds of the add-on: the project file
// holds what the generator put into the package.
#include "Hostsim.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::HostsimResult;
using TestSupport::TempDir;

// Runs hostsim as a separate program on a package and compares what it leaves behind,
// project.json, logs, copied pictures and scene files, with the manifest that describes the
// package. The SampleImport tests take a host version as parameter, start from an empty home
// folder and get both JSON trees from Import. The SampleImportCommand tests call hostsim
// themselves, to import several packages into one project or to answer the dialogs by a script.
// Runs that share a home folder build on the same project, so their order matters.
const std::vector<std::string> kWords{"Bygning", "Veg", "Gjerder", "Objekter", "Vann", "Vegetasjon"};
// Indexed by the element type of project.json, for example 2 for a line and 6 for a text. Type 0
// has no kind, and the mesh type 10 lies outside the table, so check the range before indexing.
const char* const kHostKinds[] = {"", "object", "line", "polyline", "arc", "circle", "text"};

struct Imported {
    HostsimResult run;
    json project;
    json manifest;
    fs::path home;
};

// Copies the matching elements in the order of the project, which the test with several packages
// relies on to pair meshes with imports. A project without elements gives an empty list, and an
// element without a type counts as type 0.
std::vector<json> OfType(const json& project, int type) {
    std::vector<json> out;
    for (const auto& e : project.value("elements", json::array()))
        if (e.value("type", 0) == type)
            out.push_back(e);
    return out;
}

class SampleImport : public ::testing::TestWithParam<int> {
protected:
    // Does one import and reads the results, but checks nothing: the caller has to look at
    // run.status. The add-on's standard output is sent to a file in the home folder, so run.out
    // holds hostsim's own text.
    static Imported Import(int version, const TempDir& home) {
        Imported r;
        r.home = home.Path();
        r.run = TestSupport::RunHostsim(home, {"--host-version", std::to_string(version), "--stdout",
                                               (home.Path() / "addon-stdout.txt").string(),
                                               TestSupport::AddOn(version), "import", SAMPLE_PACKAGE});
        // The parser throws on text that is not JSON, which ends the test as a failure before the
        // caller gets a result.
        r.project = json::parse(TestSupport::ReadFile((home.Path() / "project.json").string()));
        r.manifest = json::parse(TestSupport::ReadFile(SAMPLE_MANIFEST));
        return r;
    }
};

TEST_P(SampleImport, TheProjectHoldsWhatThePackageHolds) {
    TempDir home;
    const Imported r = Import(GetParam(), home);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_TRUE(r.run.LogHas("host: add-on faults 0")) << r.run.log;
    EXPECT_TRUE(r.run.LogHas("host: memory clean"));
    EXPECT_TRUE(r.run.LogHas("dialog: script errors 0")) << r.run.err;
    // The add-on must have had nothing to report: one line on this channel fails the test, even
    // when the import went through.
    EXPECT_TRUE(r.run.Channel("report").empty()) << r.run.out;

    // Library parts: one per category of the package, the terrain's too, and the georeference.
    std::set<std::string> parts;
    for (const auto& p : r.project.at("libraries").at("parts"))
        parts.insert(p.value("name", std::string()));
    for (const std::string& word : kWords)
        EXPECT_TRUE(parts.count("sample_" + word)) << word;
    EXPECT_TRUE(parts.count("sample_Terreng"));
    EXPECT_TRUE(parts.count("Tibrova_XYZ"));
    EXPECT_TRUE(parts.count("Tibrova_Ortofoto_sample.jpg"));

    // Objects: one per placed category, roads and water 0.1 above the rest, on the settings' layer.
    std::map<std::string, json> objects;
    // Keyed by the name of the library part, so a part placed twice would show up once here. The
    // line "objects: 7" checked further down counts the elements themselves.
    for (const auto& e : OfType(r.project, 1))
        objects[e.value("part", std::string())] = e;
    // The six words and the geocoordinate, 7 in all.
    EXPECT_EQ(objects.size(), kWords.size() + 1);
    // The terrain has a library part but is placed as a mesh, not as an object.
    EXPECT_FALSE(objects.count("sample_Terreng"));
    for (const std::string& word : kWords) {
        ASSERT_TRUE(objects.count("sample_" + word)) << word;
        const json& e = objects.at("sample_" + word);
        const double level = word == "Veg" || word == "Vann" ? 0.1 : 0.0;
        // The default of -1 makes a missing level fail; a default of 0 would pass for the four
        // categories that stand at 0.
        EXPECT_DOUBLE_EQ(e.at("object").value("level", -1.0), level) << word;
        EXPECT_EQ(e.value("layer", 0), 1) << word;
        EXPECT_EQ(e.value("command", std::string()), "Placing TIBROVA elements");
    }
    // The geocoordinate stands at the lowest point of the models.
    double lowest = 1e300;
    // The minimum over all models of the manifest. With no models the start value of 1e300 would
    // remain and the level check below would fail.
    for (const auto& [name, m] : r.manifest.at("models").items())
        lowest = std::min(lowest, m.at("box").at(2).get<double>());
    ASSERT_TRUE(objects.count("Tibrova_Geocoordinate"));
    EXPECT_NEAR(objects.at("Tibrova_Geocoordinate").at("object").value("level", 0.0), lowest, 1e-4);

    // The terrain mesh, with the orthophoto material and its texture size from the picture's name.
    const auto meshes = OfType(r.project, 10);
    ASSERT_EQ(meshes.size(), 1u);
    // The mesh names its material by index, so the surface has to be looked up in the project's
    // attributes.
    const auto material = meshes[0].at("mesh").value("material", 0);
    json surface;
    // The default -1 keeps a surface without an index from matching a mesh whose material falls
    // back to 0. If nothing matches, surface stays null and the assertion after the loop stops the
    // test.
    for (const auto& a : r.project.at("attributes").at("surfaces"))
        if (a.value("index", -1) == material)
            surface = a;
    ASSERT_TRUE(surface.is_object()) << material;
    EXPECT_EQ(surface.value("name", std::string()), "Tibrova_Ortophoto");
    const json& photo = r.manifest.at("orthophoto");
    EXPECT_DOUBLE_EQ(surface.at("texture").value("xSize", 0.0), photo.at("ground_x").get<double>());
    EXPECT_DOUBLE_EQ(surface.at("texture").value("ySize", 0.0), photo.at("ground_y").get<double>());
    // The material must point at the copy in the project's library, which carries the package's
    // name, and not at the unpacked picture. The two files are then compared byte for byte.
    const fs::path copy = r.home / "ProjectLibrary" / "TIBROVA Library" / "Tibrova_Ortofoto_sample.jpg";
    EXPECT_EQ(surface.at("texture").value("file", std::string()), copy.string());
    EXPECT_EQ(TestSupport::ReadFile(copy.string()),
              TestSupport::ReadFile((r.home / "Documents/Tibrova/sample/3D-modell/Ortofoto" /
                                     photo.at("name").get<std::string>())
                                        .string()));
    // The mesh lies inside the area outline's box (the generator keeps a few centimetres around it).
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // The box starts inside out, with its minimum at 1e300 and its maximum at -1e300, so the first
    // point sets all four sides and later ones can just widen it.
    for (const auto& p : r.manifest.at("area")) {
        x0 = std::min(x0, p[0].get<double>()), x1 = std::max(x1, p[0].get<double>());
        y0 = std::min(y0, p[1].get<double>()), y1 = std::max(y1, p[1].get<double>());
    }
    // Each outline point may lie up to 0.05 outside the box on any side: with x0 = 0, an x of
    // -0.05 passes and -0.06 fails.
    for (const auto& p : meshes[0].at("mesh").at("outline")) {
        EXPECT_GE(p[0].get<double>(), x0 - 0.05);
        EXPECT_LE(p[0].get<double>(), x1 + 0.05);
        EXPECT_GE(p[1].get<double>(), y0 - 0.05);
        EXPECT_LE(p[1].get<double>(), y1 + 0.05);
    }

    // The 3DS trace went to its own file, hostsim's summary to standard output.
    const std::string trace = TestSupport::ReadFile((r.home / "addon-stdout.txt").string());
    // A search from the end that may match at position 0 alone, so it tests how the text begins.
    // 4d4d is the main chunk that opens a 3DS file.
    EXPECT_EQ(trace.rfind("Chunk ID: 4d4d", 0), 0u);
    EXPECT_EQ(r.run.out.find("Chunk ID"), std::string::npos);
    // The newline is part of the search, so that 70 objects would not pass for 7.
    EXPECT_NE(r.run.out.find("objects: 7\n"), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("meshes: 1\n"), std::string::npos);
    // The summary tells, each module its own lines, what the command did, what it made, what that
    // needs and where it stands, then the faults and the pictures.
    const std::string lines = "\n" + r.run.out;
    std::size_t at = 0;
    for (const char* part :
         {"import: ", "undoable commands: ", "objects: ", "meshes: ", "2D elements: ", "library parts: ",
          "materials: ", "layers: ", "geographic location: {", "add-on faults: 0\n", "pictures:\n"}) {
        // The search goes on from the last heading found, so the headings must come in this order.
        // Because each must follow a newline, a word in the middle of a line does not count.
        const auto found = lines.find(std::string("\n") + part, at);
        ASSERT_NE(found, std::string::npos) << part << " after byte " << at << " of\n" << r.run.out;
        at = found + 1;
    }
    for (const char* picture : {"plan.svg", "scene.obj", "scene.mtl"}) {
        EXPECT_TRUE(fs::exists(r.home / "pictures" / picture)) << picture;
        EXPECT_NE(r.run.out.find((r.home / "pictures" / picture).string()), std::string::npos) << picture;
    }
}

// What the base map and the local origin give.
TEST_P(SampleImport, TheBaseMapByLayerAndKindAndTheUndoableCommandsInOrder) {
    TempDir home;
    const Imported r = Import(GetParam(), home);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    std::vector<std::string> titles;
    for (const auto& u : r.project.at("undo"))
        titles.push_back(u.value("title", std::string()));
    // Compared as a list, since both the order and the number count: one title stands twice and a
    // set would hide it if one of the two were lost.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Placing TIBROVA Geocoordinate", "Placing TIBROVA elements",
                                        "Placing TIBROVA mesh elements", "Placing TIBROVA elements"}));
    std::map<int, std::string> layerNames;
    for (const auto& l : r.project.at("attributes").at("layers"))
        layerNames[l.value("index", 0)] = l.value("name", std::string());
    // Entities that name no layer land on the import's 2D layer (the settings' layer 1).
    std::map<std::string, std::map<std::string, int>> placed;
    for (const auto& e : r.project.at("elements")) {
        const int type = e.value("type", 0);
        // Keeps types 2 to 6, the 2D kinds from line to text. Objects (1) and meshes (10) are not
        // part of the base map, and the bounds also keep the index into kHostKinds valid.
        if (type < 2 || type > 6)
            continue;
        const int layer = e.value("layer", 0);
        // Layer 1 is counted under an empty name, the key under which the manifest lists entities
        // without a layer. The result is a count per layer and kind.
        ++placed[layer == 1 ? std::string() : layerNames[layer]][kHostKinds[type]];
    }
    std::map<std::string, std::map<std::string, int>> want;
    for (const auto& [layer, kinds] : r.manifest.at("basemap").at("placed").items())
        for (const auto& [kind, n] : kinds.items())
            want[layer][kind] = n.get<int>();
    // Equality of the whole maps works both ways: an element too many, one missing, or one on
    // another layer fails.
    EXPECT_EQ(placed, want);
    // Every layer that the drawing names for a placed entity is made by name; "DEFAULT" is not.
    std::set<std::string> names;
    for (const auto& [index, name] : layerNames)
        names.insert(name);
    // The empty name stands for the import's own layer, which the drawing does not name, so there
    // is no layer to look for.
    for (const auto& [layer, kinds] : want)
        if (!layer.empty()) {
            EXPECT_TRUE(names.count(layer)) << layer;
        }
    EXPECT_FALSE(names.count("DEFAULT"));
}

TEST_P(SampleImport, TheGeographicLocationComesFromTheLocalOriginFile) {
    TempDir home;
    const Imported r = Import(GetParam(), home);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // Checked first because at() throws when the key is missing; this way the failure shows
    // hostsim's output.
    ASSERT_TRUE(r.project.contains("geo")) << r.run.out;
    const json& geo = r.project.at("geo");
    const json& origin = r.manifest.at("origin");
    EXPECT_DOUBLE_EQ(geo.value("latitude", 0.0), origin.at("lat").get<double>());
    EXPECT_DOUBLE_EQ(geo.value("longitude", 0.0), origin.at("lon").get<double>());
    // The survey point takes the origin's value and the offset its negative: an east of 597000.5
    // would give surveyEast 597000.5 and offsetEast -597000.5. The same holds for north.
    EXPECT_DOUBLE_EQ(geo.value("surveyEast", 0.0), origin.at("east").get<double>());
    EXPECT_DOUBLE_EQ(geo.value("offsetEast", 0.0), -origin.at("east").get<double>());
    EXPECT_DOUBLE_EQ(geo.value("surveyNorth", 0.0), origin.at("north").get<double>());
    EXPECT_DOUBLE_EQ(geo.value("offsetNorth", 0.0), -origin.at("north").get<double>());
    // The origin file's coordinate system fills two fields, the name of the grid and the geodetic
    // datum.
    EXPECT_EQ(geo.value("gridName", std::string()), origin.at("coordinate_system"));
    EXPECT_EQ(geo.value("geodeticDatum", std::string()), origin.at("coordinate_system"));
    EXPECT_EQ(geo.value("verticalDatum", std::string()), origin.at("vertical_datum"));
    EXPECT_EQ(geo.value("mapProjection", std::string()), origin.at("projection"));
    EXPECT_EQ(geo.value("zone", std::string()), origin.at("zone"));
    // A second import into the same project asks before it overwrites the location; the usual
    // answer is Yes.
    const auto again =
        TestSupport::RunHostsim(home, {"--host-version", std::to_string(GetParam()),
                                       TestSupport::AddOn(GetParam()), "import", SAMPLE_PACKAGE});
    EXPECT_EQ(again.status, 0) << again.err;
    // The package's name exists already: its Import Error is answered, then that project is imported.
    bool refused = false, asked = false;
    // Goes through all dialog lines and remembers whether each dialog was opened at least once:
    // 32509 is the Import Error and 32510 the question about the location. Their order is not
    // checked.
    for (const auto& line : again.Channel("dialog")) {
        refused = refused || line.rfind("open 32509", 0) == 0;
        asked = asked || line.rfind("open 32510", 0) == 0;
    }
    EXPECT_TRUE(refused) << again.log;
    EXPECT_TRUE(asked) << again.log;
    EXPECT_TRUE(again.LogHas("dialog: script errors 0")) << again.log;
}

// Lines of a text file.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may have no newline; find then gives npos, and the minimum turns that into
        // the end of the text. So "a\nb" gives two lines and "a\n" gives one, without an empty
        // line at the end.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The sample and a second package in one project, then the sample again: each terrain shows its own
// package's orthophoto at its own size, in the project and in the OBJ scene.
TEST(SampleImportCommand, EachPackagesTerrainShowsItsOwnOrthophoto) {
    TempDir home;
    const fs::path second = home.Path() / "second.zip", manifest = home.Path() / "second.json";
    // Makes the second package with a fixed seed, so its contents are the same on each run, and
    // writes a manifest for it. The paths are in single quotes for the shell.
    ASSERT_EQ(std::system(("'" MAKE_PACKAGE "' --size tiny --seed 3 --manifest '" + manifest.string() +
                           "' '" + second.string() + "' > /dev/null")
                              .c_str()),
              0);
    // All three runs share one home folder, so each adds to the project the previous one left. The
    // sample comes last again to show that it finds its own material and picture, not those of the
    // second package.
    for (const std::string& package :
         {std::string(SAMPLE_PACKAGE), second.string(), std::string(SAMPLE_PACKAGE)}) {
        const auto r = TestSupport::RunHostsim(home, {TestSupport::AddOn(), "import", package});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
    }
    const json project = json::parse(TestSupport::ReadFile((home.Path() / "project.json").string()));
    const fs::path lib = home.Path() / "ProjectLibrary" / "TIBROVA Library";
    const fs::path imported = home.Path() / "Documents" / "Tibrova";
    // What one package's terrain must show: the name of its material, the picture copied to the
    // library, the unpacked original, and the manifest's entry with the ground size.
    struct Want {
        std::string material;
        fs::path copy, original;
        json photo;
    };
    const json samplePhoto = json::parse(TestSupport::ReadFile(SAMPLE_MANIFEST)).at("orthophoto");
    const json secondPhoto = json::parse(TestSupport::ReadFile(manifest.string())).at("orthophoto");
    const Want sample{"Tibrova_Ortophoto", lib / "Tibrova_Ortofoto_sample.jpg",
                      imported / "sample/3D-modell/Ortofoto" / samplePhoto.at("name").get<std::string>(),
                      samplePhoto};
    const Want other{"Tibrova_Ortophoto_second", lib / "Tibrova_Ortofoto_second.jpg",
                     imported / "second/3D-modell/Ortofoto" / secondPhoto.at("name").get<std::string>(),
                     secondPhoto};
    // A condition for the test itself: if both pictures covered the same width, a mix-up of the
    // sizes could go unnoticed.
    ASSERT_NE(samplePhoto.at("ground_x"), secondPhoto.at("ground_x")) << "the packages cover other ground";

    std::map<int, json> surfaces;
    int textured = 0;
    for (const auto& a : project.at("attributes").at("surfaces")) {
        surfaces[a.value("index", -1)] = a;
        // Counts by the start of the name, which both "Tibrova_Ortophoto" and
        // "Tibrova_Ortophoto_second" share. Three imports must leave 2, as the repeated sample
        // uses its material again.
        textured +=
            a.contains("texture") && a.value("name", std::string()).rfind("Tibrova_Ortophoto", 0) == 0;
    }
    EXPECT_EQ(textured, 2) << "the sample imported again adds no material";
    const auto meshes = OfType(project, 10);
    ASSERT_EQ(meshes.size(), 3u);
    // In the order of the imports, since the meshes stand in the project in the order they were
    // made. The first and the third must share the sample's material.
    const Want* wanted[] = {&sample, &other, &sample};
    for (std::size_t i = 0; i < 3; ++i) {
        const Want& w = *wanted[i];
        const json& s = surfaces[meshes[i].at("mesh").value("material", 0)];
        EXPECT_EQ(s.value("name", std::string()), w.material) << i;
        ASSERT_TRUE(s.contains("texture")) << i;
        EXPECT_EQ(s.at("texture").value("file", std::string()), w.copy.string()) << i;
        EXPECT_DOUBLE_EQ(s.at("texture").value("xSize", 0.0), w.photo.at("ground_x").get<double>()) << i;
        EXPECT_DOUBLE_EQ(s.at("texture").value("ySize", 0.0), w.photo.at("ground_y").get<double>()) << i;
        // Read after all three imports, so this also shows that no later import has overwritten
        // the copy of another package.
        EXPECT_EQ(TestSupport::ReadFile(w.copy.string()), TestSupport::ReadFile(w.original.string())) << i;
    }

    // The scene: the terrains' materials, each with the picture of its own package.
    const fs::path pictures = home.Path() / "pictures";
    std::map<std::string, std::string> pictureOf; // material -> texture file beside the scene
    std::string current;
    // In an MTL file a map_Kd line belongs to the newmtl line before it, so the current name has
    // to be kept from line to line. Both keywords are 7 characters long with their blank, hence
    // substr(7).
    for (const std::string& line : LinesOf(TestSupport::ReadFile((pictures / "scene.mtl").string()))) {
        if (line.rfind("newmtl ", 0) == 0)
            current = line.substr(7);
        else if (line.rfind("map_Kd ", 0) == 0)
            pictureOf[current] = line.substr(7);
    }
    // A set, because the scene may switch to the same material more than once: three terrains use
    // two materials.
    std::set<std::string> used;
    for (const std::string& line : LinesOf(TestSupport::ReadFile((pictures / "scene.obj").string())))
        if (line.rfind("usemtl ", 0) == 0 && line.find("_Tibrova_Ortophoto") != std::string::npos)
            used.insert(line.substr(7));
    ASSERT_EQ(used.size(), 2u) << testing::PrintToString(used);
    for (const std::string& material : used) {
        // The scene's material names have something before "_Tibrova_Ortophoto", so the package is
        // told by the ending: "_second" is 7 characters. The size is tested first, since a shorter
        // name would make the start of substr wrap around.
        const bool isSecond = material.size() > 7 && material.substr(material.size() - 7) == "_second";
        ASSERT_TRUE(pictureOf.count(material)) << material;
        // The texture's name in the MTL file is relative to the scene's folder, and the picture
        // there must be the same bytes as the package's original.
        EXPECT_EQ(TestSupport::ReadFile((pictures / pictureOf.at(material)).string()),
                  TestSupport::ReadFile((isSecond ? other : sample).original.string()))
            << material;
    }
}

TEST(SampleImportCommand, AUsersScriptAnswersInsteadAndAMissingPackageIsRefused) {
    TempDir home;
    // The user cancels the Import Map dialog: nothing is unpacked or placed, and no script is made.
    TestSupport::WriteFile((home.Path() / "cancel.txt").string(), "dialog 32501/32521\ncancel\n");
    const auto r = TestSupport::RunHostsim(home, {"--script", (home.Path() / "cancel.txt").string(),
                                                  TestSupport::AddOn(), "import", SAMPLE_PACKAGE});
    // Cancelling is an ordinary answer, not an error: hostsim still ends with 0 and the script has
    // been followed to the letter.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.LogHas("dialog: script errors 0")) << r.log;
    // With a script of the user's, hostsim writes none of its own into the home folder.
    EXPECT_FALSE(fs::exists(home.Path() / "import-script.txt"));
    EXPECT_FALSE(fs::exists(home.Path() / "Documents/Tibrova/sample"));
    EXPECT_NE(r.out.find("objects: 0\n"), std::string::npos) << r.out;
    // A package that does not exist stops hostsim before the add-on is loaded.
    const auto missing =
        TestSupport::RunHostsim(home, {TestSupport::AddOn(), "import", (home.Path() / "none.zip").string()});
    // Status 2 is the refusal, told apart from the 0 of the cancelled import above.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, SampleImport, ::testing::Values(27, 26),
                         [](const ::testing::TestParamInfo<int>& i) {
                             // Names the tests after the host version, Host27 and Host26, instead
                             // of by their position in the list.
                             return "Host" + std::to_string(i.param);
                         });

} // namespace
