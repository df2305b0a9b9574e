// The walk over a drawing's entities and the element makers, against a table that records every
// element the add-on makes. Layer names come in with the host's attribute calls.
#include "placement/DrawingPlacement.hpp"
#include "placement/DrawingSteps.hpp"

#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// One element as the host received it.
struct Made {
    API::ElementType type = API::ElementType::Zombie;
    Int32 layer = 0;
    std::vector<API_Coord> points; // line ends, polyline points (from entry 1), centre, anchor
    double radius = 0.0;
    double beginAngle = 0.0;
    double endAngle = 0.0;
    std::vector<Int32> partEnds;
    // Starts at -1 so that the 0 a polyline records for its arc list can be told from a value
    // never set.
    GSSize arcBytes = -1;
    std::string text; // the content's bytes with the zero
    UInt8 plainContent = 0;
    Int32 contentCharCode = 0;
};

// Holds both the record and the switches of the callbacks. A test sets refuseCreate or
// throwAtCreate before placing; both are compared with creates, which counts from 1, so their
// default 0 matches no create.
struct ElementLog {
    std::vector<Made> made;
    std::vector<API::ElementType> defaults;
    // Counts every attempt, also the refused and the throwing one, while made holds only the
    // elements answered with NoError.
    int creates = 0;
    int memoReleases = 0;
    int refuseCreate = 0; // the nth create answers APIERR_BADPARS
    int throwAtCreate = 0;
    std::vector<GSErrCode> bodyResults;
};
// The callbacks sit in the host's table as plain function pointers and get no context of their own
// for the log, so they reach it here. They dereference it unchecked: it must be set from SetUp
// until the last placement is over.
ElementLog* g_log = nullptr;

// Leaves a mark in the record that Create looks for, so an element maker that clears the record
// after fetching the defaults is caught. The kind is logged here because TearDown expects one memo
// release for each defaults call, even when no create follows.
GSErrCode Defaults(API::HostToken, API::ElementRecord* element, API::ElementMemo*) {
    g_log->defaults.push_back(element->header.type);
    element->line.pen = 7; // every 2D kind begins with its pen
    return NoError;
}

// A handle points to the pointer to its data, so one dereference gives the first entry. Nothing
// here checks the length; callers take it from BMGetHandleSize.
template <class T> const T* Entries(GSHandle h) {
    return reinterpret_cast<const T*>(*h);
}

// The number is taken before either failure is tried, so a failed attempt uses one up: with
// refuseCreate = 1 the first element is refused and the second, with nth = 2, is recorded.
GSErrCode Create(API::HostToken, API::ElementRecord* e, API::ElementMemo* memo) {
    const int nth = ++g_log->creates;
    // Thrown from inside the host call, before anything is recorded, so the exception has to
    // travel up through the element maker and the walk.
    if (nth == g_log->throwAtCreate)
        throw std::bad_alloc();
    if (nth == g_log->refuseCreate)
        return API::APIERR_BADPARS;
    Made m;
    m.type = e->header.type;
    m.layer = e->header.layer;
    switch (e->header.type) {
    case API::ElementType::Line:
        m.points = {{e->line.begin.x, e->line.begin.y}, {e->line.end.x, e->line.end.y}};
        break;
    case API::ElementType::Polyline: {
        const Int32 n = e->polyline.pointCount;
        // Entry 0 of the coordinate list is unused, so n points take n + 1 entries: a closed
        // square has 4 vertices and its closing point, n = 5, and a list of 6.
        EXPECT_EQ(BMGetHandleSize(memo->coords), static_cast<GSSize>((n + 1) * sizeof(API_Coord)));
        for (Int32 i = 1; i <= n; ++i)
            m.points.push_back(Entries<API_Coord>(memo->coords)[i]);
        // Read from entry 0, unlike the coordinates, so the leading 0 is recorded too: one part of
        // 5 points gives {0, 5}.
        for (GSSize i = 0; i < BMGetHandleSize(memo->contourEnds) / 4; ++i)
            m.partEnds.push_back(Entries<Int32>(memo->contourEnds)[i]);
        m.arcBytes = BMGetHandleSize(memo->arcs);
        EXPECT_EQ(e->polyline.partCount, 1);
        EXPECT_EQ(e->polyline.arcCount, 0);
        break;
    }
    case API::ElementType::Circle:
        m.points = {{e->circle.centre.x, e->circle.centre.y}};
        m.radius = e->circle.radius;
        break;
    case API::ElementType::Arc:
        m.points = {{e->arc.centre.x, e->arc.centre.y}};
        m.radius = e->arc.radius;
        m.beginAngle = e->arc.beginAngle;
        m.endAngle = e->arc.endAngle;
        break;
    case API::ElementType::Text:
        m.points = {{e->text.anchor.x, e->text.anchor.y}};
        // The length is passed explicitly because assigning from the bare pointer would stop at
        // the terminating zero, and the tests want to see that zero as part of the handle.
        m.text.assign(*memo->textContent, static_cast<std::size_t>(BMGetHandleSize(memo->textContent)));
        m.plainContent = e->text.plainContent;
        m.contentCharCode = e->text.contentCharCode;
        break;
    default:
        break;
    }
    // Read through the line member whatever the kind, just as Defaults wrote it.
    EXPECT_EQ(e->line.pen, 7) << "the defaults are kept";
    g_log->made.push_back(m);
    return NoError;
}

