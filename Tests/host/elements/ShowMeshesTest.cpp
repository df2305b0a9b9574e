// hostsim on a project that holds a terrain mesh: `show` prints it, writes its picture and its
// surface, and the add-on's faults stay at 0.
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include "placement/TerrainGenerator.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

// Builds and saves the project in a host of its own, which is gone before hostsim opens the file.
// A failed ASSERT leaves just this function, and the calling test goes on.
void MakeProject(const std::string& path) {
    TestSupport::InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                                 {"mesh.irregular=first", "mesh.split=auto"});
    std::string error;
    ASSERT_TRUE(h.Host().TheProject().Load(path, &error)) << error;
    // A bow tie: the host splits it, so the project holds two pieces.
    const std::vector<Point3d> outline{{0, 0, 1}, {20, 20, 2}, {20, 0, 3}, {0, 20, 4}, {0, 0, 1}};
    // The outline crosses itself at (10, 10). The first point and the break line lie in the left
    // triangle, the second point in the right one.
    const std::vector<Point3d> points{{5, 10, 2}, {15, 10, 3}};
    const std::vector<BreakLine> lines{{{2, 8, 1}, {2, 12, 1}}};
    ASSERT_EQ(h.Undoable([&] {
        return CreateMeshElement(TerrainGeneratorInstance(), outline, points, lines, MeshGenerationRequest{},
                                 10.0);
    }),
              NoError);
    ASSERT_EQ(HostSim::MeshesOf(h.Host()).size(), 2u);
    ASSERT_TRUE(h.Host().TheProject().Save(&error)) << error;
}

TEST(HostsimShowMeshes, PrintsMeshesAndWritesTheirFiles) {
    TempDir home;
    const std::string project = home / "project.json";
    MakeProject(project);
    const std::string files = home / "files";
    std::filesystem::create_directories(files);
    // Pictures and surfaces share one folder; their extensions keep the names apart.
    const auto r = RunHostsim(home, {"--project", project, "--set", "mesh.picture=" + files, "--set",
                                     "mesh.obj=" + files, AddOn(27), "show"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("mesh 1 in \"Placing TIBROVA mesh elements\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mesh 2 in \"Placing TIBROVA mesh elements\""), std::string::npos) << r.out;
    // Each single point counts as a level line of its own, ending at 1 and 2. The break line adds
    // two vertices and ends at 4.
    EXPECT_NE(r.out.find("level vertices 4 level lines 3 ends: 1 2 4"), std::string::npos) << r.out;
    for (const char* name : {"mesh-1.svg", "mesh-1.obj", "mesh-2.svg", "mesh-2.obj"})
        EXPECT_TRUE(std::filesystem::exists(files + "/" + name)) << name;
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
}

} // namespace
