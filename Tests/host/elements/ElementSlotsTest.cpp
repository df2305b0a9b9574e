/*
 * Calls the host's element, polygon and story functions in a host that runs inside the test
 * process, built from the shell and element modules. Most tests fill a SquareMesh, spoil it or
 * give the host "name=value" settings, then compare the returned code and what the host stored or
 * handed back. Creation has to run through InCommand; splitting and the story list are called
 * directly. Handles that a call returns are released by the test, and several tests ask
 * MemoryProblems afterwards whether any trouble was noted.
 */
#include "InProcessHost.hpp"
#include "MeshRecord.hpp"
#include "elements/ElementMesh.hpp"
#include "elements/ElementModule.hpp"
#include "elements/MeshFiles.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using TestSupport::InProcessHost;

namespace {

using HostElementsTest::At;

// A mesh record and memo for the square (0,0)-(10,10) with one level point.
struct SquareMesh : HostElementsTest::MeshRecord {
    // The ring must repeat its first point at the end, so a square has five points.
    explicit SquareMesh(const std::vector<API_Coord>& ring = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
        : MeshRecord(ring, {5, 5, 2.5, 1, 0}, true) {}
};

// Runs the body as an undoable command and passes its code on. The title "Test" comes back in the
// stored mesh and in its printed form.
GSErrCode InCommand(InProcessHost& h, const std::function<GSErrCode()>& body) {
    return h.Undoable(body, "Test");
}

TEST(ElementSlots, CreationNeedsAnUndoableCommand) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    {
        // The inner block ends the record's life before MemoryProblems is asked; in the outer
        // scope its handles would still be held then.
        SquareMesh m;
        EXPECT_EQ(HostApi::ElementCreate(&m.element, &m.memo), API::APIERR_NEEDSUNDOSCOPE);
        EXPECT_EQ(InCommand(h, [&] { return HostApi::ElementCreate(&m.element, &m.memo); }), NoError);
    }
    const auto meshes = HostSim::MeshesOf(h.Host());
    // One mesh also shows that the refused first call stored nothing. The assertion stops the test
    // before meshes[0] could be read from an empty list.
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0].undoTitle, "Test");
    EXPECT_EQ(meshes[0].outline[2].z, 3.0);
    EXPECT_EQ(meshes[0].levelVertices.at(0).z, 2.5);
    EXPECT_TRUE(h.MemoryProblems().empty()); // the memo release freed every handle
}

TEST(ElementSlots, RecordsThatDoNotFitTheirHandlesAreRefused) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    struct Case {
        const char* what;
        std::function<void(SquareMesh&)> spoil;
        GSErrCode code;
    };
    // Each case breaks one thing in an otherwise good record. The ring has 5 points, so a count of
    // 9 is too large and a contour end of 4 too small; there is one level vertex, so a line ending
    // at 2 runs past it.
    const std::vector<Case> cases{
        {"more coordinates than the handle holds", [](SquareMesh& m) { m.element.mesh.coordCount = 9; },
         API::APIERR_BADPARS},
        {"contour end short of the count", [](SquareMesh& m) { At<Int32>(m.memo.contourEnds)[1] = 4; },
         API::APIERR_BADPARS},
        {"level line ending beyond the level vertices",
         [](SquareMesh& m) { At<Int32>(m.memo.levelLineEnds)[0] = 2; }, API::APIERR_BADPARS},
        {"no height handle", [](SquareMesh& m) { BMKillHandle(&m.memo.meshPolyZ); }, API::APIERR_BADPARS},
        {"a kind the host does not know",
         [](SquareMesh& m) { m.element.header.type = static_cast<API::ElementType>(99); },
         API::APIERR_BADELEMENTTYPE},
    };
    // The record is new for each case but the host is shared, so the final check for no meshes
    // covers all the refusals.
    for (const auto& c : cases) {
        SquareMesh m;
        c.spoil(m);
        EXPECT_EQ(InCommand(h, [&] { return HostApi::ElementCreate(&m.element, &m.memo); }), c.code)
            << c.what;
    }
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
}

