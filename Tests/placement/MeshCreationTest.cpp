/*
 * Runs CreateMeshElement against a simulated host and checks the mesh records that the host
 * stored, the returned code, the debug lines and the handles left over. A test builds a host, with
 * option strings that steer stories, splitting and rejections, may replace a slot of its table,
 * and then calls Create, which wraps the work in an undoable command. The cases follow the path of
 * a mesh: outline offset, level data, base level, the split into pieces when the host finds the
 * outline irregular, and the failures on the way.
 */
#include "InProcessHost.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cstring>

using TestSupport::InProcessHost;

namespace {

// The five values all differ, so a field copied into the wrong place of the record shows up in the
// checks.
MeshGenerationRequest Request() {
    MeshGenerationRequest r;
    r.fill_pen = 5;
    r.background_pen = 6;
    r.fill_type = 2;
    r.material = 7;
    r.layer = 3;
    return r;
}

// A closed ring: the first point is repeated at the end. The heights 1 to 4 name the corners, so a
// test can tell by z which corner a vertex came from.
const std::vector<Point3d> SquareCcw{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 1}};

// The defaults alone make a valid mesh, so a test sets only what it is about.
struct Input {
    std::vector<Point3d> boundary = SquareCcw;
    std::vector<Point3d> points;
    std::vector<BreakLine> lines;
    double base = 0.0;
};

GSErrCode Create(InProcessHost& h, const Input& in) {
    return h.Undoable([&] {
        return CreateMeshElement(TerrainGeneratorInstance(), in.boundary, in.points, in.lines, Request(),
                                 in.base);
    });
}