// Frees what the maker put into the memo, also after a refused or thrown create; the handles would
// otherwise still be allocated when the test ends.
GSErrCode ReleaseMemo(API::ElementMemo* memo) {
    ++g_log->memoReleases;
    for (GSHandle* h : {&memo->coords, &memo->contourEnds, &memo->arcs, &memo->textContent})
        BMKillHandle(h);
    return NoError;
}

// Runs the body at once and hands its result on. A result is logged only when the body returns
// normally, so an empty bodyResults means that no undoable command was run to its end.
GSErrCode Undoable(API::HostToken, const GS::UniString* title, API::UndoableBodyFn body, void* context) {
    EXPECT_EQ(title->ToUtf8(), "Placing TIBROVA elements");
    const GSErrCode result = body(context);
    g_log->bodyResults.push_back(result);
    return result;
}

// Routes the four host calls the placement makes to the callbacks above, then checks after each
// test that memory and memo releases balance. Tests describe drawings as DXF text or build
// entities in code, and read the outcome from log and host.Reports().
class DrawingPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        host.SetSlot(API::Slot::ElementGetDefaults, reinterpret_cast<API::FuncPtr>(&Defaults));
        host.SetSlot(API::Slot::ElementCreate, reinterpret_cast<API::FuncPtr>(&Create));
        host.SetSlot(API::Slot::MemoRelease, reinterpret_cast<API::FuncPtr>(&ReleaseMemo));
        host.SetSlot(API::Slot::UndoableCommand, reinterpret_cast<API::FuncPtr>(&Undoable));
    }
    void TearDown() override {
        // Fault rules are added through a free function and belong to no fixture object, so they
        // are dropped here before they can reach a later test.
        PlatformControl::ClearFaults();
        EXPECT_TRUE(host.MemoryProblems().empty());
        // Also holds for elements that failed half way. A test that assigns a new ElementLog
        // starts both counts again, so only the drawings after the last reset are compared.
        EXPECT_EQ(log.memoReleases, static_cast<int>(log.defaults.size())) << "one memo release per element";
        g_log = nullptr;
    }
    // Places a drawing given as DXF text (entities section, optional blocks section).
    void Place(const std::string& entities, const std::string& blocks = "", UInt16 layer = 9) {
        std::string dxf;
        if (!blocks.empty())
            dxf += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
        dxf += "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
        // Each call overwrites the same file, and the reports about a refused drawing contain this
        // path.
        const std::string path = dir / "Alle data.dxf";
        TestSupport::WriteFile(path, dxf);
        PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(path)), layer);
    }

    TestSupport::TempDir dir;
    TestSupport::InProcessHost host{{HostSim::ShellModule()}};
    ElementLog log;
};

// std::to_string writes six decimals, which is just enough for the smallest differences used here,
// such as 5.000001; a finer one would be rounded away before the reader sees it.
std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "") {
    std::string s = "0\nLINE\n";
    if (!layer.empty())
        s += "8\n" + layer + "\n";
    return s + "10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" + std::to_string(x2) +
           "\n21\n" + std::to_string(y2) + "\n";
}

// The entities go between the block's header and its ENDBLK. Only the x of the base point can be
// set, and a value other than 0 serves to show that it is ignored.
std::string Block(const std::string& name, const std::string& entities, double baseX = 0.0) {
    return "0\nBLOCK\n2\n" + name + "\n70\n0\n10\n" + std::to_string(baseX) + "\n20\n0\n" + entities +
           "0\nENDBLK\n";
}

