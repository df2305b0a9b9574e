#include "TempHome.hpp"
#include "placement/PlacementOrigin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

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
        EXPECT_EQ(PointsOf(outline), c.expected) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST(AreaOutline, ReadsTheFileWhole) {
    const TestSupport::TempDir home;
    const auto dir = home.Path();
    const auto path = dir / "Area.json";
    {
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
}

} // namespace
