// The project file: lists of number rows are packed in memory and written out as the arrays they
// stand for, with the library's own layout of the text; a saved project loads back to the same
// project; a failed save keeps the old file.
#include "Hostsim.hpp"
#include "TempHome.hpp"
#include "core/Project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

namespace {

using nlohmann::json;

constexpr HostSim::RowLayout kPoints{2, 0};
constexpr HostSim::RowLayout kVertices{4, 1U << 3};

// Doubles that take every form of the text: whole numbers, fractions, the widest plain forms and
// the first exponent forms on both sides, the extremes, and what is not finite (written as null).
const double kAwkward[] = {0.0,
                           -0.0,
                           1.0,
                           -2.5,
                           0.1,
                           1.0 / 3.0,
                           -123.456,
                           1e-300,
                           1e300,
                           -1e300,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           123456789012345.0,
                           999999999999999.0,
                           1e15,
                           1e16,
                           1234567890123456.0,
                           0.001,
                           0.0001,
                           0.00012345,
                           1e-5,
                           4503599627370497.0,
                           9007199254740993.0,
                           6.02214076e23,
                           -4.2e-7};

HostSim::Project Reloaded(const HostSim::Project& saved) {
    HostSim::Project back;
    std::string error;
    EXPECT_TRUE(back.Load(saved.Path(), &error)) << error;
    return back;
}

TEST(ProjectFile, TextIsTheLibrarysIndentedDumpOfEveryKindOfValue) {
    json doc = {
        {"text", "plain"},
        {"escapes", "quote \" backslash \\ tab \t newline \n bell \x07 del \x7f"},
        {"utf8", "Mønelinje – høydekurve"},
        {"key \"quoted\"", true},
        {"flags", {false, nullptr}},
        {"integers", {0, -1, 42, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()}},
        {"unsigned", std::numeric_limits<std::uint64_t>::max()},
        {"empty", {{"object", json::object()}, {"array", json::array()}}},
        {"nested", {{{"a", {1, {2, {3}}}}}}}};
    json& reals = doc["reals"] = json::array();
    for (double v : kAwkward)
        reals.push_back(v);
    reals.push_back(std::numeric_limits<double>::quiet_NaN());
    reals.push_back(-std::numeric_limits<double>::infinity());
    std::string text;
    HostSim::WriteProjectText(doc, text);
    EXPECT_EQ(text, doc.dump(1));
}

// Numbers on both sides of every change of layout (whole numbers up to 10^15, the plain and
// exponent forms of fractions) and many of every size: whole numbers and short decimals below
// 10^15 as the library writes them, and every one as digits that read back to the same double.
TEST(ProjectFile, NumbersAroundEveryLayoutBoundaryAreTheLibrarysText) {
    std::vector<double> values;
    std::set<double> shortDecimals;
    for (int e = -30; e <= 30; ++e) {
        const double p = std::pow(10.0, e);
        for (double v : {p, p - 1, p + 1, p / 3, p * 1.5, std::nextafter(p, 0.0), std::nextafter(p, 1e308)})
            values.push_back(v), values.push_back(-v);
    }
    for (int k = 0; k <= 70; ++k) {
        const double p = std::ldexp(1.0, k);
        for (double v : {p, p - 1, p + 1, p - 0.5})
            values.push_back(v), values.push_back(-v);
    }
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = next();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
        // Whole numbers of every size up to 10^17, and short decimals.
        const auto whole =
            static_cast<double>(static_cast<Int64>(next() % 200000000000000000ULL) - 100000000000000000LL);
        values.push_back(std::trunc(whole / std::pow(10.0, static_cast<double>(next() % 18))));
        values.push_back(static_cast<double>(static_cast<Int64>(next() % 2000000) - 1000000) / 1000.0);
        shortDecimals.insert(values.back());
    }
    for (const double v : values) {
        const json j = v;
        std::string text;
        HostSim::WriteProjectText(j, text);
        // Whole numbers and short decimals have one shortest form, the library's too.
        if (std::fabs(v) < 1e15 && (v == std::trunc(v) || shortDecimals.count(v) != 0)) {
            ASSERT_EQ(text, j.dump(1)) << v;
        }
        ASSERT_EQ(json::parse(text).get<double>(), v) << text;
    }
}

TEST(ProjectFile, PackedListsAreWrittenAsTheArraysTheyStandFor) {
    json points = json::array();
    json vertices = json::array();
    for (std::size_t i = 0; i < std::size(kAwkward); ++i) {
        points.push_back({kAwkward[i], -kAwkward[i]});
        vertices.push_back({kAwkward[i], 1.5, -kAwkward[i], static_cast<Int64>(i) - 3});
    }
    vertices.push_back({0.0, 0.0, 0.0, std::numeric_limits<Int64>::max()});
    json plain = {{"elements", {{{"points", points}}, {{"mesh", {{"levelVertices", vertices}}}}}}};
    json packed = plain;
    ASSERT_TRUE(HostSim::PackRows(packed["elements"][0]["points"], kPoints));
    ASSERT_TRUE(HostSim::PackRows(packed["elements"][1]["mesh"]["levelVertices"], kVertices));
    EXPECT_TRUE(packed["elements"][0]["points"].is_binary());
    EXPECT_EQ(HostSim::EntryCount(packed["elements"][0]["points"]), std::size(kAwkward));
    EXPECT_EQ(HostSim::EntryCount(packed["elements"][1]["mesh"]["levelVertices"]), std::size(kAwkward) + 1);
    std::string text;
    HostSim::WriteProjectText(packed, text);
    EXPECT_EQ(text, plain.dump(1));
    EXPECT_EQ(HostSim::Unpacked(packed), plain);
    const auto rows = HostSim::PackedRows::Of(packed["elements"][1]["mesh"]["levelVertices"], kVertices);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->Integer(0, 3), -3);
    EXPECT_EQ(rows->Integer(std::size(kAwkward), 3), std::numeric_limits<Int64>::max());
    EXPECT_TRUE(std::signbit(rows->Real(1, 0))); // -0.0 stays negative
    EXPECT_FALSE(HostSim::PackedRows::Of(packed["elements"][0]["points"], kVertices).has_value());
}

