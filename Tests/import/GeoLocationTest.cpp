// The update of the project's geographic location from the local-origin file: the slots, the
// question and its thresholds, and the Overwrite Confirmation dialog.
#include "import/GeoLocation.hpp"
#include "import/LocalOriginFile.hpp"
#include "import/OverwriteDialog.hpp"

#include "API/GeoClient.hpp"
#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Dialogs.hpp"
#include "RS/Resources.hpp"
#include "geo/GeoModule.hpp"
#include "shell/ShellModule.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The members other than latitude and longitude get values that differ from each other, so a test
// can tell a kept member from one that was overwritten or mixed up with its neighbour. Latitude
// and longitude come from the caller because they decide whether the user is asked.
API::GeoLocationRecord ProjectLocation(double latitude, double longitude) {
    API::GeoLocationRecord r;
    r.latitude = latitude;
    r.longitude = longitude;
    r.offsetEast = 1.0;
    r.offsetNorth = 2.0;
    r.gridName = "grid";
    r.gridDescription = "description";
    r.geodeticDatum = "datum";
    r.verticalDatum = "vertical";
    r.mapProjection = "projection";
    r.zone = "zone";
    r.surveyEast = 3.0;
    r.surveyNorth = 4.0;
    r.surveyElevation = 5.0;
    r.altitude = 6.0;
    r.northAngle = 0.25;
    r.scaleFactor = 0.9996;
    return r;
}

TEST(GeoLocationUpdate, QuestionOnlyPastTheLimitOfAGivenLatitudeOrLongitude) {
    struct Case {
        double latitude, longitude;
        bool giveLatitude, giveLongitude;
        bool ask;
    } cases[] = {
        {0.000005, 0.0, true, true, false}, {0.00002, 0.0, true, true, true},
        {-0.00002, 0.0, true, true, true},  {0.00001, 0.00001, true, true, false},
        {0.0, 0.00002, true, true, true},   {0.0, 0.00002, true, false, false},
        {0.00002, 0.0, false, true, false}, {59.0, 10.0, false, false, false},
    };
    for (const Case& c : cases) {
        LocalOriginKeys keys;
        if (c.giveLatitude)
            keys.latitude = 60.5;
        if (c.giveLongitude)
            keys.longitude = 11.5;
        // The zone is given in every case, so even the case with neither latitude nor longitude
        // has a key to apply.
        keys.zone = GS::UniString("33");
        API::GeoLocationRecord record = ProjectLocation(c.latitude, c.longitude);
        // One call both answers and writes. The answer rests on the values the record held before:
        // with 0.00002 it is true, and record.latitude is already 60.5 on return. A caller that
        // then hears No has to drop the record.
        EXPECT_EQ(ApplyLocalOriginKeys(keys, &record), c.ask) << c.latitude << " " << c.longitude;
        EXPECT_EQ(record.latitude, c.giveLatitude ? 60.5 : c.latitude);
        EXPECT_EQ(record.longitude, c.giveLongitude ? 11.5 : c.longitude);
    }
}

