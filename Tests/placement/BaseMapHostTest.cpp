// The 2D base map in the simulated host: a fixture drawing placed into a project, the elements and
// layers the project keeps, `show`, the plan picture, and the host's 2D element calls themselves.
#include "placement/DrawingPlacement.hpp"

#include "API/ElementClient.hpp"
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "attributes/AttributesModule.hpp"
#include "elements/ElementModule.hpp"
#include "elements/PlanPicture.hpp"
#include "shell/ShellModule.hpp"

#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(TIBROVA_SOURCE_DIR) + "/Tests/data/basemap/Alle data.dxf";
// Handed to the placement as its fallback layer. The first and last elements of the fixture end up
// on it, and they are the two that remain when no other layer can be made.
constexpr UInt16 kDrawingLayer = 9; // "2D Drawing" of a new project

std::vector<HostSim::ModuleDef> Modules() {
    return {HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::ElementModule()};
}

// The elements as the project file holds them (the points of polylines as arrays).
nlohmann::json Elements(TestSupport::InProcessHost& host) {
    // Each call unpacks the document again and returns a copy, so a result kept from before a
    // placement does not show the new elements. The at() throws if the project has no "elements"
    // yet.
    return HostSim::Unpacked(host.Host().TheProject().Doc().at("elements"));
}

std::string LayerName(TestSupport::InProcessHost& host, Int32 index) {
    for (const auto& e : HostSim::AttributeTables(host.Host().TheProject()).Entries("layers"))
        if (e.value("index", 0) == index)
            return e.value("name", std::string());
    return "<none>";
}

// Flattens one level of nesting: begin [110, 220] and end [111, 220] become 110, 220, 111, 220. A
// single anchor or centre is a plain pair of numbers and passes through unchanged, so one
// comparison serves all kinds.
std::vector<double> Numbers(const nlohmann::json& j) {
    std::vector<double> out;
    for (const auto& v : j)
        if (v.is_array())
            for (const auto& w : v)
                out.push_back(w.get<double>());
        else
            out.push_back(v.get<double>());
    return out;
}

// What each element of the fixture must be, in the order of the drawing.
struct Expected {
    const char* kind;
    // Compared by name, since the index of a new layer depends on how many were made before it.
    const char* layer;
    std::vector<double> coordinates; // begin and end, the points, or the centre
};

