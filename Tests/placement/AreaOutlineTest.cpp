/*
 * Tests how an area file becomes an outline: the first ring of its JSON coordinates is read into
 * an array of points, and that ring is then judged as usable, without area or crossing itself. The
 * parser is fed strings from a table, the file reader works on real files in a temporary
 * directory, and the check gets point lists. The short read comes from a fault rule, which is
 * added just before the read it is meant for and cleared straight after it.
 */
#include "TempHome.hpp"
#include "placement/AreaOutlineCheck.hpp"
#include "placement/PlacementOrigin.hpp"

#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Pairs compare exactly and in order, without a tolerance, so a dropped, doubled or reordered
// point shows up.
Points PointsOf(const GS::Array<API_Coord>& outline) {
    Points out;
    for (const API_Coord& c : outline)
        out.emplace_back(c.x, c.y);
    return out;
}

struct AreaCase {
    const char* what;
    bool used; // the text is of the outline's form
    const char* text;
    Points expected;
};

// The return value and the points are separate answers: a first ring without positions gives true
// and no points, while an empty coordinates array gives false.
TEST(AreaOutline, FormsOfTheFile) {
    const AreaCase cases[] = {
        {"a ring that repeats its first point keeps it twice",
         true,
         R"({"type":"Polygon","coordinates":[[[0,0],[100,0],[100,50],[0,50],[0,0]]]})",
         {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {"inner rings are ignored",
         true,
         R"({"coordinates":[[[1,2],[3,4],[5,6]],[[9,9],[8,8]]]})",
         {{1, 2}, {3, 4}, {5, 6}}},
        {"a height is ignored", true, R"({"coordinates":[[[5,7,120],[1.5,-2.25]]]})", {{5, 7}, {1.5, -2.25}}},
        {"other members are ignored",
         true,
         R"({"name":"x","coordinates":[[[1e3,2E-1]]],"crs":{}})",
         {{1000, 0.2}}},
        {"an empty coordinates array", false, R"({"coordinates":[]})", {}},
        {"a first ring without positions", true, R"({"coordinates":[[]]})", {}},
        {"a position holding a text", false, R"({"coordinates":[[[0,0],["5",7]]]})", {}},
        {"a position of one number", false, R"({"coordinates":[[[0,0],[5]]]})", {}},
        {"a position that is a number", false, R"({"coordinates":[[0,0]]})", {}},
        {"coordinates not an array", false, R"({"coordinates":{"a":1}})", {}},
        {"no coordinates", false, R"({"geometry":{"coordinates":[[[0,0]]]}})", {}},
        {"not an object", false, R"([[[0,0],[1,1]]])", {}},
        {"not JSON", false, R"({"coordinates":[[[0,0],[1,1]]])", {}},
        {"comments are not JSON", false, "{/* c */\"coordinates\":[[[0,0]]]}", {}},
        {"a number too large for f64", false, R"({"coordinates":[[[0,0],[1e400,1]]]})", {}},
        {"an empty text", false, "", {}},
        {"two values", false, R"({"coordinates":[[[0,0]]]} {})", {}},
    };
    for (const AreaCase& c : cases) {
        GS::Array<API_Coord> outline;
        outline.Push(API_Coord{42, 42}); // what was there before is replaced
        const bool used = ParseAreaPolygon(c.text, outline);
        // Refused texts expect an empty list, so neither the {42, 42} nor the good position ahead
        // of a bad one, such as [0,0] before [5], may stay in the array.
        EXPECT_EQ(PointsOf(outline), c.expected) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST(AreaOutline, ReadsTheFileWhole) {
    const TestSupport::TempDir home;
    const auto dir = home.Path();
    const auto path = dir / "Area.json";
    {
        // The inner block closes the stream, which flushes the text to disk before the reader
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out << R"({"coordinates":[[[0.5,1],[212.25,3]]]})";
    }
    GS::Array<API_Coord> outline;
    ReadAreaPolygon(outline, IO::Location(GS::UniString::FromUtf8(path.string())));
    EXPECT_EQ(PointsOf(outline), (Points{{0.5, 1}, {212.25, 3}}));

    GS::Array<API_Coord> missing;
    ReadAreaPolygon(missing, IO::Location(GS::UniString::FromUtf8((dir / "none.json").string())));
    EXPECT_TRUE(missing.IsEmpty());
    GS::Array<API_Coord> none;
    ReadAreaPolygon(none, IO::Location());
    EXPECT_TRUE(none.IsEmpty());

    // A read that gives fewer bytes than the file holds, without an error: what was read is no
    // outline, even when it would parse (here the whole file is not JSON, its first part is).
    const std::string first = R"({"coordinates":[[[0,0],[9,0],[9,9]]]})";
    {
        // Opening for output without an append flag truncates, so nothing of the first text is
        // left.
        std::ofstream out(path, std::ios::binary);
        out << first << R"( {"coordinates":[[[1,1]]]})";
    }
    PlatformControl::FaultRule rule;
    std::string error;
    // The count in the rule is the length of the first value, so the cut falls where the remaining
    // text parses by itself. If the rule were not set, the whole file would be refused as two
    // values and the test would pass without having tried a short read.
    ASSERT_TRUE(PlatformControl::ParseFault("File::ReadBin#Area.json=0," + std::to_string(first.size()),
                                            &rule, &error))
        << error;
    PlatformControl::AddFault(rule);
    GS::Array<API_Coord> shortRead;
    ReadAreaPolygon(shortRead, IO::Location(GS::UniString::FromUtf8(path.string())));
    PlatformControl::ClearFaults();
    EXPECT_TRUE(shortRead.IsEmpty()) << PointsOf(shortRead).size();
}

// Lack of area is decided ahead of crossing: the points on one line run back over themselves and
// still count as NoArea. Touching counts as crossing: the vertex (5, 0) lies on the edge from (0,
// 0) to (10, 0), yet raised to (5, 1e-6) it leaves the outline usable.
TEST(AreaOutline, WhatAnOutlineIsFitFor) {
    const struct {
        const char* what;
        Points points;
        AreaOutlineForm form;
    } cases[] = {
        {"a closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, AreaOutlineForm::Usable},
        {"a triangle not closed", {{0, 0}, {10, 0}, {0, 10}}, AreaOutlineForm::Usable},
        {"a non-convex L",
         {{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}, {0, 0}},
         AreaOutlineForm::Usable},
        {"a point repeated in a row", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 0}}, AreaOutlineForm::Usable},
        {"empty", {}, AreaOutlineForm::NoArea},
        {"one point", {{3, 3}}, AreaOutlineForm::NoArea},
        {"two points", {{0, 0}, {240, 0}}, AreaOutlineForm::NoArea},
        {"two points closed", {{0, 0}, {240, 0}, {0, 0}}, AreaOutlineForm::NoArea},
        {"one point three times", {{5, 5}, {5, 5}, {5, 5}}, AreaOutlineForm::NoArea},
        {"points on one line", {{0, 0}, {10, 10}, {20, 20}, {5, 5}, {0, 0}}, AreaOutlineForm::NoArea},
        {"a bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, AreaOutlineForm::CrossesItself},
        {"a bow tie not closed", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, AreaOutlineForm::CrossesItself},
        {"a figure eight touching at a point",
         {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}, {0, 0}},
         AreaOutlineForm::CrossesItself},
        {"a vertex on another edge",
         {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}, {0, 0}},
         AreaOutlineForm::CrossesItself},
        {"a notch that comes close to an edge",
         {{0, 0}, {10, 0}, {10, 10}, {5, 1e-6}, {0, 10}, {0, 0}},
         AreaOutlineForm::Usable},
        {"a spike that folds back",
         {{0, 0}, {10, 0}, {15, 0}, {12, 0}, {10, 10}, {0, 10}, {0, 0}},
         AreaOutlineForm::CrossesItself},
        {"the closing edge crosses",
         {{0, 0}, {10, 0}, {10, 10}, {-5, 5}, {5, -5}},
         AreaOutlineForm::CrossesItself},
    };
    for (const auto& c : cases) {
        GS::Array<API_Coord> outline;
        for (const auto& [x, y] : c.points)
            outline.Push(API_Coord{x, y});
        EXPECT_EQ(CheckAreaOutline(outline), c.form) << c.what;
    }

    // A dense ring of many points is tested quickly and found whole.
    GS::Array<API_Coord> ring;
    // Comparing each edge with each other one would take about 2e10 tests here, so a check that
    // does so shows up as a very slow run.
    const int n = 200000;
    // The loop includes n, and i % n brings the angle back to exactly 0 there, so the last point
    // equals the first bit for bit; the sine of a rounded full turn would not be quite 0.
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * 3.141592653589793 * (i % n) / n;
        ring.Push(API_Coord{1000 * std::cos(a), 1000 * std::sin(a)});
    }
    EXPECT_EQ(CheckAreaOutline(ring), AreaOutlineForm::Usable);
}

} // namespace