// One key can fill two members. East and north go unchanged into the survey members and negated
// into the offsets, and the coordinate system becomes both the grid name and the geodetic datum.
TEST(GeoLocationUpdate, EachKeyGoesIntoItsMembersAndTheRestIsKept) {
    LocalOriginKeys keys;
    keys.east = 100.5;
    keys.north = -20.25;
    keys.coordinate_system = GS::UniString("EUREF89");
    keys.vertical_datum = GS::UniString("NN2000");
    keys.map_projection = GS::UniString("UTM");
    keys.zone = GS::UniString("32");
    API::GeoLocationRecord record = ProjectLocation(59.0, 10.0);
    // The project stands at 59, 10, far past the limit, but the keys hold no latitude or
    // longitude, so there is nothing to ask about.
    EXPECT_FALSE(ApplyLocalOriginKeys(keys, &record));
    EXPECT_EQ(record.latitude, 59.0);
    EXPECT_EQ(record.longitude, 10.0);
    EXPECT_EQ(record.offsetEast, -100.5);
    EXPECT_EQ(record.surveyEast, 100.5);
    // The negation holds for negative input too: -20.25 north gives the offset +20.25.
    EXPECT_EQ(record.offsetNorth, 20.25);
    EXPECT_EQ(record.surveyNorth, -20.25);
    EXPECT_EQ(record.gridName.ToUtf8(), "EUREF89");
    // The grid description keeps its old text although the grid name beside it changes.
    EXPECT_EQ(record.gridDescription.ToUtf8(), "description");
    EXPECT_EQ(record.geodeticDatum.ToUtf8(), "EUREF89");
    EXPECT_EQ(record.verticalDatum.ToUtf8(), "NN2000");
    EXPECT_EQ(record.mapProjection.ToUtf8(), "UTM");
    EXPECT_EQ(record.zone.ToUtf8(), "32");
    EXPECT_EQ(record.surveyElevation, 5.0);
    EXPECT_EQ(record.altitude, 6.0);
    EXPECT_EQ(record.northAngle, 0.25);
    EXPECT_EQ(record.scaleFactor, 0.9996);

    // A key that is not given must not act as zero or empty text: offsetEast stays 1.0 and the
    // grid name stays "grid" while the zone alone changes.
    LocalOriginKeys onlyZone;
    onlyZone.zone = GS::UniString("31");
    API::GeoLocationRecord untouched = ProjectLocation(59.0, 10.0);
    ApplyLocalOriginKeys(onlyZone, &untouched);
    EXPECT_EQ(untouched.offsetEast, 1.0);
    EXPECT_EQ(untouched.surveyNorth, 4.0);
    EXPECT_EQ(untouched.gridName.ToUtf8(), "grid");
    EXPECT_EQ(untouched.zone.ToUtf8(), "31");
}

// Two results are checked apart. The return value 1 lets the dialog close, and the outcome behind
// the user data says how: 1 for item 1, 2 for another clicked item, even the text item 3. The
// other messages return 0 and leave the outcome alone.
TEST(OverwriteConfirmDialog, ClickOnYesIsOneAnyOtherClickTwo) {
    struct Case {
        Int16 message, item;
        Int16 answer;
        Int32 outcome;
    } cases[] = {{DG_MSG_CLICK, 1, 1, 1}, {DG_MSG_CLICK, 2, 1, 2}, {DG_MSG_CLICK, 3, 1, 2},
                 {DG_MSG_INIT, 1, 0, 0},  {DG_MSG_CLOSE, 1, 0, 0}, {DG_MSG_CHANGE, 1, 0, 0},
                 {DG_MSG_QUERY, 1, 0, 0}};
    for (const Case& c : cases) {
        // Starting from 0 shows whether the callback wrote an outcome, since its own answers are 1
        // and 2.
        Int32 outcome = 0;
        EXPECT_EQ(OverwriteConfirmDialogCallback(c.message, 32510, c.item,
                                                 reinterpret_cast<DGUserData>(&outcome), 0),
                  c.answer);
        EXPECT_EQ(outcome, c.outcome);
    }
    EXPECT_EQ(OverwriteConfirmDialogCallback(DG_MSG_CLICK, 32510, 1, 0, 0), 1); // no outcome to write
}

// Compares the resource file word for word. The Norwegian dialog has the English id plus 20 and
// the same layout, so only the texts may differ.
TEST(OverwriteConfirmDialog, ResourcesInBothLanguages) {
    std::string error;
    const GSResModule module =
        RS::LoadModule(std::string(TIBROVA_SOURCE_DIR) + "/Resources/OverwriteDialog.res", &error);
    ASSERT_NE(module, InvalidResModule) << error;
    struct Expected {
        Int32 id;
        std::vector<std::string> header;
        // Each item is its number, its kind, left, top, width, height and text. The second button
        // runs from 200 to 270 in a dialog 280 wide, which leaves the same margin of 10 as on the
        // left.
        std::vector<std::vector<std::string>> items;
    } dialogs[] = {
        {32510,
         {"280", "95", "Overwrite Confirmation"},
         {{"1", "button", "10", "60", "70", "23", "Yes"},
          {"2", "button", "200", "60", "70", "23", "No"},
          {"3", "text", "10", "10", "260", "20", "Overwriting the project's geographic location."},
          {"4", "text", "10", "30", "260", "20", "Do you want to overwrite \"Location Settings\"?"}}},
        {32530,
         {"280", "95", "Bekreft Overskrivning"},
         {{"1", "button", "10", "60", "70", "23", "Ja"},
          {"2", "button", "200", "60", "70", "23", "Nei"},
          {"3", "text", "10", "10", "260", "20", "Overskriver prosjektets geografiske plassering."},
          {"4", "text", "10", "30", "260", "20", "Vil du overskrive \"Location Settings\"?"}}},
    };
    for (const Expected& d : dialogs) {
        const RS::Resource* r = RS::Find(module, "DLG", d.id);
        ASSERT_NE(r, nullptr) << d.id;
        EXPECT_EQ(r->header, d.header);
        // The sizes must agree before the loop uses one index for both lists, hence ASSERT and not
        // EXPECT.
        ASSERT_EQ(r->lines.size(), d.items.size());
        for (std::size_t i = 0; i < d.items.size(); ++i)
            EXPECT_EQ(RS::SplitWords(r->lines[i]), d.items[i]);
    }
    RS::UnloadModule(module);
}