TEST(BaseMapInHost, FixtureGivesTheElementsAndLayersOfItsCases) {
    TestSupport::InProcessHost host(Modules());
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(kFixture)), kDrawingLayer);
    EXPECT_TRUE(host.Reports().empty());
    const Expected expected[] = {
        {"line", "2D Drawing", {110, 220, 111, 220}}, // nested INSERTs: (0, 0)-(1, 0) + (10, 20) + (100, 200)
        {"line", "Veg", {5, 5, 5.00002, 5}},
        {"line", "Default", {1, 2, 3, 4}},
        {"line", "DEFAULT2", {4, 3, 2, 1}},
        {"polyline", "Hoydekurver", {0, 0, 40, 0, 40, 30, 0, 30, 0, 0}},
        {"line", "Hoydekurver", {60, 0, 70, 10}}, // a closed POLYLINE of two vertices
        {"circle", "Veg", {20, 15}},
        {"arc", "Veg", {50, 50}},
        {"text", "Tekst", {12.5, 17.25}},
        {"line", "2D Drawing", {0, 40, 40, 40}},
    };
    const auto& elements = Elements(host);
    // Stops the test on a wrong count, because the loop and the checks after it index up to
    // element 9.
    ASSERT_EQ(elements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = elements[i];
        const Expected& x = expected[i];
        EXPECT_EQ(e.at("kind"), x.kind) << i;
        EXPECT_EQ(LayerName(host, e.at("layer").get<Int32>()), x.layer) << i;
        EXPECT_EQ(e.at("command"), "Placing TIBROVA elements") << i;
        const std::string kind = x.kind;
        // The kind picks the members that hold the position; circles and arcs share the last
        // branch, as both are stored by their centre.
        const std::vector<double> got = kind == "line"       ? Numbers({e.at("begin"), e.at("end")})
                                        : kind == "polyline" ? Numbers(e.at("points"))
                                        : kind == "text"     ? Numbers(e.at("anchor"))
                                                             : Numbers(e.at("centre"));
        EXPECT_EQ(got, x.coordinates) << i;
    }
    // One part of five points: the list starts with a 0, and each further entry is the number of
    // the last point of a part. The four corners count as five because the first one is repeated
    // at the end.
    EXPECT_EQ(elements[4].at("partEnds"), nlohmann::json::array({0, 5}));
    EXPECT_EQ(elements[6].at("radius"), 5.0);
    // DXF gives arc angles in degrees while the project holds radians, so the converted values are
    // compared with room for rounding in the last digits.
    EXPECT_DOUBLE_EQ(elements[7].at("beginAngle").get<double>(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(elements[7].at("endAngle").get<double>(), std::numbers::pi);
    EXPECT_EQ(elements[8].at("text"), "Storgata 1");
    // The point made its layer although it places nothing; "DEFAULT" is never made.
    EXPECT_NE(HostSim::AttributeTables(host.Host().TheProject()).IndexOf("layers", "Punkter"), 0);
    // IndexOf gives 0 for a name it does not find. The layer "Default" does exist by now, so this
    // also shows that the two spellings are kept apart.
    EXPECT_EQ(HostSim::AttributeTables(host.Host().TheProject()).IndexOf("layers", "DEFAULT"), 0);
    EXPECT_TRUE(host.MemoryProblems().empty());
}

TEST(BaseMapInHost, SecondPlacementFindsItsLayersByName) {
    TestSupport::InProcessHost host(Modules());
    const IO::Location fixture(GS::UniString::FromUtf8(kFixture));
    PlaceDxfDrawing(fixture, kDrawingLayer);
    // Counted after the first placement, so that the layers of a new project and those the drawing
    // added are both in the number the second placement must not change.
    const std::size_t layers = HostSim::AttributeTables(host.Host().TheProject()).Entries("layers").size();
    PlaceDxfDrawing(fixture, kDrawingLayer);
    EXPECT_EQ(HostSim::AttributeTables(host.Host().TheProject()).Entries("layers").size(), layers);
    // Ten elements from each placement, in the same order, so element i + 10 is the second copy of
    // element i.
    ASSERT_EQ(Elements(host).size(), 20u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(Elements(host)[i].at("layer"), Elements(host)[i + 10].at("layer")) << i;
    // The host answers a create of an existing layer with its index too; only its log tells that a
    // layer was found by name rather than made again. Each layer is made once, by the first entity
    // that names it.
    int created = 0;
    for (const std::string& line : host.Log("attributes")) {
        EXPECT_EQ(line.find("\" exists"), std::string::npos) << line;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test; entries for other kinds of attributes are thereby left out.
        created += line.rfind("layers ", 0) == 0 && line.find("\" created") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(created, 6); // Veg, Default, DEFAULT2, Hoydekurver, Tekst, Punkter
}

TEST(BaseMapInHost, ALayerThatCannotBeMadeIsReportedOnceWithWhatItCost) {
    TestSupport::InProcessHost host(Modules());
    // The failure applies to every creation and not just the first, so each layer that the drawing
    // names and the project lacks is missing.
    host.FailCall("AttrCreate=0x81060001");
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(kFixture)), kDrawingLayer);
    const std::string text = "Error while placing TIBROVA geometries: the layer \"";
    const std::string why = "\" cannot be created (APIERR_GENERAL); elements not placed: ";
    // The point's layer costs no element and is not reported; the entities without a layer are placed.
    EXPECT_EQ(host.Reports(),
              (std::vector<std::string>{text + "Veg" + why + "3", text + "Default" + why + "1",
                                        text + "DEFAULT2" + why + "1", text + "Hoydekurver" + why + "2",
                                        text + "Tekst" + why + "1"}));
    ASSERT_EQ(Elements(host).size(), 2u);
    for (const auto& e : Elements(host))
        EXPECT_EQ(e.at("layer"), kDrawingLayer);
    EXPECT_TRUE(host.MemoryProblems().empty());
}

TEST(BaseMapInHost, HostRefusalIsReportedAndTheNextElementIsPlaced) {
    // Only the second element creation is refused. The report prints the code as a signed 32-bit
    // number: 0x81060069 is 2164654185, and less 4294967296 that is -2130313111.
    TestSupport::InProcessHost host(Modules(), {"elements.reject=2:0x81060069"});
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(kFixture)), kDrawingLayer);
    EXPECT_EQ(host.Reports(),
              std::vector<std::string>{"Error while placing TIBROVA geometries: -2130313111"});
    ASSERT_EQ(Elements(host).size(), 9u);
    // The refused element was the line on Veg, so the line from (1, 2) to (3, 4) has moved up to
    // index 1. Numbers gives {1, 2} whether the braces make an array around the pair or just copy
    // the pair.
    EXPECT_EQ(Numbers({Elements(host)[1].at("begin")}), (std::vector<double>{1, 2}));
}