// Groups 41 and 42 are the x and y scale factors; both get the same value.
std::string Insert(const std::string& block, double x, double y, double scale = 1.0) {
    return "0\nINSERT\n2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n41\n" +
           std::to_string(scale) + "\n42\n" + std::to_string(scale) + "\n";
}

// The ASSERT leaves only this helper, not the calling test, but it keeps the loop from indexing
// past the end when the counts differ.
void ExpectPoints(const Made& m, const std::vector<API_Coord>& points) {
    ASSERT_EQ(m.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(m.points[i].x, points[i].x) << i;
        EXPECT_DOUBLE_EQ(m.points[i].y, points[i].y) << i;
    }
}

TEST_F(DrawingPlacementTest, NestedInsertsAddTheirInsertionPointsOnly) {
    // Scale factors and block base points change nothing.
    Place(Insert("A", 100, 200, 3.0),
          Block("B", Line(0, 0, 1, 0), 50.0) + Block("A", Insert("B", 10, 20, 2.0), 7.0));
    ASSERT_EQ(log.made.size(), 1u);
    EXPECT_EQ(log.made[0].type, API::ElementType::Line);
    EXPECT_EQ(log.made[0].layer, 9);
    // The insertion points add up to (100 + 10, 200 + 20) = (110, 220). Had the factor 3 of A been
    // applied to B's position, the line would begin at (130, 260).
    ExpectPoints(log.made[0], {{110, 220}, {111, 220}});
    EXPECT_EQ(log.bodyResults, std::vector<GSErrCode>{0});
}

TEST_F(DrawingPlacementTest, DegenerateLinesAreNotPlaced) {
    Place(Line(5, 5, 5.000001, 5.000009) + Line(5, 5, 5.00002, 5) + Line(5, 5, 5, 5.00002) +
          Line(5, 5, 5, 5) + Line(1, 1, 1 - 0.000009, 1));
    // A line is dropped when both coordinate differences are tiny, 0.000009 included and in either
    // direction. A difference of 0.00002 along one axis alone is enough to keep it, which leaves
    // the second and third line.
    ASSERT_EQ(log.made.size(), 2u);
    ExpectPoints(log.made[0], {{5, 5}, {5.00002, 5}});
    ExpectPoints(log.made[1], {{5, 5}, {5, 5.00002}});
}