// The size check comes first because the loop indexes both lists. x and y get a tolerance since
// the offset is computed, while heights must arrive unchanged. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void ExpectOutline(const HostSim::MeshData& m, const std::vector<Point3d>& want) {
    ASSERT_EQ(m.outline.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(m.outline[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(m.outline[i].y, want[i].y, 1e-12) << i;
        EXPECT_EQ(m.outline[i].z, want[i].z) << i;
    }
}

// Matches part of a line and ignores other lines, for tests that do not fix the number of debug
// lines.
bool HasDebug(const InProcessHost& h, const std::string& text) {
    for (const auto& d : h.debug)
        if (d.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(MeshCreation, RecordAndCounterClockwiseSquare) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    Input in;
    in.base = 112.5;
    ASSERT_EQ(Create(h, in), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 1u);
    const auto& m = meshes[0];
    // Each edge moves outward by 0.01, so the corner (10, 10) becomes (10.01, 10.01). The heights
    // stay, and the closing point moves with the first.
    ExpectOutline(
        m, {{-0.01, -0.01, 1}, {10.01, -0.01, 2}, {10.01, 10.01, 3}, {-0.01, 10.01, 4}, {-0.01, -0.01, 1}});
    EXPECT_EQ(m.layer, 3);
    EXPECT_EQ(m.undoTitle, "Placing TIBROVA mesh elements");
    const API::MeshPart& p = m.part;
    // The pens with value 61 are fixed by the creation code; only the fill and background pens
    // come from the request.
    EXPECT_EQ(p.contourPen, 61);
    EXPECT_EQ(p.levelLinePen, 61);
    EXPECT_EQ(p.showLevelLines, 1);
    EXPECT_EQ(p.sectionPen, 61);
    EXPECT_EQ(p.ridgePen, 61);
    EXPECT_EQ(p.overrideMaterial, 1);
    EXPECT_EQ(p.material, 7u);
    EXPECT_EQ(p.sideUsesTop, 1);
    EXPECT_EQ(p.bottomUsesTop, 1);
    EXPECT_EQ(p.skirtKind, 0);
    EXPECT_EQ(p.baseLevel, 112.5);
    EXPECT_EQ(p.fillPen, 5);
    EXPECT_EQ(p.backgroundPen, 6);
    EXPECT_EQ(p.fillType, 2);
    // The closing point counts as a coordinate, so a square has 5.
    EXPECT_EQ(p.coordCount, 5);
    EXPECT_EQ(p.contourCount, 1);
    EXPECT_EQ(p.arcCount, 0);
    EXPECT_EQ(p.skirtDepth, 15.7);
    // Vertices count from 1. Entry 0 is a leading zero, and entry 1 is the number of the last
    // vertex of the only contour.
    EXPECT_EQ(m.contourEnds, (std::vector<Int32>{0, 5}));
    EXPECT_TRUE(h.MemoryProblems().empty());
}

// The outward offset depends on the direction of the ring, so a clockwise ring must be turned
// round before its edges are moved. Otherwise the outline would shrink.
TEST(MeshCreation, ClockwiseOutlinesAreReversedFirst) {
    struct Case {
        std::vector<Point3d> in;
        std::vector<Point3d> out;
    };
    const std::vector<Case> cases{
        {{{0, 0, 1}, {0, 10, 4}, {10, 10, 3}, {10, 0, 2}, {0, 0, 1}},
         {{-0.01, -0.01, 1}, {10.01, -0.01, 2}, {10.01, 10.01, 3}, {-0.01, 10.01, 4}, {-0.01, -0.01, 1}}},
        // Signed area -50: reversed into (0,0), (10,0), (0,10), (0,0), the heights with their points.
        {{{0, 0, 1}, {0, 10, 2}, {10, 0, 3}, {0, 0, 1}}, {}},
    };
    for (const auto& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        Input in;
        in.boundary = c.in;
        ASSERT_EQ(Create(h, in), NoError);
        const auto m = HostSim::MeshesOf(h.Host()).at(0);
        // A case with an empty expected outline is the triangle, which is checked point by point
        // below.
        if (!c.out.empty()) {
            ExpectOutline(m, c.out);
            continue;
        }
        // Reversal swaps the two middle points: (10, 0) with height 3 now comes before (0, 10)
        // with height 2. The 0.02 covers the shift of the corners at the slanted edge, whose exact
        // size is not checked.
        ASSERT_EQ(m.outline.size(), 4u);
        EXPECT_EQ(m.outline[1].z, 3.0);
        EXPECT_EQ(m.outline[2].z, 2.0);
        EXPECT_NEAR(m.outline[1].x, 10.0, 0.02);
        EXPECT_NEAR(m.outline[2].y, 10.0, 0.02);
        // Moved outward: the corner at the origin lies below and left of it.
        EXPECT_LT(m.outline[0].x, 0.0);
        EXPECT_LT(m.outline[0].y, 0.0);
        // The first and the closing point must stay exactly equal, or the ring would no longer be
        // closed.
        EXPECT_EQ(m.outline[0].x, m.outline[3].x);
    }
}

TEST(MeshCreation, EdgeOfNoLengthMovesNothing) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, {"mesh.irregular=never"});
    Input in;
    // The corner (10, 0) appears twice. The edge between the two has no direction, and dividing by
    // its length of 0 would put NaN into the outline.
    in.boundary = {{0, 0, 1}, {10, 0, 2}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 1}};
    ASSERT_EQ(Create(h, in), NoError);
    const auto m = HostSim::MeshesOf(h.Host()).at(0);
    for (const auto& p : m.outline) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
    EXPECT_NEAR(m.outline[0].x, -0.01, 1e-12);
}

// Two lines of two vertices and three single points. Their x values run from 1 to 7, so x alone
// shows the order in which they were stored.
Input LevelInput() {
    Input in;
    in.lines = {{{1, 1, 5}, {2, 2, 6}}, {{3, 3, 7}, {4, 4, 8}}};
    in.points = {{5, 5, 1}, {6, 6, 2}, {7, 7, 3}};
    return in;
}

TEST(MeshCreation, LevelDataWholeOutline) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    ASSERT_EQ(Create(h, LevelInput()), NoError);
    const auto m = HostSim::MeshesOf(h.Host()).at(0);
    EXPECT_EQ(m.part.levelVertexCount, 7);
    EXPECT_EQ(m.part.levelLineCount, 5);
    // Lines come first, then each point as a line of one vertex. The ends are running totals of
    // vertices: 2, 4, then 5, 6, 7.
    EXPECT_EQ(m.levelLineEnds, (std::vector<Int32>{2, 4, 5, 6, 7}));
    ASSERT_EQ(m.levelVertices.size(), 7u);
    const double wantX[] = {1, 2, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(m.levelVertices[i].x, wantX[i]);
        EXPECT_EQ(m.levelVertices[i].vertexId, static_cast<Int32>(i + 1));
    }
}

