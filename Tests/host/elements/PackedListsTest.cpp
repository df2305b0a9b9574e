// The long lists of elements (the mesh's outline and level vertices, the polylines' points) are
// kept packed; what reads them reads the same numbers as from the project file, and a saved
// project loads back packed to the same elements.
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "MeshRecord.hpp"
#include "attributes/AttributesModule.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using TestSupport::InProcessHost;

namespace {

using HostElementsTest::At;

std::vector<HostSim::ModuleDef> Modules() {
    return {HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::ElementModule()};
}

// Collects what ShowElements prints by way of a temporary file, which vanishes when closed. The
// rewind is needed between writing and reading; without it the first read would start at the end
// and give an empty text.
std::string Shown(HostSim::Host& host) {
    std::FILE* f = std::tmpfile();
    HostSim::ShowElements(host, f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

// Must run inside an undoable command, like any create. The points are numbered from 1 as in the
// mesh record, so 3 points take 4 slots or 64 bytes, and the contour end holds 3.
GSErrCode CreatePolyline(const std::vector<API_Coord>& points) {
    API::ElementRecord element{};
    API::ElementMemo memo{};
    element.header.type = API::ElementType::Polyline;
    if (GSErrCode err = HostApi::ElementGetDefaults(&element, &memo); err != NoError)
        return err;
    element.header.layer = 1;
    const auto n = static_cast<Int32>(points.size());
    element.polyline.pointCount = n;
    element.polyline.partCount = 1;
    memo.coords = BMAllocateHandle((n + 1) * 16, ALLOCATE_CLEAR, 0);
    memo.contourEnds = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
    memo.arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    for (Int32 i = 1; i <= n; ++i)
        At<API_Coord>(memo.coords)[i] = points[static_cast<std::size_t>(i - 1)];
    At<Int32>(memo.contourEnds)[1] = n;
    // The code is kept until the memo is released, so the handles are freed whether the create
    // succeeds or not.
    const GSErrCode err = HostApi::ElementCreate(&element, &memo);
    HostApi::DisposeElementMemo(&memo);
    return err;
}

TEST(PackedLists, ElementsReadTheSameBeforeAndAfterTheProjectIsSavedAndLoaded) {
    TestSupport::TempDir dir;
    const std::string path = dir / "project.json";
    nlohmann::json made;
    std::string shown;
    {
        InProcessHost h(Modules(), {"mesh.irregular=never"});
        std::string error;
        // The folder is new, so there is no project file yet and the load still has to succeed. It
        // also tells the project its path: the Save below is given none.
        ASSERT_TRUE(h.Host().TheProject().Load(path, &error)) << error;
        // The numbers are ones that rounding or a detour through text easily spoils: very small,
        // very large and negative zero. The heights are the point numbers 1 to 5, so a shifted
        // list shows at once.
        HostElementsTest::MeshRecord mesh({{0, 0}, {1e-300, 0}, {1e300, 1e300}, {-0.0, 10}, {0, 0}},
                                          {0.1, -0.0, 1e300, 7, 0}, true);
        ASSERT_EQ(h.Undoable([&] { return HostApi::ElementCreate(&mesh.element, &mesh.memo); }, "Test"),
                  NoError);
        ASSERT_EQ(h.Undoable(
                      [] {
                          return CreatePolyline({{1.0, 2.0}, {-0.0, 1e-300}, {123456789012345.0, 0.1}});
                      },
                      "Test"),
                  NoError);
        const auto& elements = h.Host().TheProject().Doc().at("elements");
        ASSERT_EQ(elements.size(), 2u);
        EXPECT_TRUE(elements[0].at("mesh").at("outline").is_binary());
        EXPECT_TRUE(elements[0].at("mesh").at("levelVertices").is_binary());
        EXPECT_TRUE(elements[1].at("points").is_binary());
        const auto meshes = HostSim::MeshesOf(h.Host());
        ASSERT_EQ(meshes.size(), 1u);
        ASSERT_EQ(meshes[0].levelVertices.size(), 1u);
        EXPECT_EQ(meshes[0].levelVertices[0].vertexId, 7);
        // The sign bit is tested because -0.0 == 0.0 holds, and a plain comparison would not
        // notice a lost sign.
        EXPECT_TRUE(std::signbit(meshes[0].levelVertices[0].y));
        ASSERT_EQ(meshes[0].outline.size(), 5u);
        EXPECT_EQ(meshes[0].outline[2].x, 1e300);
        // Index 2 counts from 0 and is point number 3, hence the height 3.
        EXPECT_EQ(meshes[0].outline[2].z, 3.0);
        // Both copies are taken before the host goes out of scope at the end of the block; the
        // later comparisons use them.
        made = h.Host().TheProject().Doc();
        shown = Shown(h.Host());
        // Polyline points print with six decimals, so 1e-300 appears as 0.000000 while negative
        // zero keeps its sign. The level vertex below prints in a shorter form.
        EXPECT_NE(shown.find("open, 3 points (1.000000, 2.000000) (-0.000000, 0.000000) "
                             "(123456789012345.000000, 0.100000)"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("level vertex 7 (0.1, -0, 1e+300)"), std::string::npos) << shown;
        ASSERT_TRUE(h.Host().TheProject().Save(&error)) << error;
    }
    // The file holds arrays of numbers, as before.
    const auto file = nlohmann::json::parse(TestSupport::ReadFile(path));
    EXPECT_EQ(file.at("elements")[1].at("points"), nlohmann::json::parse("[[1.0, 2.0], [-0.0, 1e-300], "
                                                                         "[123456789012345.0, 0.1]]"));
    EXPECT_EQ(file.at("elements")[0].at("mesh").at("levelVertices"),
              nlohmann::json::parse("[[0.1, -0.0, 1e300, 7]]"));
    // The document in memory holds binary lists and the file holds arrays, which never compare
    // equal, so the copy is unpacked first.
    EXPECT_EQ(file, HostSim::Unpacked(made));
    {
        InProcessHost h(Modules());
        std::string error;
        ASSERT_TRUE(h.Host().TheProject().Load(path, &error)) << error;
        EXPECT_EQ(Shown(h.Host()), shown); // read as the file holds them
        // Installing the module again, now with the project loaded, comes before the packed form
        // is checked. Binary lists compare byte by byte, so the next line also catches a changed
        // sign of zero, which the number comparisons above let pass.
        HostSim::ElementModule().install(h.Host());
        EXPECT_EQ(h.Host().TheProject().Doc().at("elements"), made.at("elements"));
        EXPECT_TRUE(h.Host().TheProject().Doc().at("elements")[1].at("points").is_binary());
        EXPECT_EQ(Shown(h.Host()), shown);
    }
}

} // namespace