TEST(BaseMapInHost, ShowPrintsTheElementsWithCountsByKindAndLayerAndThePlanPictureDrawsThem) {
    TestSupport::TempDir home;
    const std::string project = home / "project.json";
    {
        // The host lives only in this block: the project is written out from its document, and
        // what follows works from the file alone.
        TestSupport::InProcessHost host(Modules());
        PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(kFixture)), kDrawingLayer);
        TestSupport::WriteFile(project, HostSim::Unpacked(host.Host().TheProject().Doc()).dump());
    }
    const auto shown =
        TestSupport::RunHostsim(home, {"--project", project, "--set", "plan.picture=" + home.Path().string(),
                                       TestSupport::AddOn(), "show"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Elements are numbered from 1 here, so "polyline 5" is index 4 of the fixture. New layers
    // take the indices after 9 in the order the drawing names them: Veg gets 10, Default and
    // DEFAULT2 follow, then come Hoydekurver with 13 and Tekst with 14. Each line is searched for
    // separately, so their order in the output is not tested.
    for (const char* line : {
             "line 1 layer 9 pen 1 in \"Placing TIBROVA elements\": (110.000000, 220.000000) to (111.000000, "
             "220.000000)\n",
             "polyline 5 layer 13 pen 1 in \"Placing TIBROVA elements\": closed, 5 points (0.000000, "
             "0.000000) "
             "(40.000000, 0.000000) (40.000000, 30.000000) (0.000000, 30.000000) (0.000000, 0.000000)\n",
             "arc 8 layer 10 pen 1 in \"Placing TIBROVA elements\": centre (50.000000, 50.000000) radius "
             "10.000000 "
             "angles 1.570796 to 3.141593\n",
             "text 9 layer 14 pen 1 in \"Placing TIBROVA elements\": at (12.500000, 17.250000) \"Storgata "
             "1\"\n",
             "2D elements 10: lines 6 polylines 1 circles 1 arcs 1 texts 1\n",
             "  layer 9 \"2D Drawing\": lines 2\n",
             "  layer 10 \"Veg\": lines 1 circles 1 arcs 1\n",
             "  layer 13 \"Hoydekurver\": lines 1 polylines 1\n",
         })
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\nin:\n" << shown.out;
    const std::string svg = TestSupport::ReadFile(home / "plan.svg");
    EXPECT_NE(svg.find(">Storgata 1</text>"), std::string::npos);
    std::size_t polylines = 0;
    // The search resumes one character past the last hit; starting at the hit itself would find
    // the same tag forever.
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1))
        ++polylines;
    EXPECT_EQ(polylines, 8u); // six lines, the polyline and the arc
    EXPECT_NE(svg.find("<circle"), std::string::npos);
}

TEST(BaseMapInHost, LayerNamesAreCutTo254Characters) {
    TestSupport::InProcessHost host(Modules());
    TestSupport::TempDir dir;
    // Longer than the limit by 46 characters. The second name in the file has 255, the same 254
    // letters and then an X, so the two names differ only in the part that is cut off.
    const std::string name(300, 'L');
    // DXF text is pairs of lines, a group code and then its value: 8 is the layer, 10 and 20 the
    // start, 11 and 21 the end. A line too many or too few shifts every pair after it.
    TestSupport::WriteFile(dir / "long.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + name +
                                                 "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nLINE\n8\n" +
                                                 name.substr(0, 254) +
                                                 "X\n10\n0\n20\n0\n11\n2\n21\n2\n0\nENDSEC\n0\nEOF\n");
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(dir / "long.dxf")), kDrawingLayer);
    EXPECT_TRUE(host.Reports().empty());
    ASSERT_EQ(Elements(host).size(), 2u);
    // Both names begin with the same 254 characters, so both lines are on the one layer of that name.
    EXPECT_EQ(LayerName(host, Elements(host)[0].at("layer").get<Int32>()), name.substr(0, 254));
    EXPECT_EQ(Elements(host)[0].at("layer"), Elements(host)[1].at("layer"));
}