TEST_F(DrawingPlacementTest, PolylineForms) {
    const std::string closedLw =
        "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n10\n0\n20\n3\n";
    const std::string openLw = "0\nLWPOLYLINE\n90\n3\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n";
    // A closed polyline of two vertices becomes a plain line, and the line rule then applies: the
    // next drawing text has its ends 0.000001 apart and yields nothing.
    const std::string closedTwo =
        "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n3\n20\n4\n0\nSEQEND\n";
    const std::string closedTwoDegenerate =
        "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n1.000001\n20\n2\n0\nSEQEND\n";
    const std::string one = "0\nLWPOLYLINE\n90\n1\n10\n8\n20\n9\n";
    const std::string none = "0\nLWPOLYLINE\n90\n0\n70\n1\n";
    // Away from (0, 0): the closing point is the first vertex, not the list's unused entry 0.
    const std::string closedAway =
        "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n10\n20\n20\n10\n14\n20\n20\n10\n14\n20\n23\n";
    Place(closedLw + openLw + closedTwo + closedTwoDegenerate + one + none + closedAway);
    // Seven polylines give five elements: the degenerate pair and the one without vertices are
    // missing, so the single-vertex one is at index 3 and closedAway at index 4.
    ASSERT_EQ(log.made.size(), 5u);
    ExpectPoints(log.made[4], {{10, 20}, {14, 20}, {14, 23}, {10, 20}});
    EXPECT_EQ(log.made[4].partEnds, (std::vector<Int32>{0, 4}));
    EXPECT_EQ(log.made[0].type, API::ElementType::Polyline);
    // Closing is done by repeating the first vertex at the end, so 4 vertices become 5 points and
    // the part ends at 5. The open polyline below keeps its 3.
    ExpectPoints(log.made[0], {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
    EXPECT_EQ(log.made[0].partEnds, (std::vector<Int32>{0, 5}));
    EXPECT_EQ(log.made[0].arcBytes, 0);
    ExpectPoints(log.made[1], {{0, 0}, {1, 1}, {2, 0}});
    EXPECT_EQ(log.made[1].partEnds, (std::vector<Int32>{0, 3}));
    EXPECT_EQ(log.made[2].type, API::ElementType::Line);
    ExpectPoints(log.made[2], {{1, 2}, {3, 4}});
    EXPECT_EQ(log.made[3].type, API::ElementType::Polyline);
    ExpectPoints(log.made[3], {{8, 9}});
}

TEST_F(DrawingPlacementTest, CirclesArcsTextsAndPoints) {
    Place("0\nCIRCLE\n10\n1\n20\n2\n40\n3.5\n0\nARC\n10\n4\n20\n5\n40\n2\n50\n90\n51\n180\n"
          "0\nPOINT\n10\n1\n20\n1\n0\nTEXT\n10\n6\n20\n7\n1\nVeg \xE6 1\n",
          "", 4);
    // Four entities, three elements: the POINT makes none and reports nothing.
    ASSERT_EQ(log.made.size(), 3u);
    EXPECT_EQ(log.made[0].type, API::ElementType::Circle);
    ExpectPoints(log.made[0], {{1, 2}});
    EXPECT_EQ(log.made[0].radius, 3.5);
    EXPECT_EQ(log.made[1].type, API::ElementType::Arc);
    // The file gives the angles in degrees, 90 and 180; the element takes radians.
    EXPECT_DOUBLE_EQ(log.made[1].beginAngle, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(log.made[1].endAngle, std::numbers::pi);
    EXPECT_EQ(log.made[2].type, API::ElementType::Text);
    ExpectPoints(log.made[2], {{6, 7}});
    EXPECT_EQ(log.made[2].text, std::string("Veg \xE6 1\0", 8)); // the bytes as written, with the zero
    EXPECT_EQ(log.made[2].plainContent, 1);
    EXPECT_EQ(log.made[2].contentCharCode, 1);
    for (const Made& m : log.made)
        EXPECT_EQ(m.layer, 4);
}

TEST_F(DrawingPlacementTest, RefusedElementIsReportedAndTheNextOneIsPlaced) {
    log.refuseCreate = 1;
    Place(Line(0, 0, 1, 1) + Line(0, 0, 2, 2));
    ASSERT_EQ(log.made.size(), 1u);
    ExpectPoints(log.made[0], {{0, 0}, {2, 2}});
    // The number is the code Create answered. The refusal costs only its own element, since the
    // second line is placed.
    EXPECT_EQ(host.Reports(),
              std::vector<std::string>{"Error while placing TIBROVA geometries: -2130313112"});
}

TEST_F(DrawingPlacementTest, MeshVerticesAreReportedAndTheNextEntityIsPlaced) {
    // A mesh of one by one vertices: its mesh_m vertices, then its mesh_n ones.
    Place("0\nPOLYLINE\n70\n16\n71\n1\n72\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n1\n20\n0\n0\nSEQEND\n" +
          Line(0, 0, 3, 3));
    ASSERT_EQ(log.made.size(), 1u);
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"MVertices in 2D object."});
}

TEST_F(DrawingPlacementTest, TextWhoseContentCannotBeHadIsNotPlacedNorReported) {
    PlatformControl::FaultRule rule;
    rule.op = "BMAllocateHandle";
    // The text comes first in the drawing so that the first allocation is the one for its content.
    rule.nth = 1;
    rule.code = 0;
    PlatformControl::AddFault(rule);
    Place("0\nTEXT\n10\n6\n20\n7\n1\nx\n" + Line(0, 0, 1, 1));
    ASSERT_EQ(log.made.size(), 1u);
    EXPECT_EQ(log.made[0].type, API::ElementType::Line);
    EXPECT_TRUE(host.Reports().empty());
}

TEST_F(DrawingPlacementTest, PolylineWhoseListsCannotBeHadIsReportedAndNotPlaced) {
    PlatformControl::FaultRule rule;
    rule.op = "BMAllocateHandle";
    rule.nth = 2; // the part-end list of the first polyline
    rule.code = 0;
    PlatformControl::AddFault(rule);
    const std::string triangle = "0\nLWPOLYLINE\n90\n3\n10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n";
    Place(triangle + triangle);
    // The rule hits only the second allocation, so the identical second polyline is placed. The
    // memo of the first is still released, which TearDown checks.
    ASSERT_EQ(log.made.size(), 1u);
    EXPECT_EQ(log.made[0].type, API::ElementType::Polyline);
    EXPECT_EQ(host.Reports(),
              std::vector<std::string>{"Error while placing TIBROVA geometries: -2130313214"});
}

TEST_F(DrawingPlacementTest, ExceptionInTheBodyIsReportedAndAnsweredWithItsCode) {
    log.throwAtCreate = 1;
    Place(Line(0, 0, 1, 1) + Line(0, 0, 2, 2));
    // Only the first create throws, so a walk that went on would have placed the second line; the
    // exception ends the whole drawing.
    EXPECT_TRUE(log.made.empty());
    // The exception is turned into a code inside the body, before it could cross the host's
    // undoable call.
    EXPECT_EQ(log.bodyResults, std::vector<GSErrCode>{API::APIERR_MEMFULL});
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"Placing TIBROVA elements: out of memory"});
}

