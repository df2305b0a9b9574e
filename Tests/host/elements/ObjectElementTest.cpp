// Objects in the host: the defaults of each kind, an object of a found part with its parameters in
// the memo, what `show` and the plan picture make of it, and the refusals.
#include "InProcessHost.hpp"
#include "TempHome.hpp"
#include "elements/ElementModule.hpp"
#include "elements/PlanPicture.hpp"
#include "library/LibraryModule.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using TestSupport::InProcessHost;

namespace {

// The shipped geocoordinate part, found by name once its library is listed.
Int32 GeocoordinateIndex(InProcessHost& host) {
    // Copies the built library into the host's own home before adding it, so the test works on a
    // copy that belongs to this host alone. The checks are EXPECTs because the function returns a
    // value; when one fails, the caller still gets whatever index the record holds.
    const fs::path lib = host.Home().Path() / "TibrovaLib";
    fs::copy(fs::path(TIBROVA_BIN_DIR) / "TibrovaLib", lib, fs::copy_options::recursive);
    EXPECT_EQ(HostApi::AddLibrary(IO::Location(GS::UniString::FromUtf8(lib.string()))), NoError);
    API::LibPartRecord part;
    std::memset(&part, 0, sizeof part);
    const std::u16string name = u"Tibrova_Geocoordinate";
    // Only the 21 characters are copied, without a terminator. The zeroed record supplies the
    // terminating zero, so the memset above has to come first.
    std::memcpy(part.name, name.data(), name.size() * sizeof(char16_t));
    EXPECT_EQ(HostApi::SearchLibPart(&part), NoError);
    EXPECT_GT(part.index, 0);
    return part.index;
}

TEST(ObjectElement, DefaultsByKind) {
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()});
    API::ElementRecord e;
    API::ElementMemo memo;
    // The record is filled with a non-zero pattern so that the zeros checked below must have been
    // written by the defaults call and cannot be left over. The type is set after the fill because
    // the call reads it as input.
    std::memset(&e, 0xAB, sizeof e);
    std::memset(&memo, 0, sizeof memo);
    e.header.type = API::ElementType::Object;
    ASSERT_EQ(HostApi::ElementGetDefaults(&e, &memo), NoError);
    EXPECT_EQ(e.header.type, API::ElementType::Object);
    EXPECT_EQ(e.header.layer, 1);
    EXPECT_EQ(e.object.libIndex, 0);
    EXPECT_EQ(e.object.level, 0.0);
    EXPECT_EQ(e.object.useOwnPens, 0);
    EXPECT_EQ(memo.params, nullptr);
    // A type the host has no defaults for is answered with a code; the record and memo are reused
    // from the call above.
    e.header.type = static_cast<API::ElementType>(77);
    EXPECT_EQ(HostApi::ElementGetDefaults(&e, &memo), API::APIERR_BADELEMENTTYPE);
}