TEST(BaseMapInHost, EntitiesThatPlaceNothingStillMakeTheirLayers) {
    // A degenerate line, a polyline refused for its mesh vertices and a point: no element, but each
    // layer is looked up and so made; a line on "DEFAULT" makes no layer.
    TestSupport::InProcessHost host(Modules());
    TestSupport::TempDir dir;
    // The line on "Kort" is about 9e-6 long and places nothing, whereas the fixture's line from 5
    // to 5.00002, 2e-5 long, is placed. The two cases hold the limit for a degenerate line between
    // those lengths.
    TestSupport::WriteFile(dir / "nothing.dxf",
                           "0\nSECTION\n2\nENTITIES\n"
                           "0\nLINE\n8\nKort\n10\n5\n20\n5\n11\n5.000001\n21\n5.000009\n"
                           "0\nPOLYLINE\n8\nNett\n70\n16\n71\n1\n72\n1\n0\nVERTEX\n10\n0\n20\n0\n"
                           "0\nVERTEX\n10\n1\n20\n0\n0\nSEQEND\n"
                           "0\nPOINT\n8\nPunkt\n10\n1\n20\n1\n"
                           "0\nLINE\n8\nDEFAULT\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(dir / "nothing.dxf")), kDrawingLayer);
    // The refused polyline is the sole report: the degenerate line and the point are passed over
    // silently.
    EXPECT_EQ(host.Reports(), std::vector<std::string>{"MVertices in 2D object."});
    const auto& doc = host.Host().TheProject().Doc();
    // The document may lack the "elements" member when nothing was placed, so it is asked for
    // first; the helper Elements would throw here.
    EXPECT_TRUE(!doc.contains("elements") || doc.at("elements").empty());
    HostSim::AttributeTables tables(host.Host().TheProject());
    for (const char* name : {"Kort", "Nett", "Punkt"})
        EXPECT_NE(tables.IndexOf("layers", name), 0) << name;
    EXPECT_EQ(tables.IndexOf("layers", "DEFAULT"), 0);
    EXPECT_TRUE(host.MemoryProblems().empty());
}

// The host's own answers to 2D element calls.
struct Draft {
    // The record and its memo go to the host together: the record holds the fixed-size fields, the
    // memo the handles to points, part ends and text.
    API::ElementRecord element;
    API::ElementMemo memo;
    // The order matters: the records are zeroed first, the type is set before the call because it
    // selects the defaults, and the layer is written afterwards so that the defaults cannot
    // replace it.
    explicit Draft(API::ElementType type, Int32 layer = 1) {
        std::memset(&element, 0, sizeof element);
        std::memset(&memo, 0, sizeof memo);
        element.header.type = type;
        EXPECT_EQ(HostApi::ElementGetDefaults(&element, &memo), NoError);
        element.header.layer = layer;
    }
    // The draft owns the handles in its memo and gives them back here. Pass it by reference, as
    // the fill functions do, since a copy would hold the same handles and dispose of them again.
    ~Draft() { HostApi::DisposeElementMemo(&memo); }
    // The command itself reports NoError whatever happens inside; the answer of ElementCreate is
    // carried out through the captured err, so a test sees the code of the create call.
    GSErrCode Create() {
        GSErrCode err = NoError;
        HostApi::CallUndoableCommand(GS::UniString("test"), [&] {
            err = HostApi::ElementCreate(&element, &memo);
            return NoError;
        });
        return err;
    }
    // Points are counted from 1 in the memo: slot 0 stays zero and the copy starts one coordinate
    // in. The ends carry a leading 0 as well, so {0, 2} describes one part of two points and
    // partCount becomes 1. Use it once on a fresh draft, as it replaces the handles without
    // freeing earlier ones.
    void Points(std::vector<API_Coord> points, std::vector<Int32> ends) {
        memo.coords =
            BMAllocateHandle(static_cast<GSSize>((points.size() + 1) * sizeof(API_Coord)), ALLOCATE_CLEAR, 0);
        std::memcpy(*memo.coords + sizeof(API_Coord), points.data(), points.size() * sizeof(API_Coord));
        memo.contourEnds =
            BMAllocateHandle(static_cast<GSSize>(ends.size() * sizeof(Int32)), ALLOCATE_CLEAR, 0);
        std::memcpy(*memo.contourEnds, ends.data(), ends.size() * sizeof(Int32));
        memo.arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
        element.polyline.pointCount = static_cast<Int32>(points.size());
        element.polyline.partCount = static_cast<Int32>(ends.size()) - 1;
    }
    // Copies exactly the bytes given and adds no terminating zero, so a case can leave the zero
    // out on purpose.
    void Content(const std::string& bytes) {
        memo.textContent = BMAllocateHandle(static_cast<GSSize>(bytes.size()), 0, 0);
        std::memcpy(*memo.textContent, bytes.data(), bytes.size());
        element.text.plainContent = 1;
        element.text.contentCharCode = 1;
    }
};

TEST(Host2dElements, DefaultsByKind) {
    TestSupport::InProcessHost host(Modules());
    Draft line(API::ElementType::Line);
    EXPECT_EQ(line.element.line.pen, 1);
    EXPECT_EQ(line.element.line.lineType, 1);
    Draft text(API::ElementType::Text);
    EXPECT_EQ(text.element.text.pen, 1);
    EXPECT_EQ(text.element.text.height, 2.5);
    // The defaults bring no text of their own, so Content can set the handle without having to
    // free one.
    EXPECT_EQ(text.memo.textContent, nullptr);
}

TEST(Host2dElements, RefusalsOfRecordsThatMakeNoElement) {
    TestSupport::InProcessHost host(Modules());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        GSErrCode expected;
        // A plain function pointer takes only lambdas without captures, so each case writes its
        // values out in its own body.
        void (*fill)(Draft&);
        API::ElementType type;
    } cases[] = {
        {"line", NoError,
         [](Draft& d) {
             d.element.line.end = {1, 1};
         },
         API::ElementType::Line},
        {"line with a NaN end", API::APIERR_BADPARS,
         [](Draft& d) {
             d.element.line.end = {std::numeric_limits<double>::quiet_NaN(), 1};
         },
         API::ElementType::Line},
        {"line on a missing layer", API::APIERR_BADINDEX, [](Draft& d) { d.element.header.layer = 999; },
         API::ElementType::Line},
        {"polyline of two points", NoError,
         [](Draft& d) {
             d.Points({{0, 0}, {1, 1}}, {0, 2});
         },
         API::ElementType::Polyline},
        {"polyline of one point", API::APIERR_BADPARS,
         [](Draft& d) {
             d.Points({{0, 0}}, {0, 1});
         },
         API::ElementType::Polyline},
        {"polyline with wrong part ends", API::APIERR_BADPARS,
         [](Draft& d) {
             // The part ends at point 2 while the record counts 3 points, which leaves the last
             // one in no part.
             d.Points({{0, 0}, {1, 1}, {2, 0}}, {0, 2});
         },
         API::ElementType::Polyline},
        {"polyline longer than its list", API::APIERR_BADPARS,
         [](Draft& d) {
             d.Points({{0, 0}, {1, 1}}, {0, 3});
             // Count and part end agree on 3 here, but the handle has room for only two points
             // after the unused slot, so the refusal has to come from comparing with the handle's
             // size.
             d.element.polyline.pointCount = 3;
         },
         API::ElementType::Polyline},
        {"circle", NoError, [](Draft& d) { d.element.circle.radius = 2; }, API::ElementType::Circle},
        {"circle of radius 0", API::APIERR_BADPARS, [](Draft&) {}, API::ElementType::Circle},
        {"arc with an infinite angle", API::APIERR_BADPARS,
         [](Draft& d) {
             // A valid radius, so that the infinite angle is the one reason left to refuse the
             // arc.
             d.element.arc.radius = 1;
             d.element.arc.endAngle = std::numeric_limits<double>::infinity();
         },
         API::ElementType::Arc},
        {"text", NoError, [](Draft& d) { d.Content(std::string("Veg\0", 4)); }, API::ElementType::Text},
        {"text without its zero", API::APIERR_BADPARS, [](Draft& d) { d.Content("Veg"); },
         API::ElementType::Text},
        {"text without content", API::APIERR_BADPARS, [](Draft& d) { d.element.text.plainContent = 1; },
         API::ElementType::Text},
    };
    (void)nan;
    for (const Case& c : cases) {
        // A new draft for each case, so nothing that one case fills in reaches the next, and its
        // handles are released at the end of the pass.
        Draft d(c.type);
        c.fill(d);
        EXPECT_EQ(d.Create(), c.expected) << c.name;
    }
    Draft outside(API::ElementType::Line);
    outside.element.line.end = {1, 1};
    // The same line is accepted inside an undoable command, as the first case shows, so the
    // refusal here is due to the missing command alone.
    EXPECT_EQ(HostApi::ElementCreate(&outside.element, &outside.memo), API::APIERR_NEEDSUNDOSCOPE);
    // One element for each case that expects NoError: line, polyline, circle and text. The refused
    // calls have left nothing behind in the project.
    EXPECT_EQ(Elements(host).size(), 4u);
}

} // namespace