// A user in front of the dialog: opens it, clicks one item, and the dialog closes on an answer 1.
class ClickingUser : public PlatformControl::DialogDriver {
public:
    Int16 click = 0; // 0: closes the dialog without a click
    // The ids in the order of opening. An empty list proves that no question was put, and the id
    // shows which language was chosen.
    std::vector<Int16> opened;
    // Sends the messages in the order init, click, close, all with the same user data. The outcome
    // written at the click therefore has to survive the close message that follows.
    Int16 ModalDialog(GSResModule, Int16 resId, DGDialCallBack callback, DGUserData userData) override {
        opened.push_back(resId);
        callback(DG_MSG_INIT, resId, 0, userData, 0);
        Int16 closedBy = 0;
        // The item counts as the closing one only if the callback answers 1. Without a click, or
        // with another answer, the dialog closes by item 0.
        if (click != 0 && callback(DG_MSG_CLICK, resId, click, userData, 0) == 1)
            closedBy = click;
        callback(DG_MSG_CLOSE, resId, closedBy, userData, 0);
        return closedBy;
    }
    // The confirmation has fixed texts and no input, so the remaining calls do nothing and return
    // zero or empty values.
    void SetItemValue(Int16, Int16, Int32) override {}
    Int32 GetItemValue(Int16, Int16) override { return 0; }
    void SetItemText(Int16, Int16, const std::string&) override {}
    std::string GetItemText(Int16, Int16) override { return {}; }
    void SetItemEnabled(Int16, Int16, bool) override {}
    void SetItemVisible(Int16, Int16, bool) override {}
    void SetItemImage(Int16, Int16, GSResModule, Int16) override {}
    PlatformControl::FileDialogAnswer FileDialog(const PlatformControl::FileDialogRequest&) override {
        return {};
    }
};

// The geographic location step against the host's shell and geographic-location modules.
class ImportGeoLocationTest : public ::testing::Test {
protected:
    // The driver is a pointer to a member of the fixture, so TearDown takes it off again before
    // the fixture and its user are destroyed.
    void SetUp() override { PlatformControl::SetDialogDriver(&user); }
    void TearDown() override { PlatformControl::SetDialogDriver(nullptr); }
    // Every call writes to the same path, so a test has one local-origin file at a time and a
    // later call replaces the text.
    IO::Location File(const std::string& text) {
        const std::string path = dir / "Lokalt nullpunkt.txt";
        TestSupport::WriteFile(path, text);
        return IO::Location(GS::UniString::FromUtf8(path));
    }
    // The sets are "name=value" settings that give the project its starting location. The pointer
    // lets a test end one host before it makes the next.
    static std::unique_ptr<TestSupport::InProcessHost> MakeHost(std::vector<std::string> sets = {},
                                                                const std::string& language = "ENG") {
        return std::make_unique<TestSupport::InProcessHost>(
            std::vector<HostSim::ModuleDef>{HostSim::ShellModule(), HostSim::GeoModule()}, std::move(sets),
            std::vector<std::string>{language});
    }
    // The host's log lines of one code.
    static int Calls(TestSupport::InProcessHost& host, const std::string& code) {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and the blank after the
        // code keeps a longer code with the same beginning from counting.
        for (const std::string& line : host.Log("host"))
            n += line.rfind(code + " ", 0) == 0 ? 1 : 0;
        return n;
    }