TEST(ElementSlots, IrregularOutlineAnswerAndForcing) {
    struct Case {
        std::vector<std::string> sets;
        std::vector<API_Coord> ring;
        GSErrCode code;
    };
    const std::vector<API_Coord> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The edges (0,0)-(10,10) and (10,0)-(0,10) cross at (5,5), which makes the outline irregular.
    const std::vector<API_Coord> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}};
    const std::vector<Case> cases{
        {{}, square, NoError},
        {{}, bowTie, API::APIERR_IRREGULARPOLY},
        {{"mesh.irregular=never"}, bowTie, NoError},
        {{"mesh.irregular=always"}, square, API::APIERR_IRREGULARPOLY},
        {{"elements.reject=1:0x81060001"}, square, API::APIERR_GENERAL},
    };
    for (const auto& c : cases) {
        // Settings are given when the host is built, so each case needs its own.
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, c.sets);
        SquareMesh m(c.ring);
        EXPECT_EQ(InCommand(h, [&] { return HostApi::ElementCreate(&m.element, &m.memo); }), c.code);
    }
}

TEST(ElementSlots, SplitGivesPiecesWithHandlesOfTheirOwn) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    {
        SquareMesh m({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
        API::PolygonRecord polygon{};
        // The polygon only borrows the memo's handles; the mesh record still releases them, so the
        // polygon itself is not disposed of.
        polygon.coords = m.memo.coords;
        polygon.contourEnds = m.memo.contourEnds;
        polygon.arcs = m.memo.arcs;
        // Asks for the origin of each vertex; without it the pieces have no vertexOrigins, as
        // ForcedSplits checks.
        polygon.keepOrigins = 1;
        Int32 count = 0;
        API::PolygonRecord** pieces = nullptr;
        ASSERT_EQ(HostApi::SplitPolygon(&polygon, &count, &pieces), NoError);
        ASSERT_EQ(count, 2);
        for (Int32 i = 0; i < count; ++i) {
            API::PolygonRecord& p = (*pieces)[i];
            // Entry 0 is not a corner: with three corners and the repeated first one that makes 5
            // entries of 16 bytes.
            EXPECT_EQ(BMGetHandleSize(p.coords), 5 * 16); // a closed triangle from entry 1
            EXPECT_EQ(BMGetHandleSize(p.contourEnds), 8);
            EXPECT_EQ(BMGetHandleSize(p.arcs), 0);
            EXPECT_EQ(BMGetHandleSize(p.vertexOrigins), 5 * 4);
            const Int32* o = At<Int32>(p.vertexOrigins);
            // Entry 4 closes the triangle by repeating entry 1, so both have the same origin.
            EXPECT_EQ(o[1], o[4]);
            EXPECT_EQ(At<Int32>(p.contourEnds)[1], 4);
            EXPECT_EQ(HostApi::DisposePolygon(&p), NoError);
        }
        // The array has a handle of its own, killed last because the loop still reads the pieces
        // from it.
        GSHandle handle = reinterpret_cast<GSHandle>(pieces);
        BMKillHandle(&handle);
    }
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(ElementSlots, ForcedSplits) {
    struct Case {
        std::string rule;
        GSErrCode code;
        Int32 count;
    };
    // A rule lists corner numbers from 1, closes each piece by repeating its first corner and
    // parts pieces with ";". The second rule cuts the square along its diagonal from corner 1 to
    // 3; corner 9 does not exist.
    const std::vector<Case> cases{
        {"mesh.split=none", NoError, 0},
        {"mesh.split=1,2,3,1;1,3,4,1", NoError, 2},
        {"mesh.split=1,2,9,1", API::APIERR_BADPARS, 0},
    };
    for (const auto& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, {c.rule});
        SquareMesh m;
        API::PolygonRecord polygon{};
        polygon.coords = m.memo.coords;
        polygon.contourEnds = m.memo.contourEnds;
        polygon.arcs = m.memo.arcs;
        // Starts at -1 so that a count of 0 proves the call wrote it, even when it fails.
        Int32 count = -1;
        API::PolygonRecord** pieces = nullptr;
        EXPECT_EQ(HostApi::SplitPolygon(&polygon, &count, &pieces), c.code) << c.rule;
        EXPECT_EQ(count, c.count) << c.rule;
        for (Int32 i = 0; i < count; ++i) {
            EXPECT_EQ((*pieces)[i].vertexOrigins, nullptr); // not asked for
            HostApi::DisposePolygon(&(*pieces)[i]);
        }
        GSHandle handle = reinterpret_cast<GSHandle>(pieces);
        BMKillHandle(&handle);
    }
}

TEST(ElementSlots, StoryList) {
    struct Case {
        std::vector<std::string> sets;
        Int16 first, current;
        double level;
    };
    // With no settings there is one current story, 0, at level 0. Three levels from first story -1
    // give stories -1, 0 and 1.
    const std::vector<Case> cases{
        {{}, 0, 0, 0.0},
        {{"stories.levels=-3,0,3.0", "stories.first=-1", "stories.current=1"}, -1, 1, 3.0},
    };
    for (const auto& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, c.sets);
        API::StoryInfo info{};
        ASSERT_EQ(HostApi::GetStoryList(&info), NoError);
        EXPECT_EQ(info.firstStory, c.first);
        EXPECT_EQ(info.currentStory, c.current);
        // The array starts at the first story, so story 1 is at index 1 - (-1) = 2, whose level is
        // 3.0.
        EXPECT_EQ(At<API::StoryRecord>(info.stories)[info.currentStory - info.firstStory].level, c.level);
        BMKillHandle(&info.stories);
        EXPECT_TRUE(h.MemoryProblems().empty());
    }
    InProcessHost failing({HostSim::ShellModule(), HostSim::ElementModule()}, {"stories.fail=0x81060001"});
    API::StoryInfo info{};
    EXPECT_EQ(HostApi::GetStoryList(&info), API::APIERR_GENERAL);
    // A failed call hands out no handle, so there is nothing to kill.
    EXPECT_EQ(info.stories, nullptr);
}