// The host refuses the whole outline once, and the split then gives two pieces. The numbers in
// mesh.split are vertices of the outline, counted from 1, and "5/5" adds a vertex that the outline
// does not have.
TEST(MeshCreation, PiecesTakeLevelPointsFirstAndHeightsByOrigin) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"mesh.irregular=first", "mesh.split=1,2,3,1;1,3,4,5/5,1"});
    ASSERT_EQ(Create(h, LevelInput()), NoError);
    const auto meshes = HostSim::MeshesOf(h.Host());
    ASSERT_EQ(meshes.size(), 2u);
    for (const auto& m : meshes) {
        EXPECT_EQ(m.levelLineEnds, (std::vector<Int32>{1, 2, 3, 5, 7}));
        EXPECT_EQ(m.levelVertices[0].x, 5.0);
        EXPECT_EQ(m.levelVertices[3].x, 1.0);
    }
    // Piece 1: vertices 1, 2, 3, 1 of the outline; heights 1, 2, 3, 1.
    EXPECT_EQ(meshes[0].part.coordCount, 4);
    EXPECT_EQ(meshes[0].outline[1].z, 2.0);
    EXPECT_EQ(meshes[0].outline[2].z, 3.0);
    // Piece 2: 1, 3, 4, a new vertex, 1: the new one has height 0.
    EXPECT_EQ(meshes[1].part.coordCount, 5);
    EXPECT_EQ(meshes[1].outline[2].z, 4.0);
    EXPECT_EQ(meshes[1].outline[3].z, 0.0);
    EXPECT_EQ(meshes[1].outline[3].x, 5.0);
    // The refusal that leads to the split is part of the normal path and leaves no debug line when
    // the pieces succeed.
    EXPECT_TRUE(h.debug.empty());
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(MeshCreation, BaseLevelIsRelativeToTheCurrentStory) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"stories.levels=0,3.0,6.0", "stories.first=0", "stories.current=1"});
    Input in;
    in.base = 112.5;
    ASSERT_EQ(Create(h, in), NoError);
    // Story 1 lies at 3.0, so the absolute level 112.5 is stored as 112.5 - 3.0 = 109.5.
    EXPECT_EQ(HostSim::MeshesOf(h.Host()).at(0).part.baseLevel, 109.5);
    EXPECT_EQ(HostSim::MeshesOf(h.Host()).at(0).story, 1);
}

TEST(MeshCreation, UnreadableStoryListGivesLevelZero) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"stories.levels=0,3.0", "stories.current=1", "stories.fail=0x81060001"});
    Input in;
    in.base = 112.5;
    ASSERT_EQ(Create(h, in), NoError);
    // With a readable list this would be 109.5. When the list fails, 0 is subtracted and the mesh
    // is still created.
    EXPECT_EQ(HostSim::MeshesOf(h.Host()).at(0).part.baseLevel, 112.5);
    EXPECT_TRUE(h.MemoryProblems().empty());
}

// elements.reject counts creation attempts: the first is the whole outline, the second is piece 1
// and the third is piece 2.
TEST(MeshCreation, SecondOfThreePiecesRejected) {
    InProcessHost h(
        {HostSim::ShellModule(), HostSim::ElementModule()},
        {"mesh.irregular=first", "mesh.split=1,2,3,1;1,3,4,1;1,2,4,1", "elements.reject=3:0x81060072"});
    EXPECT_EQ(Create(h, Input{}), API::APIERR_IRREGULARPOLY);
    // Piece 1 stays although the call fails, and piece 3 is not tried after the error; otherwise
    // there would be two meshes.
    EXPECT_EQ(HostSim::MeshesOf(h.Host()).size(), 1u);
    ASSERT_EQ(h.debug.size(), 1u);
    EXPECT_EQ(h.debug[0], "ACAPI_Element_Create (mesh): APIERR_IRREGULARPOLY");
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(MeshCreation, FirstPieceRejectedIsReportedTwice) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"mesh.irregular=first", "mesh.split=1,2,3,1;1,3,4,1", "elements.reject=2:0x81060001"});
    EXPECT_EQ(Create(h, Input{}), API::APIERR_GENERAL);
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
    // A failure on the first piece adds a line of its own, marked "pieces", before the general
    // one. A failure on a later piece gives only the general line.
    ASSERT_EQ(h.debug.size(), 2u);
    EXPECT_EQ(h.debug[0], "ACAPI_Element_Create (mesh) pieces: APIERR_GENERAL");
    EXPECT_EQ(h.debug[1], "ACAPI_Element_Create (mesh): APIERR_GENERAL");
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(MeshCreation, SplitIntoNoPiecesIsAFailure) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()},
                    {"mesh.irregular=always", "mesh.split=none"});
    // The split itself succeeds here but yields nothing, so the host's first refusal is returned.
    // Success would hide that no mesh was placed.
    EXPECT_EQ(Create(h, Input{}), API::APIERR_IRREGULARPOLY);
    EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
    EXPECT_TRUE(HasDebug(h, "ACAPI_Element_Create (mesh): APIERR_IRREGULARPOLY"));
    EXPECT_TRUE(h.MemoryProblems().empty());
}