    TestSupport::TempDir dir;
    // Its click is 0 unless a test sets it, so a question that a test does not expect is closed
    // unanswered and still shows up in the opened list.
    ClickingUser user;
};

// The bytes C3 B8 are the letter ø in UTF-8. The file gives latitude, longitude, north, east,
// coordinate system and zone, but no vertical datum and no map projection.
const char kFullFile[] = "Global lat: 59.9127\nGlobal lon: 10.7461\nGlobalt nullpunkt nord: 6643000\n"
                         "Globalt nullpunkt \xC3\xB8st: 100.5\nKoordinatsystem: EUREF89\nSone: 32\n";

TEST_F(ImportGeoLocationTest, ProjectWithoutLocationIsWrittenWithoutAQuestion) {
    // Both values are not zero but lie within 0.00001, so they count as no location. The negative
    // one again needs the comparison without sign.
    auto host = MakeHost({"geo.latitude=0.000005", "geo.longitude=-0.000009"});
    ImportGeoLocation(File(kFullFile));
    EXPECT_TRUE(user.opened.empty());
    // The location is read once and written once, as a whole record.
    EXPECT_EQ(Calls(*host, "GGEO"), 1);
    EXPECT_EQ(Calls(*host, "SGEO"), 1);
    const API::GeoLocationRecord project = HostSim::GeoLocationOf(host->Host());
    EXPECT_EQ(project.latitude, 59.9127);
    EXPECT_EQ(project.longitude, 10.7461);
    EXPECT_EQ(project.offsetEast, -100.5);
    EXPECT_EQ(project.surveyEast, 100.5);
    EXPECT_EQ(project.offsetNorth, -6643000.0);
    EXPECT_EQ(project.surveyNorth, 6643000.0);
    EXPECT_EQ(project.gridName.ToUtf8(), "EUREF89");
    EXPECT_EQ(project.geodeticDatum.ToUtf8(), "EUREF89");
    EXPECT_EQ(project.zone.ToUtf8(), "32");
    EXPECT_TRUE(host->Reports().empty());
    EXPECT_TRUE(host->MemoryProblems().empty());
}

// Closing the dialog without a click counts as No. A No drops the text keys as well: the zone
// stays empty, not just the latitude unchanged.
TEST_F(ImportGeoLocationTest, YesWritesNoOrClosingWritesNothingAtAll) {
    struct Case {
        Int16 click;
        const char* language;
        Int16 dialog;
        bool written;
    } cases[] = {
        {1, "ENG", 32510, true}, {2, "ENG", 32510, false}, {0, "NOR", 32530, false}, {1, "NOR", 32530, true}};
    for (const Case& c : cases) {
        // A new host for each case, because language and starting location are set when it is made
        // and the counted log lines must start from none.
        auto host = MakeHost({"geo.latitude=0.00002"}, c.language);
        user.click = c.click;
        // The user outlives the cases, so the list has to be emptied for the comparison with
        // exactly one dialog.
        user.opened.clear();
        ImportGeoLocation(File(kFullFile));
        EXPECT_EQ(user.opened, std::vector<Int16>{c.dialog});
        EXPECT_EQ(Calls(*host, "SGEO"), c.written ? 1 : 0);
        const API::GeoLocationRecord project = HostSim::GeoLocationOf(host->Host());
        EXPECT_EQ(project.latitude, c.written ? 59.9127 : 0.00002);
        EXPECT_EQ(project.zone.ToUtf8(), c.written ? "32" : "");
    }
}

TEST_F(ImportGeoLocationTest, TextKeysAloneNeverAsk) {
    // With a latitude or longitude key this location would raise the question. Zone and projection
    // are written without one, and the old coordinates go back as they were read.
    auto host = MakeHost({"geo.latitude=59", "geo.longitude=10"});
    ImportGeoLocation(File("Sone: 33\nKartprojeksjon: UTM\n"));
    EXPECT_TRUE(user.opened.empty());
    EXPECT_EQ(Calls(*host, "SGEO"), 1);
    const API::GeoLocationRecord project = HostSim::GeoLocationOf(host->Host());
    EXPECT_EQ(project.zone.ToUtf8(), "33");
    EXPECT_EQ(project.mapProjection.ToUtf8(), "UTM");
    EXPECT_EQ(project.latitude, 59.0);
    EXPECT_EQ(project.longitude, 10.0);
}