TEST(ObjectElement, PlacedPartWithItsParameters) {
    // Declared before the host, so the folder outlives it and is still there for whatever the host
    // writes until it is destroyed.
    const TestSupport::TempDir dir;
    const fs::path& pictures = dir.Path();
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()},
                       {"plan.picture=" + pictures.string()});
    const Int32 index = GeocoordinateIndex(host);
    API::ElementRecord e;
    API::ElementMemo memo;
    std::memset(&e, 0, sizeof e);
    std::memset(&memo, 0, sizeof memo);
    e.header.type = API::ElementType::Object;
    ASSERT_EQ(HostApi::ElementGetDefaults(&e, &memo), NoError);
    double a = 0, b = 0;
    Int32 count = 0;
    // The parameter handle goes directly into the memo, which owns it from here on; the one
    // DisposeElementMemo call below releases it.
    ASSERT_EQ(HostApi::GetLibPartParams(index, &a, &b, &count, &memo.params), NoError);
    ASSERT_EQ(count, 4);
    auto* params = reinterpret_cast<API::ParamRecord*>(*memo.params);
    EXPECT_STREQ(params[0].name, "bGeodeticData");
    // Only this value is changed. The other three parameters keep what the part gave them, which
    // is what the list in the shown text checks.
    params[0].value.number = 1.0;
    e.header.layer = 4;
    e.object.libIndex = index;
    e.object.x = 12.5;
    e.object.level = 10;

    // Outside an undoable command nothing is made.
    EXPECT_EQ(HostApi::ElementCreate(&e, &memo), API::APIERR_NEEDSUNDOSCOPE);
    // The same record and memo go in again, so this also checks that the refused create above left
    // both usable.
    ASSERT_EQ(
        host.Undoable([&] { return HostApi::ElementCreate(&e, &memo); }, "Placing TIBROVA Geocoordinate"),
        NoError);
    // A successful create does not take the memo over; the caller still releases it. The memory
    // check follows the release, since the parameter handle is still allocated before it.
    EXPECT_EQ(HostApi::DisposeElementMemo(&memo), NoError);
    EXPECT_TRUE(host.MemoryProblems().empty());

    const std::string shown = host.Show();
    // Neither y, the angle nor the own pens and materials are set in this test, so their zeros
    // come from the cleared record and the defaults. The x of 12.5 shows with six decimals as
    // 12.500000.
    EXPECT_NE(
        shown.find("object 1 in \"Placing TIBROVA Geocoordinate\": part \"Tibrova_Geocoordinate\" (index " +
                   std::to_string(index) +
                   ") layer 4 at (12.500000, 0.000000) level 10.000000 angle "
                   "0.000000 own pens 0 own materials 0"),
        std::string::npos)
        << shown;
    EXPECT_NE(shown.find("parameters 4: bGeodeticData=1 symbolSize=1 textSize=2.5 textPen=1"),
              std::string::npos)
        << shown;
    std::ifstream svg(pictures / "plan.svg");
    std::stringstream text;
    text << svg.rdbuf();
    // The closing bracket before the name and the end tag after it make this match a whole label,
    // not a name that merely occurs somewhere in the picture.
    EXPECT_NE(text.str().find(">Tibrova_Geocoordinate</text>"), std::string::npos);
}

// The library module is installed but no library is added. The loop tries 0, which is what the
// defaults give, a negative index and one far too large; all three must get the same code.
TEST(ObjectElement, RefusedWithoutAPart) {
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()});
    for (Int32 index : {0, -1, 999}) {
        API::ElementRecord e;
        API::ElementMemo memo;
        std::memset(&e, 0, sizeof e);
        std::memset(&memo, 0, sizeof memo);
        e.header.type = API::ElementType::Object;
        e.object.libIndex = index;
        // The memo holds no handles here, so there is nothing to release after the refusal.
        EXPECT_EQ(host.Undoable([&] { return HostApi::ElementCreate(&e, &memo); }), API::APIERR_BADINDEX)
            << index;
    }
    // Looks at the project after all three tries: a create that returned the code but still stored
    // an object would show up here.
    EXPECT_EQ(host.Show().find("object "), std::string::npos);
}

// The record claims 3 rows of 2 columns, which needs 6 numbers or 48 bytes, while its handle holds
// 5 numbers or 40 bytes. The create has to compare the two before it reads the array, or it would
// run past the end of the block.
TEST(ObjectElement, AnArrayParameterShorterThanItsDimensionsIsRefused) {
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()});
    const Int32 index = GeocoordinateIndex(host);
    API::ElementRecord e;
    API::ElementMemo memo;
    std::memset(&e, 0, sizeof e);
    std::memset(&memo, 0, sizeof memo);
    e.header.type = API::ElementType::Object;
    e.object.libIndex = index;
    // The memo is built by hand instead of with GetLibPartParams, so the array record is the only
    // parameter and the refusal can be put down to it.
    memo.params = BMAllocateHandle(sizeof(API::ParamRecord), ALLOCATE_CLEAR, 0);
    auto* p = reinterpret_cast<API::ParamRecord*>(*memo.params);
    std::strcpy(p->name, "values");
    p->typeCode = API::ParamLength;
    p->kind = API::ParamKindArray;
    p->rows = 3;
    p->columns = 2;
    p->value.array = BMAllocateHandle(5 * sizeof(double), ALLOCATE_CLEAR, 0);
    EXPECT_EQ(host.Undoable([&] { return HostApi::ElementCreate(&e, &memo); }), API::APIERR_BADPARS);
    // The memo release frees the array handle of the record too.
    HostApi::DisposeElementMemo(&memo);
    // Two handles were allocated, the parameter list and the array inside its record. A release
    // that freed just the outer one would leave the inner one to be reported here.
    EXPECT_TRUE(host.MemoryProblems().empty());
}