// Leaves count and pieces unset, so the caller must look at the code before it reads them. The
// signature has to match the slot exactly, because the cast in SetSlot's argument hides a mismatch
// from the compiler.
GSErrCode FailingSplit(API::HostToken, const API::PolygonRecord*, Int32*, API::PolygonRecord***) {
    return API::APIERR_GENERAL;
}

// One piece whose vertex numbers include one beyond the outline.
GSErrCode StrayOriginSplit(API::HostToken, const API::PolygonRecord*, Int32* count,
                           API::PolygonRecord*** pieces) {
    // A handle points to a pointer to its block, hence the *h below. This one holds the array of
    // pieces, here with a single cleared record.
    GSHandle h = BMAllocateHandle(sizeof(API::PolygonRecord), ALLOCATE_CLEAR, 0);
    auto* r = reinterpret_cast<API::PolygonRecord*>(*h);
    // Room for 5 coordinates of 16 bytes. Slot 0 stays unused because vertices count from 1, so
    // the piece has 4 vertices, the last closing the ring.
    r->coords = BMAllocateHandle(5 * 16, ALLOCATE_CLEAR, 0);
    r->contourEnds = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
    r->arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    r->vertexOrigins = BMAllocateHandle(5 * 4, ALLOCATE_CLEAR, 0);
    auto* c = reinterpret_cast<API_Coord*>(*r->coords);
    c[1] = {0, 0};
    c[2] = {10, 0};
    c[3] = {10, 10};
    c[4] = {0, 0};
    reinterpret_cast<Int32*>(*r->contourEnds)[1] = 4;
    // One outline number for each vertex, after the unused slot 0. Vertex 2 gets 99, beyond the
    // five outline points, and vertex 4 gets -2.
    const Int32 origins[] = {0, 1, 99, 3, -2};
    std::memcpy(*r->vertexOrigins, origins, sizeof origins);
    *count = 1;
    *pieces = reinterpret_cast<API::PolygonRecord**>(h);
    // The caller now owns the array handle and the four handles inside the record. The leak check
    // in the test fails if one of them is not released.
    return NoError;
}

TEST(MeshCreation, SplitFailureIsReturnedWithoutReport) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, {"mesh.irregular=always"});
    h.SetSlot(API::Slot::PolygonSplit, reinterpret_cast<API::FuncPtr>(&FailingSplit));
    EXPECT_EQ(Create(h, Input{}), API::APIERR_GENERAL);
    // Unlike a refused element, a failed split only returns its code and writes no debug line.
    EXPECT_TRUE(h.debug.empty());
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(MeshCreation, VertexNumberOutsideTheOutlineGivesHeightZero) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, {"mesh.irregular=first"});
    h.SetSlot(API::Slot::PolygonSplit, reinterpret_cast<API::FuncPtr>(&StrayOriginSplit));
    ASSERT_EQ(Create(h, Input{}), NoError);
    const auto m = HostSim::MeshesOf(h.Host()).at(0);
    ASSERT_EQ(m.outline.size(), 4u);
    // Numbers 1 and 3 take the heights of those outline points. The other two must be
    // range-checked before the lookup, or it would read outside the heights.
    EXPECT_EQ(m.outline[0].z, 1.0);
    EXPECT_EQ(m.outline[1].z, 0.0); // 99
    EXPECT_EQ(m.outline[2].z, 3.0);
    EXPECT_EQ(m.outline[3].z, 0.0); // -2
    EXPECT_TRUE(h.MemoryProblems().empty());
}