TEST(ProjectFile, SavedProjectLoadsBackToTheSameNumbers) {
    TestSupport::TempDir dir;
    HostSim::Project project;
    std::string error;
    ASSERT_TRUE(project.Load(dir / "project.json", &error)) << error;
    // A large list of every awkward number, and whole numbers kept as doubles.
    constexpr std::size_t kRows = 200000;
    HostSim::RowPacker vertices(kVertices, kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        vertices.Real(kAwkward[i % std::size(kAwkward)]);
        vertices.Real(static_cast<double>(i));
        vertices.Real(static_cast<double>(i) / 7.0);
        vertices.Integer(static_cast<Int64>(i) + 1);
    }
    project.Area("elements") = json::array({{{"mesh", {{"levelVertices", vertices.Take()}}}, {"serial", 1}}});
    project.Area("geo") = {{"origin", {-0.0, 1e-300, 1e300}}, {"name", "Bygning"}};
    ASSERT_TRUE(project.Save(&error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "project.json.tmp"));

    HostSim::Project back = Reloaded(project);
    json& list = back.Area("elements")[0]["mesh"]["levelVertices"];
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), kRows);
    EXPECT_TRUE(list[0][1].is_number_float()); // 0.0 is read back as a double, not an integer
    EXPECT_TRUE(list[0][3].is_number_integer());
    ASSERT_TRUE(HostSim::PackRows(list, kVertices));
    EXPECT_EQ(back.Doc(), project.Doc());
    // Bit for bit, which also tells -0.0 from 0.0.
    const auto a = HostSim::PackedRows::Of(project.Doc().at("elements")[0].at("mesh").at("levelVertices"));
    const auto b = HostSim::PackedRows::Of(list);
    ASSERT_TRUE(a && b);
    for (std::size_t r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < 3; ++c)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(a->Real(r, c)),
                      std::bit_cast<std::uint64_t>(b->Real(r, c)))
                << r << " " << c;
    EXPECT_TRUE(std::signbit(back.Doc().at("geo").at("origin")[0].get<double>()));
    // Saved again, the file is the same text.
    const std::string first = TestSupport::ReadFile(dir / "project.json");
    ASSERT_TRUE(back.Save(&error)) << error;
    EXPECT_EQ(TestSupport::ReadFile(dir / "project.json"), first);
}

TEST(ProjectFile, RowsThatAreNotPlainNumbersOfTheLayoutStayAsTheyAre) {
    const json cases[] = {
        json::array(),                                // nothing to pack
        json::parse("[[1.0, 2.0], [3.0, null]]"),     // a null (an older host's NaN)
        json::parse("[[1.0, 2.0], [3, 4.0]]"),        // an integer where doubles are
        json::parse("[[1.0, 2.0], [3.0, 4.0, 5.0]]"), // a row too long
        json::parse("[[1.0, 2.0], [3.0]]"),           // a row too short
        json::parse("[[1.0, 2.0], \"3.0, 4.0\"]"),    // a text for a row
        json::parse("[[1.0, 2.0], {\"x\": 3.0}]"),    // an object for a row
        json::parse("{\"x\": [1.0, 2.0]}"),           // not a list
        json::parse("[[1.0, \"2.0\"]]"),              // a text for a number
    };
    for (const json& c : cases) {
        json j = c;
        EXPECT_FALSE(HostSim::PackRows(j, kPoints)) << c.dump();
        EXPECT_EQ(j, c);
    }
    const json vertexCases[] = {
        json::parse("[[1.0, 2.0, 3.0, 4.0]]"),                  // a double for the integer
        json::parse("[[1.0, 2.0, 3.0, 18446744073709551615]]"), // beyond a signed 64-bit integer
        json::parse("[[1.0, 2.0, 3.0, true]]"),
    };
    for (const json& c : vertexCases) {
        json j = c;
        EXPECT_FALSE(HostSim::PackRows(j, kVertices)) << c.dump();
        EXPECT_EQ(j, c);
    }
}

TEST(ProjectFile, FailedSaveKeepsTheOldProject) {
    TestSupport::TempDir dir;
    HostSim::Project project;
    std::string error;
    ASSERT_TRUE(project.Load(dir / "project.json", &error)) << error;
    project.Area("geo") = {{"name", "old"}};
    ASSERT_TRUE(project.Save(&error)) << error;
    const std::string old = TestSupport::ReadFile(dir / "project.json");
    project.Area("geo") = {{"name", "new"}};
    // The temporary file cannot be made: a folder has its name.
    std::filesystem::create_directory(dir / "project.json.tmp");
    EXPECT_FALSE(project.Save(&error));
    EXPECT_NE(error.find("cannot write project file"), std::string::npos) << error;
    EXPECT_EQ(TestSupport::ReadFile(dir / "project.json"), old);

    // The temporary file is written but cannot replace the project: a folder stands there.
    TestSupport::TempDir other;
    HostSim::Project blocked;
    ASSERT_TRUE(blocked.Load(other / "project.json", &error)) << error;
    std::filesystem::create_directories(other.Path() / "project.json" / "inside");
    blocked.Area("geo") = {{"name", "new"}};
    error.clear();
    EXPECT_FALSE(blocked.Save(&error));
    EXPECT_NE(error.find("cannot replace project file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(other.Path() / "project.json" / "inside"));
}

} // namespace
