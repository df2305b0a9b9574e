/*
 * Drives the attribute and pen calls of the host interface against simulated shell and attributes
 * modules that run inside the test process. Each test builds its own host, so the indices it
 * expects start from the same new project and do not depend on the other tests. Records are built
 * by one helper that zeroes them, passed to the call, and then checked for both the returned code
 * and the fields the call filled in. The text from host.Show() serves as a second view of what was
 * stored, and the last test makes calls fail on request.
 */
#include "InProcessHost.hpp"
#include "attributes/AttributesModule.hpp"
#include "shell/ShellModule.hpp"

#include "API/AttributeClient.hpp"
#include "API/Codes.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using TestSupport::InProcessHost;

namespace {

// The record has to be cleared before the kind and name are set. strncpy adds no terminator when
// the name fills the limit, so a zero after such a name can only come from the memset.
API::AttributeRecord Named(API::AttributeKind kind, const char* name) {
    API::AttributeRecord r;
    std::memset(&r, 0, sizeof r);
    r.header.kind = kind;
    std::strncpy(r.header.name, name, API::AttributeNameLimit);
    return r;
}

TEST(AttributeSlots, LayersByNameAndCreate) {
    InProcessHost host({HostSim::ShellModule(), HostSim::AttributesModule()});
    API::AttributeRecord found = Named(API::AttributeKind::Layer, "Buildings");
    ASSERT_EQ(HostApi::GetAttributeByName(&found), NoError);
    EXPECT_EQ(found.header.index, 3);

    // Names are exact: another case or a longer name is another layer.
    for (const char* other : {"buildings", "Buildings2", "", "DEFAULT"}) {
        // Failed look-ups must not create anything: the layer made below still gets index 10.
        API::AttributeRecord r = Named(API::AttributeKind::Layer, other);
        EXPECT_EQ(HostApi::GetAttributeByName(&r), API::APIERR_BADNAME) << other;
    }
    API::AttributeRecord made = Named(API::AttributeKind::Layer, "DEFAULT2");
    made.layer.locked = 1;
    ASSERT_EQ(HostApi::CreateAttribute(&made, nullptr), NoError);
    EXPECT_EQ(made.header.index, 10);
    // The record starts with index 0, so the 10 checked below shows that a refused creation still
    // reports the index of the existing layer.
    API::AttributeRecord again = Named(API::AttributeKind::Layer, "DEFAULT2");
    EXPECT_EQ(HostApi::CreateAttribute(&again, nullptr), API::APIERR_ATTREXIST);
    EXPECT_EQ(again.header.index, 10);
    API::AttributeRecord lookup = Named(API::AttributeKind::Layer, "DEFAULT2");
    ASSERT_EQ(HostApi::GetAttributeByName(&lookup), NoError);
    EXPECT_EQ(lookup.header.index, 10);
    // Named() leaves locked at 0, so the 1 must come from the stored layer.
    EXPECT_EQ(lookup.layer.locked, 1);

    // A name of 254 bytes is kept; the record's field holds no more.
    std::string longest(254, 'x');
    API::AttributeRecord longName = Named(API::AttributeKind::Layer, longest.c_str());
    EXPECT_EQ(HostApi::CreateAttribute(&longName, nullptr), NoError);
    // An empty name is an unknown name for a look-up, as above, but a bad parameter for a
    // creation.
    API::AttributeRecord empty = Named(API::AttributeKind::Layer, "");
    EXPECT_EQ(HostApi::CreateAttribute(&empty, nullptr), API::APIERR_BADPARS);
    // The name is valid here; it is the kind that CreateAttribute refuses.
    API::AttributeRecord pen = Named(API::AttributeKind::Pen, "Pen 1");
    EXPECT_EQ(HostApi::CreateAttribute(&pen, nullptr), API::APIERR_BADPARS);
    EXPECT_NE(host.Show().find("10:\"DEFAULT2\""), std::string::npos);
}

TEST(AttributeSlots, MaterialKeepsEveryField) {
    InProcessHost host({HostSim::ShellModule(), HostSim::AttributesModule()});
    IO::Location file(GS::UniString("/lib/TIBROVA Library/Tibrova_Ortofoto_Oslo.jpg"));
    API::AttributeRecord m = Named(API::AttributeKind::Material, "Tibrova_Ortophoto");
    m.material.ambientPercent = 70;
    m.material.diffusePercent = 70;
    m.material.surfaceColour = {1, 0.5, 0.25};
    m.material.cutFill = 2;
    m.material.cutFillPen = 5;
    m.material.texture.status = 0x1000;
    m.material.texture.xSize = 1.25;
    m.material.texture.ySize = 2.5;
    std::u16string name = u"Tibrova_Ortophoto";
    // The size is in bytes: 17 UTF-16 units make 34. The terminator is not copied and comes from
    // the zeroed record.
    std::memcpy(m.material.texture.name, name.data(), name.size() * 2);
    // The record only points to the location, so file must live until the creation has returned.
    m.material.texture.file = &file;
    API::AttributeDefs defs;
    std::memset(&defs, 0, sizeof defs);
    // The handle remains the test's to release, which it does through DisposeAttributeDefs before
    // it asks for memory problems.
    defs.handles[0] = BMAllocateHandle(16, ALLOCATE_CLEAR, 0);
    ASSERT_EQ(HostApi::CreateAttribute(&m, &defs), NoError);
    EXPECT_EQ(m.header.index, 17); // after the sixteen surfaces of a new project
    EXPECT_EQ(HostApi::DisposeAttributeDefs(&defs), NoError);
    EXPECT_TRUE(host.MemoryProblems().empty());

    API::AttributeRecord back = Named(API::AttributeKind::Material, "Tibrova_Ortophoto");
    ASSERT_EQ(HostApi::GetAttributeByName(&back), NoError);
    EXPECT_EQ(back.header.index, 17);
    EXPECT_EQ(back.material.ambientPercent, 70);
    EXPECT_EQ(back.material.surfaceColour.green, 0.5);
    EXPECT_EQ(back.material.cutFillPen, 5);
    EXPECT_EQ(back.material.texture.status, 0x1000);
    EXPECT_EQ(back.material.texture.ySize, 2.5);
    EXPECT_EQ(GS::UniString(back.material.texture.name).ToUtf8(), "Tibrova_Ortophoto");
    EXPECT_EQ(back.material.texture.file, nullptr); // the record points to no location of the host
    // A location that the caller hands over receives the texture's file.
    IO::Location given(GS::UniString("/elsewhere.jpg"));
    API::AttributeRecord withFile = Named(API::AttributeKind::Material, "Tibrova_Ortophoto");
    // Unlike the look-up above, this one passes a location with another path, so a changed path
    // proves that the call wrote into it and kept the pointer.
    withFile.material.texture.file = &given;
    ASSERT_EQ(HostApi::GetAttributeByName(&withFile), NoError);
    EXPECT_EQ(withFile.material.texture.file, &given);
    EXPECT_EQ(given.NativePath(), "/lib/TIBROVA Library/Tibrova_Ortofoto_Oslo.jpg");

    API::AttributeRecord second = Named(API::AttributeKind::Material, "Tibrova_Ortophoto");
    EXPECT_EQ(HostApi::CreateAttribute(&second, nullptr), API::APIERR_ATTREXIST);
    EXPECT_EQ(second.header.index, 17);
    const std::string shown = host.Show();
    EXPECT_NE(
        shown.find("material 17 \"Tibrova_Ortophoto\": percents [70,70,0,0,0,0,0] colour 1.000000 0.500000 "
                   "0.250000 cut fill 2 pen 5 texture \"Tibrova_Ortophoto\" status 0x1000 size 1.250000 x "
                   "2.500000 rotation 0.000000 file \"/lib/TIBROVA Library/Tibrova_Ortofoto_Oslo.jpg\""),
        std::string::npos)
        << shown;
}

TEST(AttributeSlots, PenColours) {
    InProcessHost host({HostSim::ShellModule(), HostSim::AttributesModule()});
    // Indices 0 and 256 are refused. The colour is preset to 9, a value no valid row expects, so
    // those two rows also check that a refused call leaves the record untouched.
    const struct {
        Int32 index;
        GSErrCode result;
        double red, green, blue;
    } cases[] = {{1, NoError, 0, 0, 0},
                 {2, NoError, 1, 0, 0},
                 {4, NoError, 0, 0, 1},
                 {0, API::APIERR_BADINDEX, 9, 9, 9},
                 {256, API::APIERR_BADINDEX, 9, 9, 9}};
    for (const auto& c : cases) {
        API::PenRecord pen{};
        pen.index = c.index;
        pen.colour = {9, 9, 9};
        EXPECT_EQ(HostApi::GetPen(&pen), c.result) << c.index;
        EXPECT_EQ(pen.colour.red, c.red) << c.index;
        EXPECT_EQ(pen.colour.green, c.green) << c.index;
        EXPECT_EQ(pen.colour.blue, c.blue) << c.index;
    }
}

// A fault without a number hits the first call of its slot, while @2 lets the first call through
// and fails the second. The layer "Terrain" and pen 1 both exist, so the errors can only come from
// the injected codes.
TEST(AttributeSlots, InjectedFailures) {
    InProcessHost host({HostSim::ShellModule(), HostSim::AttributesModule()});
    host.FailCall("AttrCreate=0x81060001");
    host.FailCall("AttrGetByName@2=0x81060067");
    host.FailCall("PenGet=0x81060066");
    API::AttributeRecord layer = Named(API::AttributeKind::Layer, "New");
    EXPECT_EQ(HostApi::CreateAttribute(&layer, nullptr), API::APIERR_GENERAL);
    API::AttributeRecord a = Named(API::AttributeKind::Layer, "Terrain");
    EXPECT_EQ(HostApi::GetAttributeByName(&a), NoError);
    EXPECT_EQ(HostApi::GetAttributeByName(&a), API::APIERR_BADNAME);
    API::PenRecord pen{};
    pen.index = 1;
    EXPECT_EQ(HostApi::GetPen(&pen), API::APIERR_BADINDEX);
}

} // namespace