TEST(MeshCreation, Refusals) {
    {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        Input in;
        in.boundary = {{0, 0, 0}, {1, 0, 0}};
        // An outline of two points is turned down with a message to the user.
        EXPECT_EQ(Create(h, in), API::APIERR_BADPARS);
        EXPECT_EQ(h.Reports(), (std::vector<std::string>{"Not enough points"}));
    }
    {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
        const Input in;
        // Outside an undoable command the host refuses the element.
        EXPECT_EQ(CreateMeshElement(TerrainGeneratorInstance(), in.boundary, {}, {}, Request(), 0.0),
                  API::APIERR_NEEDSUNDOSCOPE);
        EXPECT_TRUE(HasDebug(h, "ACAPI_Element_Create (mesh): APIERR_NEEDSUNDOSCOPE"));
        EXPECT_TRUE(HostSim::MeshesOf(h.Host()).empty());
        EXPECT_TRUE(h.MemoryProblems().empty());
    }
}

// Stands in for the call that fills the element's default settings, and fails without touching the
// record or the memo.
GSErrCode FailingDefaults(API::HostToken, API::ElementRecord*, API::ElementMemo*) {
    return API::APIERR_BADID;
}

TEST(MeshCreation, DefaultsFailureIsReturnedWithoutReport) {
    InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()});
    h.SetSlot(API::Slot::ElementGetDefaults, reinterpret_cast<API::FuncPtr>(&FailingDefaults));
    EXPECT_EQ(Create(h, Input{}), API::APIERR_BADID);
    // Neither the debug output nor the user hears of this failure; the returned code is the only
    // sign.
    EXPECT_TRUE(h.debug.empty());
    EXPECT_TRUE(h.Reports().empty());
}

// Each case makes one numbered allocation fail. The numbers depend on the order of allocations in
// the creation code, so an added or moved handle shifts them.
TEST(MeshCreation, MissingHandles) {
    // Handle allocations in order: the story list's, then outline, contour ends, arcs, level
    // vertices, level-line ends, outline heights; then a piece's heights and level handles.
    struct Case {
        const char* fault;
        std::vector<std::string> sets;
        const char* debug;
        std::size_t meshes;
    };
    // For the last case: 1 for the story list, 6 for the whole outline and 11 for the split make
    // 18. Piece 1 takes 19 to 21, so 22 is the first handle of piece 2, and piece 1 is already
    // placed.
    const std::vector<Case> cases{
        {"BMAllocateHandle@2", {}, "Not enough memory to create mesh polygon data: APIERR_MEMFULL", 0},
        {"BMAllocateHandle@5", {}, "Not enough memory to create mesh polygon data: APIERR_MEMFULL", 0},
        {"BMAllocateHandle@7", {}, "Not enough memory to create mesh vertex data: APIERR_MEMFULL", 0},
        // The split makes 1 + 2 x 5 handles (8..18); the second piece's heights are the 22nd.
        {"BMAllocateHandle@22",
         {"mesh.irregular=first", "mesh.split=1,2,3,1;1,3,4,1"},
         "Not enough memory to create mesh vertex data: APIERR_MEMFULL",
         1},
    };
    for (const auto& c : cases) {
        InProcessHost h({HostSim::ShellModule(), HostSim::ElementModule()}, c.sets);
        PlatformControl::FaultRule rule;
        std::string error;
        ASSERT_TRUE(PlatformControl::ParseFault(std::string(c.fault) + "=1", &rule, &error)) << error;
        PlatformControl::AddFault(rule);
        // -108 is the code that the debug lines call APIERR_MEMFULL.
        EXPECT_EQ(Create(h, Input{}), -108) << c.fault;
        EXPECT_EQ(HostSim::MeshesOf(h.Host()).size(), c.meshes) << c.fault;
        ASSERT_EQ(h.debug.size(), 1u) << c.fault;
        EXPECT_EQ(h.debug[0], c.debug) << c.fault;
        // Handles allocated before the failing one must be released on the way out, exactly once
        // each.
        EXPECT_TRUE(h.MemoryProblems().empty()) << c.fault;
    }
}

} // namespace