TEST_F(DrawingPlacementTest, UnreadableDrawingsPlaceNothing) {
    // A missing file (the loader says nothing), a truncated drawing, an unknown block.
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(dir / "missing.dxf")), 9);
    // The text stops without ENDSEC and EOF. Its complete LINE is not placed either, because a
    // drawing that fails to read is refused as a whole.
    TestSupport::WriteFile(dir / "cut.dxf", "0\nSECTION\n2\nENTITIES\n" + Line(0, 0, 1, 1));
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(dir / "cut.dxf")), 9);
    Place(Insert("nowhere", 0, 0));
    EXPECT_TRUE(log.made.empty());
    EXPECT_TRUE(log.bodyResults.empty());
    // The truncated drawing has no failure text of the reader: its file is named instead.
    EXPECT_EQ(host.Reports(),
              (std::vector<std::string>{"Error while reading DXF File (" + (dir / "cut.dxf") + ")!",
                                        "unknown reference"}));
}

// Documents built in code, for what no readable drawing holds.
struct Built {
    // Entities refer to blocks by bare pointer, so a Built must outlive every entity made from its
    // blocks.
    SimpleDxf::Reader document;
    std::vector<std::unique_ptr<SimpleDxf::Block>> blocks;

    // The block stays owned by the list. Each is allocated on its own, so the returned pointer
    // remains valid while the list grows.
    SimpleDxf::Block* NewBlock() {
        blocks.push_back(std::make_unique<SimpleDxf::Block>());
        return blocks.back().get();
    }
    // One unit long, so it is not degenerate, and its start x tells in the log which line was
    // placed and with what offset.
    static std::unique_ptr<SimpleDxf::Entity> LineEntity(double x, const std::string& layer = "") {
        auto line = std::make_unique<SimpleDxf::Line>();
        line->start = {x, 0, 0};
        line->end = {x + 1, 0, 0};
        line->layer_name = layer;
        return line;
    }
    // The block may be null, which stands for an INSERT without a block.
    static std::unique_ptr<SimpleDxf::Entity> InsertEntity(const SimpleDxf::Block* block, double x) {
        auto insert = std::make_unique<SimpleDxf::Insert>();
        insert->block = block;
        insert->position = {x, 0, 0};
        return insert;
    }
};

// Blocks B0 to B<levels - 1>: each holds `fanout` INSERTs of the next, the last `fanout` LINEs;
// the model space one INSERT of B0.
std::string NestedBlocks(int levels, int fanout) {
    std::string blocks;
    for (int level = 0; level < levels; ++level) {
        std::string body;
        // The innermost lines run from (i, 0) to (i, 1), long enough to count as real lines. With
        // 9 levels of 10, the LINEs number 10^9 and the INSERTs inside the blocks 10 + 100 + ... +
        // 10^8 = 111111110.
        for (int i = 0; i < fanout; ++i)
            body += level + 1 < levels ? Insert("B" + std::to_string(level + 1), i, 0) : Line(i, 0, i, 1);
        blocks += Block("B" + std::to_string(level), body);
    }
    return blocks;
}