// Objects as a project file holds them: the parts of one import share their box, a mesh made
// after them covers the same ground, and an older host wrote NaN as null.
nlohmann::json PlacedImport() {
    return nlohmann::json::parse(R"([
        {"serial": 1, "type": 1, "layer": 3, "part": "Oslo_Bygning", "footprint": [0, 0, 100, 50],
         "object": {"x": 0, "y": 0, "level": 0, "angle": 0, "params": [{"name": "ZZYZX", "value": 30}]}},
        {"serial": 2, "type": 1, "layer": 4, "part": "Oslo_Veg", "footprint": [0, 0, 100, 50],
         "object": {"x": 0, "y": 0, "level": 0.1, "angle": 0, "params": []}},
        {"serial": 3, "type": 1, "layer": 4, "part": "Oslo_Vann", "footprint": [0, null, 100, 50],
         "object": {"x": null, "y": 0, "level": null, "angle": 0, "params": [{"name": "A", "value": null}]}},
        {"serial": 4, "type": 10, "mesh": {"coordCount": 5, "levelVertexCount": 0, "levelLineCount": 0,
         "outline": [[0, 0, 1], [100, 0, 1], [100, 50, 1], [0, 50, 1], [0, 0, 1]],
         "levelVertices": [], "levelLineEnds": []}}])");
}

TEST(ObjectElement, ThePlanShowsObjectsAboveTheTerrainAndTheirLabelsApart) {
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()});
    // The elements are put straight into the project, past ElementCreate and its checks. That is
    // how objects whose parts are in no library, and values that are null, get in.
    host.Host().TheProject().Area("elements") = PlacedImport();
    const fs::path pictures = host.Home().Path() / "plan";
    fs::create_directories(pictures);
    HostSim::PlanPicture plan;
    HostSim::DrawProject(host.Host(), plan);
    std::string error;
    ASSERT_TRUE(plan.Write((pictures / "plan.svg").string(), &error)) << error;
    std::ifstream in(pictures / "plan.svg");
    std::stringstream svg;
    svg << in.rdbuf();
    const std::string text = svg.str();
    // The terrain is found by its fill colour, the objects by their label text. The mesh is the
    // last of the four elements, so drawing in list order would put its fill after the labels and
    // fail the comparison below.
    const auto terrain = text.find("fill=\"#eef5e8\"");
    const auto house = text.find(">Oslo_Bygning</text>");
    const auto road = text.find(">Oslo_Veg</text>");
    ASSERT_NE(terrain, std::string::npos) << text;
    ASSERT_NE(house, std::string::npos) << text;
    ASSERT_NE(road, std::string::npos) << text;
    EXPECT_LT(terrain, house) << text;                                    // drawn later is drawn on top
    EXPECT_EQ(text.find(">Oslo_Vann</text>"), std::string::npos) << text; // no finite place
    // The two labels of the shared box stand one under the other.
    const auto yOf = [&](std::size_t label) {
        // Searches backwards from the label's text to the nearest y attribute before it and skips
        // the three characters of y=". For y="25" the conversion reads 25 and stops at the quote.
        const auto at = text.rfind("y=\"", label);
        return std::stod(text.substr(at + 3));
    };
    // Both objects have the footprint 0, 0, 100, 50, so labels placed by the box alone would get
    // the same y and cover each other.
    EXPECT_NE(yOf(house), yOf(road)) << text;
}

TEST(ObjectElement, ProjectFileWithNullsStillShows) {
    InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule(), HostSim::LibraryModule()});
    host.Host().TheProject().Area("elements") = PlacedImport();
    const std::string shown = host.Show();
    // A null x and a null level are read back as NaN, while the y of 0 beside them stays a number.
    // The index is 0 because the project names the part but no library here holds it.
    EXPECT_NE(shown.find("part \"Oslo_Vann\" (index 0) layer 4 at (nan, 0.000000) level nan"),
              std::string::npos)
        << shown;
    // A null parameter value follows the same rule, and the parameter still counts in the list.
    EXPECT_NE(shown.find("parameters 1: A=nan"), std::string::npos) << shown;
    EXPECT_NE(shown.find("parameters 1: ZZYZX=30"), std::string::npos) << shown;
}

} // namespace
