/*
 * Builds scenes in memory, writes them with WriteScene to a folder under the temporary directory,
 * and compares the files read back with expected text. Surfaces name their material by its index
 * in the scene, and vertex numbers in the OBJ file run on from one surface to the next, so the
 * order in which both lists are filled decides the expected lines. The last case writes no files
 * and checks the materials read from a 3D script.
 */
#include "scene/SceneFile.hpp"
#include "library/Script3dReader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace HostSim;

// Binary mode keeps every byte, so sizes and line ends compare exactly. A file that cannot be
// opened gives an empty string, which the comparisons then show.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// rfind with position 0 matches at the start of the line only, so a search for Kd does not pick up
// the map_Kd lines.
std::vector<std::string> Lines(const std::string& text, const std::string& start) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            out.push_back(line);
    return out;
}

TEST(SceneFileTest, TexturedTerrainAndColouredBodyWithGlobalVertexNumbers) {
    const fs::path dir = fs::path(::testing::TempDir()) / "scene-file";
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "photo.jpg") << "jpg"; }
    Scene scene;
    scene.materials.push_back(
        {"Tibrova Ortophoto", {0.5, 0.6, 0.4}, (dir / "photo.jpg").string(), 200.0, 100.0});
    scene.materials.push_back({"Tak", {0.3, 0.1, 0.1}, "", 0, 0});
    scene.surfaces.push_back({"terrain", 0, {{0, 0, 10}, {200, 0, 11}, {200, 100, 12}}, {{0, 1, 2}}});
    scene.surfaces.push_back({"roof", 1, {{5, 5, 20}, {6, 5, 20}, {6, 6, 21}}, {{0, 1, 2}}});
    std::string error;
    ASSERT_TRUE(WriteScene(scene, (dir / "out").string(), &error)) << error;
    const std::string obj = Read(dir / "out" / "scene.obj");
    const std::string mtl = Read(dir / "out" / "scene.mtl");
    EXPECT_EQ(Lines(obj, "mtllib"), std::vector<std::string>{"mtllib scene.mtl"});
    // Texture coordinates repeat the picture every 200 by 100 m from the origin.
    EXPECT_EQ(Lines(obj, "vt "),
              (std::vector<std::string>{"vt 0.0000 0.0000", "vt 1.0000 0.0000", "vt 1.0000 1.0000"}));
    // Vertices count from 1 through the whole file: the terrain takes 1 to 3, so the roof's
    // triangle 0, 1, 2 becomes 4 5 6. The roof has no picture and so no texture numbers.
    EXPECT_EQ(Lines(obj, "f "), (std::vector<std::string>{"f 1/1 2/2 3/3", "f 4 5 6"}));
    EXPECT_EQ(Lines(obj, "usemtl "),
              (std::vector<std::string>{"usemtl m0_Tibrova_Ortophoto", "usemtl m1_Tak"}));
    EXPECT_EQ(Lines(mtl, "map_Kd "), std::vector<std::string>{"map_Kd texture-1.jpg"});
    EXPECT_EQ(Read(dir / "out" / "texture-1.jpg"), "jpg");
    // The material with a picture is expected white, not its own 0.5 0.6 0.4: a viewer multiplies
    // the picture by Kd, and another colour would tint it.
    EXPECT_EQ(Lines(mtl, "Kd "),
              (std::vector<std::string>{"Kd 1.0000 1.0000 1.0000", "Kd 0.3000 0.1000 0.1000"}));
    fs::remove_all(dir);
}