TEST(ElementSlots, MeshFilesAndProjectRoundTrip) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    {
        SquareMesh m;
        ASSERT_EQ(InCommand(h, [&] { return HostApi::ElementCreate(&m.element, &m.memo); }), NoError);
    }
    const HostSim::MeshData mesh = HostSim::MeshesOf(h.Host()).at(0);
    const HostSim::MeshData again = HostSim::MeshFromJson(HostSim::MeshToJson(mesh));
    // The meshes are compared by their JSON, so a field that MeshToJson does not write would not
    // be noticed here.
    EXPECT_EQ(HostSim::MeshToJson(again), HostSim::MeshToJson(mesh));
    const TestSupport::TempDir temp;
    const auto& dir = temp.Path();
    std::string error;
    ASSERT_TRUE(HostSim::WriteMeshPicture(mesh, (dir / "m.svg").string(), &error)) << error;
    ASSERT_TRUE(HostSim::WriteMeshSurface(mesh, (dir / "m.obj").string(), &error)) << error;
    std::ifstream obj(dir / "m.obj");
    std::string line;
    int vertices = 0, faces = 0;
    while (std::getline(obj, line)) {
        // The blank after the letter keeps other records such as "vn" out of the count.
        vertices += line.rfind("v ", 0) == 0;
        faces += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(vertices, 5); // four corners and the level point
    // Each side of the square forms one triangle with the level point.
    EXPECT_EQ(faces, 4);
    std::FILE* out = std::tmpfile();
    HostSim::PrintMesh(mesh, out);
    // The file is read back through the same stream, so the position must return to the start
    // first.
    std::rewind(out);
    char buffer[4096] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    const std::string text(buffer, got);
    EXPECT_NE(text.find("mesh 1 in \"Test\""), std::string::npos) << text;
    // The outline counts 5 because the repeated first corner is included.
    EXPECT_NE(text.find("outline 5 contours 1 arcs 0: (0, 0, 1) (10, 0, 2)"), std::string::npos) << text;
    EXPECT_NE(text.find("level vertex 1 (5, 5, 2.5)"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

} // namespace
