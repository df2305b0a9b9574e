// Damaged map packages through the whole Import command: the user is told what is wrong with
// which file, whatever can still be placed is placed, nothing crashes or leaks, the project file
// stays valid and what the project held before is still there.
#include "Hostsim.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using TestSupport::TempDir;

struct BadPackage {
    const char* kind;
    std::vector<std::string> reported; // each in one report line (empty: no report is expected)
    int objects;                       // objects placed by the import (-1: not checked)
    int meshes;
    int reports = -1; // report lines of the import (-1: not checked): one per fault and file
};

void MakePackage(const std::vector<std::string>& args) {
    std::string command = MAKE_PACKAGE;
    for (const auto& a : args)
        command += " '" + a + "'";
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
}

int Count(const json& elements, int type, std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < elements.size(); ++i)
        n += elements[i].value("type", 0) == type ? 1 : 0;
    return n;
}

class BadPackages : public ::testing::TestWithParam<BadPackage> {};

TEST_P(BadPackages, AreReportedPlacedAsFarAsTheyGoAndLeaveTheProjectSound) {
    const BadPackage& p = GetParam();
    TempDir home;
    const fs::path good = home.Path() / "before.zip", bad = home.Path() / (std::string(p.kind) + ".zip");
    MakePackage({"--size", "tiny", "--seed", "3", good.string()});
    MakePackage({"--size", "tiny", "--seed", "4", "--broken", p.kind, bad.string()});
    const auto first = TestSupport::RunHostsim(home, {TestSupport::AddOn(), "import", good.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const json before = json::parse(TestSupport::ReadFile((home.Path() / "project.json").string()));
    ASSERT_FALSE(before.at("elements").empty());

    const auto r = TestSupport::RunHostsim(home, {"--stdout", (home.Path() / "addon-stdout.txt").string(),
                                                  TestSupport::AddOn(), "import", bad.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.LogHas("host: add-on faults 0")) << r.log;
    EXPECT_TRUE(r.LogHas("host: memory clean")) << r.log;
    const auto reports = r.Channel("report");
    for (const std::string& text : p.reported) {
        bool found = false;
        for (const auto& line : reports)
            found = found || line.find(text) != std::string::npos;
        EXPECT_TRUE(found) << "no report holds \"" << text << "\":\n" << testing::PrintToString(reports);
    }
    if (p.reported.empty()) {
        EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    }
    if (p.reports >= 0) {
        EXPECT_EQ(static_cast<int>(reports.size()), p.reports) << testing::PrintToString(reports);
    }

    // The project file is valid and keeps the earlier import whole.
    json after;
    ASSERT_NO_THROW(after = json::parse(TestSupport::ReadFile((home.Path() / "project.json").string())));
    const json& was = before.at("elements");
    const json& now = after.at("elements");
    ASSERT_GE(now.size(), was.size());
    for (std::size_t i = 0; i < was.size(); ++i)
        EXPECT_EQ(now[i], was[i]) << "element " << i;
    for (const auto& part : before.at("libraries").at("parts")) {
        bool kept = false;
        for (const auto& q : after.at("libraries").at("parts"))
            kept = kept || q.value("file", std::string()) == part.value("file", std::string());
        EXPECT_TRUE(kept) << part.dump();
    }
    if (p.objects >= 0) {
        EXPECT_EQ(Count(now, 1, was.size()), p.objects);
    }
    if (p.meshes >= 0) {
        EXPECT_EQ(Count(now, 10, was.size()), p.meshes);
    }
}

const std::string kParse = "Error while parsing 3DS File (";

INSTANTIATE_TEST_SUITE_P(
    Table, BadPackages,
    ::testing::Values(
        BadPackage{"not-zip", {"unpack", "not-zip.zip"}, 0, 0},
        BadPackage{"truncated-zip", {"unpack", "truncated-zip.zip"}, 0, 0},
        BadPackage{"empty-zip", {"empty-zip.zip) holds no \"3D-modell\" folder"}, 0, 0},
        BadPackage{"no-top-folder", {"no-top-folder.zip) holds no \"3D-modell\" folder"}, 0, 0},
        // Only the base map remains: the geocoordinate is placed, no part and no mesh.
        BadPackage{"missing-3ds", {"missing-3ds.zip) holds no \"3D-modell/3ds\" folder"}, 1, 0},
        BadPackage{"garbage-terrain", {"Terreng.3ds) holds no meshes"}, 7, -1},
        // Told once, as the model is measured; the terrain that is not made is told as such.
        BadPackage{
            "truncated-terrain", {kParse, "3ds/Terreng.3ds)", "Error creating mesh: Terrain"}, 7, 0, 2},
        // The houses' part cannot be read, so its object is not placed; the rest is.
        BadPackage{"truncated-houses", {kParse, "3ds/Bygning.3ds)"}, 6, 1, 1},
        BadPackage{
            "garbage-area", {"area file", "3D-modell/Area.json)", "Error creating mesh: Terrain"}, 7, 0, 2},
        BadPackage{"garbage-basemap", {"Error while reading DXF File (", "Basiskart/Alle data.dxf)"}, 7, 1},
        // The add-on never decodes the picture; it is copied and named as the texture.
        BadPackage{"garbage-orthophoto", {}, 7, 1},
        // A local-origin file without any key sets nothing and asks nothing.
        BadPackage{"garbage-origin", {}, 7, 1}),
    [](const ::testing::TestParamInfo<BadPackage>& i) {
        std::string name;
        for (const char* c = i.param.kind; *c != '\0'; ++c)
            name += *c == '-' ? '_' : *c;
        return name;
    });

} // namespace