// Long surfaces, runs of short ones between them, a surface still being made and one whose
// material is missing: every line as printf writes it, in the order of the surfaces, each
// surface's vertices numbered after the ones written before it.
TEST(SceneFileTest, LongAndShortSurfacesAreWrittenInTheirOrder) {
    const fs::path dir = fs::path(::testing::TempDir()) / "scene-file-long";
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "photo.jpg") << "jpg"; }
    Scene scene;
    scene.materials.push_back({"Photo", {0.5, 0.6, 0.4}, (dir / "photo.jpg").string(), 7.0, 3.0});
    scene.materials.push_back({"Tak", {0.3, 0.1, 0.1}, "", 0, 0});
    const auto surface = [](const std::string& name, int material, std::size_t n, double shift) {
        SceneSurface s;
        s.name = name;
        s.material = material;
        // z moves in steps of 0.00005, half the last printed digit, so rounding and signs near
        // zero are tested. The first y is -0.0 and prints as -0.0000.
        for (std::size_t i = 0; i < n; ++i)
            s.vertices.push_back({shift + static_cast<double>(i) * 0.37 - 1000.0,
                                  -static_cast<double>(i) / 3.0,
                                  static_cast<double>(i % 97) * 0.00005 - 0.0001});
        // Written as i + 2 < n because n - 2 would wrap around for an unsigned n below 2. Five
        // vertices give the triangles 0 1 2 and 2 3 4.
        for (std::size_t i = 0; i + 2 < n; i += 2)
            s.triangles.push_back({static_cast<int>(i), static_cast<int>(i + 1), static_cast<int>(i + 2)});
        return s;
    };
    scene.surfaces.push_back(surface("long", 0, 150000, 0.0));
    for (int k = 0; k < 3000; ++k)
        scene.surfaces.push_back(surface("short_" + std::to_string(k), k % 2, 9 + k % 5, k));
    scene.surfaces.push_back(surface("missing", 7, 3, 0.0)); // not written
    SceneSurface made = surface("made", 0, 140000, 0.5);
    SceneSurface later;
    later.name = made.name;
    // The lists of this surface stay empty until the function is called and fills them. It holds
    // its own copy of the finished surface, which the expected text below is built from.
    later.complete = [made](std::vector<SceneVertex>& v, std::vector<std::array<int, 3>>& t) {
        v = made.vertices;
        t = made.triangles;
    };
    scene.surfaces.push_back(later);
    scene.surfaces.push_back(surface("last", 1, 5, 0.0));
    std::string error;
    ASSERT_TRUE(WriteScene(scene, (dir / "out").string(), &error)) << error;

    std::string expected =
        "# the project's 3D scene: terrain meshes and placed objects, x east, y north, z up "
        "(m)\nmtllib scene.mtl\n";
    char line[200];
    long base = 1;
    for (const SceneSurface& s : scene.surfaces) {
        // Passed over before base moves on, so the three vertices of the surface with material 7
        // take no numbers.
        if (s.material > 1)
            continue;
        const SceneSurface& d = s.complete ? made : s;
        const SceneMaterial& m = scene.materials[static_cast<std::size_t>(s.material)];
        expected += "o " + s.name + "\n";
        for (const SceneVertex& v : d.vertices) {
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", v.x, v.y, v.z);
            expected += line;
        }
        if (s.material == 0)
            for (const SceneVertex& v : d.vertices) {
                std::snprintf(line, sizeof line, "vt %.4f %.4f\n", v.x / m.size_x, v.y / m.size_y);
                expected += line;
            }
        expected += s.material == 0 ? "usemtl m0_Photo\n" : "usemtl m1_Tak\n";
        for (const auto& t : d.triangles) {
            if (s.material == 0)
                std::snprintf(line, sizeof line, "f %ld/%ld %ld/%ld %ld/%ld\n", base + t[0], base + t[0],
                              base + t[1], base + t[1], base + t[2], base + t[2]);
            else
                std::snprintf(line, sizeof line, "f %ld %ld %ld\n", base + t[0], base + t[1], base + t[2]);
            expected += line;
        }
        // The first surface has 150000 vertices, so the next starts at 150001 and, having 9,
        // leaves 150010 to the one after it.
        base += static_cast<long>(d.vertices.size());
    }
    const std::string obj = Read(dir / "out" / "scene.obj");
    // The sizes are compared first, then the texts by == inside EXPECT_TRUE, so a failure does not
    // print two texts of several megabytes.
    ASSERT_EQ(obj.size(), expected.size());
    EXPECT_TRUE(obj == expected);
    fs::remove_all(dir);
}

TEST(SceneFileTest, ScriptMaterialsAreReadInOrderWithTheirFirstColour) {
    const std::string script = "dim uMat[]\r\n"
                               "\tDEFINE MATERIAL \"Vegg0\" 20,\r\n"
                               "\t\t0.44, 0.43, 0.41,\r\n"
                               "\t\t0.4, 0.8, 0.1, 0,\r\n"
                               "\tDEFINE MATERIAL \"Tak1\" 20,\r\n"
                               "\t\t0.17, 0.17, 0.19,\r\n";
    // Vegg0 has two rows of numbers after its name, and the first is the colour: taking the second
    // would give 0.8 where 0.43 is expected.
    const Script3dContent content = Read3dScript(script);
    ASSERT_EQ(content.materials.size(), 2u);
    EXPECT_EQ(content.materials[0].name, "Vegg0");
    EXPECT_DOUBLE_EQ(content.materials[0].colour[1], 0.43);
    EXPECT_EQ(content.materials[1].name, "Tak1");
    EXPECT_DOUBLE_EQ(content.materials[1].colour[2], 0.19);
}

} // namespace
