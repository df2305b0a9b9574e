// The host's geographic location: 'GGEO' and 'SGEO' through the add-on's calls, the project file,
// the switches and `show`.
#include "geo/GeoModule.hpp"
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "shell/ShellModule.hpp"

#include "API/GeoClient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

API::GeoLocationRecord Filled() {
    API::GeoLocationRecord r;
    r.longitude = 10.7461;
    r.latitude = 59.9127;
    r.offsetEast = -597000.5;
    r.offsetNorth = -6643000.25;
    r.gridName = GS::UniString::FromUtf8("EUREF89 UTM sone 32");
    r.gridDescription = GS::UniString::FromUtf8("beskrivelse \xC3\xB8");
    r.geodeticDatum = GS::UniString::FromUtf8("EUREF89");
    r.verticalDatum = GS::UniString::FromUtf8("NN2000");
    r.mapProjection = GS::UniString::FromUtf8("UTM");
    r.zone = GS::UniString::FromUtf8("32");
    r.surveyEast = 597000.5;
    r.surveyNorth = 6643000.25;
    r.surveyElevation = 12.5;
    r.altitude = 3.25;
    r.northAngle = 0.125;
    r.scaleFactor = 0.9996;
    return r;
}

void ExpectSame(const API::GeoLocationRecord& a, const API::GeoLocationRecord& b) {
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.offsetEast, b.offsetEast);
    EXPECT_EQ(a.offsetNorth, b.offsetNorth);
    EXPECT_EQ(a.gridName, b.gridName);
    EXPECT_EQ(a.gridDescription, b.gridDescription);
    EXPECT_EQ(a.geodeticDatum, b.geodeticDatum);
    EXPECT_EQ(a.verticalDatum, b.verticalDatum);
    EXPECT_EQ(a.mapProjection, b.mapProjection);
    EXPECT_EQ(a.zone, b.zone);
    EXPECT_EQ(a.surveyEast, b.surveyEast);
    EXPECT_EQ(a.surveyNorth, b.surveyNorth);
    EXPECT_EQ(a.surveyElevation, b.surveyElevation);
    EXPECT_EQ(a.altitude, b.altitude);
    EXPECT_EQ(a.northAngle, b.northAngle);
    EXPECT_EQ(a.scaleFactor, b.scaleFactor);
}

std::vector<HostSim::ModuleDef> Modules() {
    return {HostSim::ShellModule(), HostSim::GeoModule()};
}

TEST(GeoModule, NewProjectReadsEmptyAndAWrittenRecordReadsBackWhole) {
    TestSupport::InProcessHost host(Modules());
    API::GeoLocationRecord read = Filled();
    ASSERT_EQ(HostApi::GetGeoLocation(&read), NoError);
    ExpectSame(read, API::GeoLocationRecord{});

    API::GeoLocationRecord written = Filled();
    ASSERT_EQ(HostApi::SetGeoLocation(&written), NoError);
    API::GeoLocationRecord back;
    ASSERT_EQ(HostApi::GetGeoLocation(&back), NoError);
    ExpectSame(back, Filled());
    EXPECT_EQ(host.Host().TheProject().Doc().at("geo").at("zone"), "32");
}

TEST(GeoModule, FailuresAndRefusals) {
    TestSupport::InProcessHost host(Modules(), {"geo.latitude=59.5"});
    host.FailCall("SGEO@1=0x81060001");
    host.FailCall("GGEO@2=0x81060002");
    API::GeoLocationRecord r = Filled();
    EXPECT_EQ(HostApi::SetGeoLocation(&r), API::APIERR_GENERAL); // injected
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        r = Filled();
        r.latitude = bad;
        EXPECT_EQ(HostApi::SetGeoLocation(&r), API::APIERR_BADPARS);
    }
    API::GeoLocationRecord read;
    EXPECT_EQ(HostApi::GetGeoLocation(&read), NoError);
    EXPECT_EQ(read.latitude, 59.5);
    EXPECT_TRUE(read.zone.IsEmpty());
    EXPECT_EQ(HostApi::GetGeoLocation(&read), API::APIERR_MEMFULL); // injected on the second read
    EXPECT_EQ(HostApi::Environment(API::GeoLocationSet, nullptr), API::APIERR_BADPARS);
}

TEST(GeoModule, HandEditedProjectKeepsOnlyUsableValues) {
    TestSupport::InProcessHost host(Modules());
    host.Host().TheProject().Area("geo") = {
        {"latitude", "north"}, {"longitude", 10.5}, {"zone", 32}, {"mapProjection", "UTM"}};
    API::GeoLocationRecord read = Filled();
    ASSERT_EQ(HostApi::GetGeoLocation(&read), NoError);
    EXPECT_EQ(read.latitude, 0.0);
    EXPECT_EQ(read.longitude, 10.5);
    EXPECT_TRUE(read.zone.IsEmpty());
    EXPECT_EQ(read.mapProjection.ToUtf8(), "UTM");
}

TEST(GeoModule, SwitchesStartTheProjectAndShowPrintsItFromTheProjectFile) {
    TestSupport::TempDir home;
    auto first = TestSupport::RunHostsim(home, {"--set", "geo.latitude=59.9127", "--set",
                                                "geo.longitude=-10.5", TestSupport::AddOn(), "show"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("geo location: latitude 59.9127 longitude -10.5\n"), std::string::npos)
        << first.out;
    auto again = TestSupport::RunHostsim(home, {TestSupport::AddOn(), "show"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("geo location: latitude 59.9127 longitude -10.5\n"), std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("  zone \"\"\n"), std::string::npos) << again.out;
}

} // namespace
