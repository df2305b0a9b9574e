// The scene module in the host: objects of one library part placed twice, drawn into the plan and
// the scene from the part's one decoded script, a part made again between two pictures, and meshes
// triangulated while the plan is drawn.
#include "scene/SceneModule.hpp"
#include "../elements/MeshRecord.hpp"
#include "InProcessHost.hpp"
#include "TempHome.hpp"
#include "elements/ElementModule.hpp"
#include "library/LibraryModule.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using TestSupport::InProcessHost;

namespace {

// A 3D script of one body: one upward triangle with its corner (1, 0, 0) at `x` metres east.
std::string TriangleScript(double x) {
    const std::string east = std::to_string(x);
    return "material 1\r\n"
           "VERT 0, 0, 0\r\n"
           "VERT " +
           east +
           ", 0, 0\r\n"
           "VERT 0, 1, 0\r\n"
           "EDGE 1, 2, -1, -1, 0\r\n"
           "EDGE 2, 3, -1, -1, 0\r\n"
           "EDGE 3, 1, -1, -1, 0\r\n"
           "VECT 0, 0, 1\r\n"
           "PGON 3, 1, 0, 1, 2, 3\r\n"
           "BODY -1\r\n";
}

// Makes (or makes again) the part "Box" in the project's own library; its index.
Int32 MakeBox(InProcessHost& host, const std::string& script) {
    const fs::path folder = host.Home().Path() / "ProjectLibrary";
    IO::Location where(GS::UniString(folder.string().c_str()));
    API::LibPartRecord r;
    std::memset(&r, 0, sizeof r);
    const std::u16string name = u"Box";
    std::memcpy(r.name, name.data(), name.size() * sizeof(char16_t));
    r.typeCode = 4;
    r.location = &where;
    HostApi::SetLibPartOverwrite(true);
    EXPECT_EQ(HostApi::CreateLibPart(&r), NoError);
    HostApi::SetLibPartOverwrite(false);
    API::SectionHeader s{};
    s.type = API::SectionScript3D;
    EXPECT_EQ(HostApi::OpenSection(s), NoError);
    EXPECT_EQ(HostApi::WriteSection(static_cast<Int32>(script.size()), script.data()), NoError);
    EXPECT_EQ(HostApi::CloseSection(), NoError);
    EXPECT_EQ(HostApi::SaveLibPart(&r), NoError);
    return r.index;
}

GSErrCode PlaceAt(Int32 libIndex, double x) {
    API::ElementRecord e;
    API::ElementMemo memo;
    std::memset(&e, 0, sizeof e);
    std::memset(&memo, 0, sizeof memo);
    e.header.type = API::ElementType::Object;
    GSErrCode err = HostApi::ElementGetDefaults(&e, &memo);
    e.object.libIndex = libIndex;
    e.object.x = x;
    if (err == NoError)
        err = HostApi::ElementCreate(&e, &memo);
    HostApi::DisposeElementMemo(&memo);
    return err;
}

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneModule, EveryObjectOfAPartIsDrawnFromItsScriptAsTheScriptStandsAtEachPicture) {
    const TestSupport::TempDir pictures;
    const std::string dir = pictures.Path().string();
    InProcessHost host(
        {HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule(), HostSim::SceneModule()},
        {"plan.picture=" + dir, "scene=" + dir});
    const Int32 box = MakeBox(host, TriangleScript(1.0));
    ASSERT_GT(box, 0);
    const auto placeTwo = [&] {
        const GSErrCode first = PlaceAt(box, 10.0);
        return first != NoError ? first : PlaceAt(box, 20.0);
    };
    ASSERT_EQ(host.Undoable(placeTwo, "Placing boxes"), NoError);
    host.Show();
    // Both objects with the part's name, each with its triangle where it stands.
    std::string scene = Text(pictures.Path() / "scene.obj");
    EXPECT_NE(scene.find("o Box_1_1\n"), std::string::npos) << scene;
    EXPECT_NE(scene.find("o Box_2_1\n"), std::string::npos) << scene;
    EXPECT_NE(scene.find("v 11.0000 0.0000 0.0000"), std::string::npos) << scene;
    EXPECT_NE(scene.find("v 21.0000 0.0000 0.0000"), std::string::npos) << scene;
    const std::string plan = Text(pictures.Path() / "plan.svg");
    // Beside the boxes of the two objects, their faces in the body's grey.
    std::size_t faces = 0;
    const std::string face = "<polygon fill=\"#b3b3b3\"";
    for (auto at = plan.find(face); at != std::string::npos; at = plan.find(face, at + 1))
        ++faces;
    EXPECT_EQ(faces, 2u) << plan;

    // The part made again: the next pictures draw the new script, not the one decoded before.
    EXPECT_EQ(MakeBox(host, TriangleScript(3.0)), box);
    host.Show();
    scene = Text(pictures.Path() / "scene.obj");
    EXPECT_NE(scene.find("v 13.0000 0.0000 0.0000"), std::string::npos) << scene;
    EXPECT_NE(scene.find("v 23.0000 0.0000 0.0000"), std::string::npos) << scene;
    EXPECT_EQ(scene.find("v 11.0000 0.0000 0.0000"), std::string::npos) << scene;
    EXPECT_TRUE(host.MemoryProblems().empty());
}

// The scene of meshes whose surfaces were started beside the plan picture is the scene of the
// meshes as they stand when it is written: a mesh made after the plan is in it, and it reads the
// same as a scene written on its own.
TEST(SceneModule, MeshesTriangulatedBesideThePlanGiveTheSceneOfTheMeshesAsTheyStand) {
    const TestSupport::TempDir pictures;
    const std::string dir = pictures.Path().string();
    InProcessHost host(
        {HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule(), HostSim::SceneModule()},
        {"plan.picture=" + dir, "scene=" + dir});
    const auto place = [&](const std::vector<API_Coord>& ring, API::MeshLevelVertex level) {
        return host.Undoable([&] {
            HostElementsTest::MeshRecord mesh(ring, level);
            return HostApi::ElementCreate(&mesh.element, &mesh.memo);
        });
    };
    ASSERT_EQ(place({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {5, 5, 2.5, 1, 0}), NoError);
    host.Show(); // the plan starts the surface, the scene takes it
    const std::string first = Text(pictures.Path() / "scene.obj");
    ASSERT_TRUE(HostSim::WriteSceneFiles(host.Host())); // the surface made on its own
    EXPECT_EQ(Text(pictures.Path() / "scene.obj"), first);

    ASSERT_TRUE(HostSim::WritePlanPicture(host.Host()));
    ASSERT_EQ(place({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}, {25, 5, 4.0, 1, 0}), NoError);
    ASSERT_TRUE(HostSim::WriteSceneFiles(host.Host()));
    const std::string both = Text(pictures.Path() / "scene.obj");
    EXPECT_NE(both.find("o terrain_mesh_1\n"), std::string::npos) << both;
    EXPECT_NE(both.find("o terrain_mesh_2\n"), std::string::npos) << both;
    EXPECT_NE(both.find(" 4.0000\n"), std::string::npos) << both; // the later mesh's level vertex
    ASSERT_TRUE(HostSim::WriteSceneFiles(host.Host()));
    EXPECT_EQ(Text(pictures.Path() / "scene.obj"), both);
    EXPECT_TRUE(host.MemoryProblems().empty());
}

} // namespace
