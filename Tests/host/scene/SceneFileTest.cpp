#include "scene/SceneFile.hpp"
#include "library/Script3dReader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace HostSim;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    EXPECT_EQ(Lines(obj, "f "), (std::vector<std::string>{"f 1/1 2/2 3/3", "f 4 5 6"}));
    EXPECT_EQ(Lines(obj, "usemtl "),
              (std::vector<std::string>{"usemtl m0_Tibrova_Ortophoto", "usemtl m1_Tak"}));
    EXPECT_EQ(Lines(mtl, "map_Kd "), std::vector<std::string>{"map_Kd texture-1.jpg"});
    EXPECT_EQ(Read(dir / "out" / "texture-1.jpg"), "jpg");
    EXPECT_EQ(Lines(mtl, "Kd "),
              (std::vector<std::string>{"Kd 1.0000 1.0000 1.0000", "Kd 0.3000 0.1000 0.1000"}));
    fs::remove_all(dir);
}

TEST(SceneFileTest, ScriptMaterialsAreReadInOrderWithTheirFirstColour) {
    const std::string script = "dim uMat[]\r\n"
                               "\tDEFINE MATERIAL \"Vegg0\" 20,\r\n"
                               "\t\t0.44, 0.43, 0.41,\r\n"
                               "\t\t0.4, 0.8, 0.1, 0,\r\n"
                               "\tDEFINE MATERIAL \"Tak1\" 20,\r\n"
                               "\t\t0.17, 0.17, 0.19,\r\n";
    const Script3dContent content = Read3dScript(script);
    ASSERT_EQ(content.materials.size(), 2u);
    EXPECT_EQ(content.materials[0].name, "Vegg0");
    EXPECT_DOUBLE_EQ(content.materials[0].colour[1], 0.43);
    EXPECT_EQ(content.materials[1].name, "Tak1");
    EXPECT_DOUBLE_EQ(content.materials[1].colour[2], 0.19);
}

} // namespace