TEST_F(ImportGeoLocationTest, NothingReadOrWrittenWithoutKeysOrFileAndNothingWrittenWhenTheReadFails) {
    {
        // The block ends this host before the next is made. "abc" is no number and gives no key,
        // so this file, the empty location and the missing file all stop before the project's
        // location is read.
        auto host = MakeHost();
        ImportGeoLocation(File("nothing here\nGlobal lat: abc\n"));
        ImportGeoLocation(IO::Location());
        ImportGeoLocation(IO::Location(GS::UniString::FromUtf8(dir / "missing.txt")));
        EXPECT_EQ(Calls(*host, "GGEO"), 0);
        EXPECT_EQ(Calls(*host, "SGEO"), 0);
    }
    auto host = MakeHost({"geo.latitude=0.00002"});
    // The read itself fails here. The file is full and the latitude past the limit, so the empty
    // dialog list shows that the step ends before the question, and it does so without a report.
    host->FailCall("GGEO=0x81060001");
    ImportGeoLocation(File(kFullFile));
    EXPECT_EQ(Calls(*host, "SGEO"), 0);
    EXPECT_TRUE(user.opened.empty());
    EXPECT_TRUE(host->Reports().empty());
    EXPECT_EQ(HostSim::GeoLocationOf(host->Host()).latitude, 0.00002);
}

// Numbers beyond their bounds are not written, and the user is told which key of which file;
// the keys that are good still are written.
TEST_F(ImportGeoLocationTest, NumbersBeyondTheirBoundsAreToldAndNotWritten) {
    auto host = MakeHost({"geo.latitude=0.000005"});
    const IO::Location file = File("Global lat: 999\nGlobal lon: -720\nGlobalt nullpunkt nord: 1e300\n"
                                   "Globalt nullpunkt \xC3\xB8st: -1e300\nSone: 32\n");
    ImportGeoLocation(file);
    EXPECT_TRUE(user.opened.empty());
    EXPECT_EQ(Calls(*host, "SGEO"), 1);
    const API::GeoLocationRecord project = HostSim::GeoLocationOf(host->Host());
    EXPECT_EQ(project.latitude, 0.000005);
    EXPECT_EQ(project.longitude, 0.0);
    EXPECT_EQ(project.offsetEast, 0.0);
    EXPECT_EQ(project.surveyNorth, 0.0);
    EXPECT_EQ(project.zone.ToUtf8(), "32");
    // The messages name the file by its display text, so the expected path is built the same way.
    const std::string path = file.ToDisplayText().ToUtf8();
    const auto told = [&](const std::string& what) {
        return "The local-origin file (" + path + ") gives " + what +
               ": the project's geographic location does not take it.";
    };
    // One report for each refused key, in the file's order. The number is quoted as the file
    // writes it, 1e300, and not as a converted value.
    EXPECT_EQ(host->Reports(),
              (std::vector<std::string>{told("\"Global lat:\" 999, outside -90 to 90 degrees"),
                                        told("\"Global lon:\" -720, outside -180 to 180 degrees"),
                                        told("\"Globalt nullpunkt nord:\" 1e300, outside -100000000 to "
                                             "100000000 m"),
                                        told("\"Globalt nullpunkt \xC3\xB8st:\" -1e300, outside -100000000 "
                                             "to 100000000 m")}));
    // A file whose only number is refused says so, and the host is not asked at all.
    host.reset();
    auto second = MakeHost();
    // Just below the lower bound of -90. With its only number refused the file has no keys left,
    // and it ends like a file without keys, except for the one report.
    ImportGeoLocation(File("Global lat: -91\n"));
    EXPECT_EQ(second->Reports().size(), 1u);
    EXPECT_EQ(Calls(*second, "GGEO"), 0);
    EXPECT_TRUE(second->MemoryProblems().empty());
}

} // namespace
