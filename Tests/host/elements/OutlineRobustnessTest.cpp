// Outlines the host cannot make a mesh of: fewer than three distinct points, numbers that are not
// finite. Each is answered with a code, promptly; nothing crashes and nothing is thrown.
#include "InProcessHost.hpp"
#include "MeshRecord.hpp"
#include "TempHome.hpp"
#include "elements/ElementMesh.hpp"
#include "elements/ElementModule.hpp"
#include "elements/MeshFiles.hpp"
#include "elements/PolygonTriangulation.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using TestSupport::InProcessHost;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

using Mesh = HostElementsTest::MeshRecord;
using HostElementsTest::At;

// Runs the host's split on the mesh's outline and releases the pieces, so that the tests need only
// the code and the count. The polygon merely borrows the handles of the mesh, which still owns
// them, and therefore is not disposed here.
GSErrCode Split(const Mesh& m, Int32* count) {
    API::PolygonRecord polygon;
    std::memset(&polygon, 0, sizeof polygon);
    polygon.coords = m.memo.coords;
    polygon.contourEnds = m.memo.contourEnds;
    polygon.arcs = m.memo.arcs;
    polygon.keepOrigins = 1;
    API::PolygonRecord** pieces = nullptr;
    *count = -1;
    const GSErrCode err = HostApi::SplitPolygon(&polygon, count, &pieces);
    // The pieces go first, because the block released below holds the records with their handles.
    // If the call fails without setting the count, it is still -1 and the loop does not run.
    for (Int32 i = 0; pieces != nullptr && i < *count; ++i)
        HostApi::DisposePolygon(&(*pieces)[i]);
    if (pieces != nullptr) {
        GSHandle h = reinterpret_cast<GSHandle>(pieces);
        BMKillHandle(&h);
    }
    return err;
}

// A closed ring can have enough points by count and still enclose nothing: the first one has 5
// entries but just two distinct points. The last has three distinct points, all with y = 0, so its
// area is zero too.
TEST(OutlineRobustness, FewerThanThreeDistinctPoints) {
    const std::vector<std::vector<API_Coord>> rings{
        {{0, 0}, {10, 0}, {0, 0}, {10, 0}, {0, 0}},
        {{0, 0}, {10, 0}, {0, 0}},
        {{3, 3}, {3, 3}, {3, 3}, {3, 3}},
        {{0, 0}, {5, 0}, {10, 0}, {5, 0}, {0, 0}}, // three distinct points on one line
    };
    for (const auto& ring : rings) {
        // Each ring is tried under both rules, with a new host every time, so no mesh or fault
        // carries over from one try to the next.
        for (const char* rule : {"mesh.irregular=auto", "mesh.irregular=never"}) {
            TestSupport::TempDir files;
            InProcessHost h(
                {HostSim::ShellModule(), HostSim::ElementModule()},
                {rule, "mesh.obj=" + files.Path().string(), "mesh.picture=" + files.Path().string()});
            // Declared after the host, so its memo is released while the host still exists.
            Mesh m(ring);
            const GSErrCode err = h.Undoable([&] { return HostApi::ElementCreate(&m.element, &m.memo); });
            // Either code is accepted, since the rule and the ring may lead to different checks;
            // what matters is that the create is refused.
            EXPECT_TRUE(err == API::APIERR_IRREGULARPOLY || err == API::APIERR_BADPOLY) << rule << " " << err;
            Int32 count = -1;
            const GSErrCode split = h.Undoable([&] { return Split(m, &count); });
            // The split may also succeed with no pieces at all. The count is looked at only in
            // that case, as it means nothing after an error.
            EXPECT_TRUE(split == API::APIERR_BADPOLY || (split == NoError && count == 0)) << split;
            EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
            EXPECT_EQ(h.Host().Faults(), 0);
        }
    }
}

TEST(OutlineRobustness, NumbersThatAreNotFinite) {
    const std::vector<API_Coord> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char* what;
        std::vector<API_Coord> ring;
        API::MeshLevelVertex level;
        bool splits; // the outline itself is at fault, so the split refuses it too
    };
    const std::vector<Case> cases{
        {"an outline point NaN", {{0, 0}, {10, 0}, {NaN, 10}, {0, 10}, {0, 0}}, {5, 5, 2.5, 1, 0}, true},
        {"an outline point infinite", {{0, 0}, {Inf, 0}, {10, 10}, {0, 10}, {0, 0}}, {5, 5, 2.5, 1, 0}, true},
        {"a level height NaN", square, {5, 5, NaN, 1, 0}, false},
        {"a level point at -inf", square, {-Inf, 5, 1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        Mesh m(c.ring, c.level);
        // One code covers outline points and level vertices alike, and it is expected with no rule
        // for irregular outlines set.
        EXPECT_EQ(h.Undoable([&] { return HostApi::ElementCreate(&m.element, &m.memo); }),
                  API::APIERR_BADPARS)
            << c.what;
        EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty()) << c.what;
        // Split passes on the outline, contour ends and arcs but no level vertices. A bad level
        // height or level point therefore cannot reach it, and those two cases are left out.
        if (c.splits) {
            Int32 count = -1;
            EXPECT_EQ(h.Undoable([&] { return Split(m, &count); }), API::APIERR_BADPOLY) << c.what;
        }
        EXPECT_EQ(h.Host().Faults(), 0) << c.what;
    }
}

TEST(OutlineRobustness, ProjectFileWithNullsStillShows) {
    // An older host wrote NaN as null: the project still reads and shows, and gives no surface.
    TestSupport::TempDir files;
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"mesh.obj=" + files.Path().string(), "mesh.picture=" + files.Path().string()});
    // Written straight into the project, since ElementCreate refuses such numbers, as the test
    // above shows. The nulls stand in the story level, the base level, one outline height and one
    // level height.
    h.Host().TheProject().Area("elements") =
        nlohmann::json::parse(R"([{"serial": 1, "type": 10, "storyLevel": null,
        "mesh": {"baseLevel": null, "coordCount": 5, "levelVertexCount": 1, "levelLineCount": 1,
                 "outline": [[0, 0, 1], [10, 0, null], [10, 10, 1], [0, 10, 1], [0, 0, 1]],
                 "levelVertices": [[5, 5, null, 1]], "levelLineEnds": [1]}}])");
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_TRUE(std::isnan(meshes[0].levelVertices.at(0).z));
    EXPECT_TRUE(std::isnan(meshes[0].part.baseLevel));
    std::FILE* out = std::fopen((files / "show.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    // The text is not read back; the point is that printing NaN heights gets through.
    HostSim::ShowElements(h.Host(), out);
    std::fclose(out);
    // Both output folders are set, so a sound mesh could give two files. The count of 1 and the
    // absent surface file together show that just the picture was written.
    EXPECT_EQ(HostSim::WriteMeshFiles(h.Host()), 1); // the picture; no surface of it
    EXPECT_FALSE(std::filesystem::exists(files / "mesh-1.obj"));
}

} // namespace