std::string Repeated(const std::string& entity, int times) {
    std::string out;
    // The largest case repeats an 8-byte entity a million times; reserving the 8 MB first avoids
    // growing the string step by step.
    out.reserve(entity.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += entity;
    return out;
}

struct ExpansionCase {
    const char* name;
    std::string entities;
    std::string blocks;
    std::string report; // after "The DXF File (<path>) "
};

TEST_F(DrawingPlacementTest, DrawingsExpandingBeyondTheBoundAreRefusedWhole) {
    // The counts in the drawings and texts below are worked out for this bound, so a change of it
    // stops the build here instead of giving puzzling failures.
    static_assert(kMaxDrawingEntities == 1000000);
    const std::string point = "0\nPOINT\n";
    // An INSERT counts as one plus everything its block expands to. Each drawing begins with a
    // plain LINE that would be placed if the walk started before the count was checked. The count
    // stops at the largest 64-bit value, since a wrapped one might fall below the bound. Without a
    // block to blame the report says "holds" instead of "expands to".
    const std::vector<ExpansionCase> cases = {
        // A LINE, then 10^9 LINEs and 111111111 INSERTs once expanded, from a few kilobytes.
        {"ten per level", Line(0, 0, 1, 1) + Insert("B0", 0, 0), NestedBlocks(9, 10),
         "expands to 1111111112 entities through block B0, more than 1000000: nothing of it is placed."},
        // Far beyond what 64 bits count.
        {"saturated", Line(0, 0, 1, 1) + Insert("B0", 0, 0), NestedBlocks(40, 10),
         "expands to 18446744073709551615 or more entities through block B0, more than 1000000: nothing of "
         "it "
         "is placed."},
        // One more than the bound: a LINE (1), an INSERT of L (1000), the INSERT of M with its 998
        // INSERTs of L (998001), 999 POINTs beside them. The largest block is named.
        {"one over", Line(0, 0, 1, 1) + Insert("L", 0, 0) + Insert("M", 0, 0) + Repeated(point, 999),
         Block("L", Repeated(point, 999)) + Block("M", Repeated(Insert("L", 0, 0), 998)),
         "expands to 1000001 entities through block M, more than 1000000: nothing of it is placed."},
        {"flat", Line(0, 0, 1, 1) + Repeated(point, 1000000), "",
         "holds 1000001 entities, more than 1000000: nothing of it is placed."},
    };
    for (const ExpansionCase& c : cases) {
        host.ClearReports();
        // Assigned in place, so g_log still points at the right object.
        log = ElementLog{};
        Place(c.entities, c.blocks);
        EXPECT_TRUE(log.made.empty()) << c.name;
        EXPECT_TRUE(log.bodyResults.empty()) << c.name;
        EXPECT_EQ(host.Reports(),
                  std::vector<std::string>{"The DXF File (" + (dir / "Alle data.dxf") + ") " + c.report})
            << c.name;
    }
    // The import goes on: the next drawing is placed.
    host.ClearReports();
    log = ElementLog{};
    Place(Line(0, 0, 1, 1));
    EXPECT_EQ(log.made.size(), 1u);
    EXPECT_TRUE(host.Reports().empty());
}

TEST_F(DrawingPlacementTest, DrawingExpandingToTheBoundIsPlaced) {
    // As the drawing one over the bound above, with one POINT less: 1000000 entities.
    const std::string point = "0\nPOINT\n";
    Place(Line(0, 0, 1, 1) + Insert("L", 0, 0) + Insert("M", 0, 0) + Repeated(point, 998),
          Block("L", Repeated(point, 999)) + Block("M", Repeated(Insert("L", 0, 0), 998)));
    // The sum is 1 + 1000 + 998001 + 998 = 1000000, and the bound itself is allowed. Only the LINE
    // makes an element; the rest are POINTs and INSERTs.
    EXPECT_EQ(log.made.size(), 1u);
    EXPECT_EQ(log.bodyResults, std::vector<GSErrCode>{0});
    EXPECT_TRUE(host.Reports().empty());
}

// Checks what the walk answers for single entities: -1 with one report on failure, otherwise a
// count. For the block two, the 2 fits the LINE and the POINT counting one each and the INSERT of
// the empty block none.
TEST_F(DrawingPlacementTest, ResultsOfEntitiesAndInserts) {
    Built b;
    SimpleDxf::Block* empty = b.NewBlock();
    SimpleDxf::Block* two = b.NewBlock();
    two->entities.push_back(Built::LineEntity(0));
    two->entities.push_back(std::make_unique<SimpleDxf::Point>());
    two->entities.push_back(Built::InsertEntity(empty, 0));
    SimpleDxf::Block* failing = b.NewBlock();
    failing->entities.push_back(Built::LineEntity(10));
    failing->entities.push_back(Built::InsertEntity(nullptr, 0));
    failing->entities.push_back(Built::LineEntity(20)); // never reached
    SimpleDxf::Block* outer = b.NewBlock();
    outer->entities.push_back(Built::InsertEntity(two, 100));
    outer->entities.push_back(Built::InsertEntity(failing, 200));
    outer->entities.push_back(Built::LineEntity(30)); // never reached either

    auto mesh = std::make_unique<SimpleDxf::Polyline>();
    mesh->mesh_m = 1;
    auto noVertices = std::make_unique<SimpleDxf::Polyline>();
    auto vertex = std::make_unique<SimpleDxf::Vertex>();
    auto strange = Built::LineEntity(0);
    // Still a Line object, but with a type number the walk does not know, which shows that the
    // kind is chosen by this field.
    strange->type = 99;
    // A line on the layer named DEFAULT is skipped without a report and counts 0.
    const auto onDefault = Built::LineEntity(0, "DEFAULT");
    const auto ofEmpty = Built::InsertEntity(empty, 0);
    const auto ofTwo = Built::InsertEntity(two, 0);
    const auto ofNone = Built::InsertEntity(nullptr, 0);
    const auto ofOuter = Built::InsertEntity(outer, 0);
    const DrawingOffset zero;
    struct Case {
        const SimpleDxf::Entity* entity;
        Int32 result;
        std::vector<std::string> reports;
    } cases[] = {
        {onDefault.get(), 0, {}},
        {vertex.get(), 0, {}},
        {noVertices.get(), 0, {}},
        {mesh.get(), -1, {"MVertices in 2D object."}},
        {strange.get(), -1, {"invalid 2D item"}},
        {ofEmpty.get(), 0, {}},
        {ofTwo.get(), 2, {}},
        {ofNone.get(), -1, {"No block in insert command"}},
        {ofOuter.get(), -1, {"No block in insert command"}},
    };
    // Reports are cleared for each case but the log is not, so the start points below cover all
    // cases together.
    for (const Case& c : cases) {
        host.ClearReports();
        EXPECT_EQ(PlaceDxfEntity(*c.entity, 9, zero), c.result);
        EXPECT_EQ(host.Reports(), c.reports);
    }
    // The outer INSERT placed its first block's line and the failing block's first line only.
    std::vector<double> starts;
    for (const Made& m : log.made)
        starts.push_back(m.points[0].x);
    // The 0 is the line of two, placed directly. Through outer it comes again at 100 + 0, then the
    // failing block's first line at 200 + 10. The INSERT without a block then ends the walk on
    // both levels, so the lines at 20 and 30 never appear.
    EXPECT_EQ(starts, (std::vector<double>{0, 100, 210}));
}

TEST_F(DrawingPlacementTest, LongChainOfNestedBlocksIsWalkedWithoutRecursion) {
    Built b;
    // One stack frame per level would be needed by a recursive walk. Expanded, the drawing has
    // 200000 + 1 INSERTs and 2 LINEs, well below the entity bound.
    constexpr int kDepth = 200000;
    SimpleDxf::Block* inner = b.NewBlock();
    inner->entities.push_back(Built::LineEntity(0, "DEFAULT"));
    inner->entities.push_back(Built::LineEntity(0));
    for (int i = 0; i < kDepth; ++i) {
        SimpleDxf::Block* next = b.NewBlock();
        next->entities.push_back(Built::InsertEntity(inner, 1.0));
        // Each new block wraps the previous one, so after the loop inner is the outermost block.
        inner = next;
    }
    b.document.entities.push_back(Built::InsertEntity(inner, 0.5));
    EXPECT_EQ(PlaceDxfEntities(b.document, 9), 0);
    ASSERT_EQ(log.made.size(), 1u);
    // Each of the 200000 levels adds 1 and the model space INSERT 0.5, so the line starts at
    // 200000.5; these sums are exact in a double.
    ExpectPoints(log.made[0], {{kDepth + 0.5, 0}, {kDepth + 1.5, 0}});
    // The same INSERT answers 1 here, the one line not on DEFAULT, while PlaceDxfEntities above
    // answers 0 for success and not a count.
    EXPECT_EQ(PlaceDxfEntity(*b.document.entities[0], 9, DrawingOffset{}), 1);
}

} // namespace
