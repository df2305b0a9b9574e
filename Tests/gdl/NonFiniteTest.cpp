// Values of a damaged model that are not finite never reach a script: GDL cannot read "nan" or
// "inf". And the test reader of 3D scripts refuses what GDL would refuse: such numbers, unknown
// edge status bits, and edges that border more than two polygons.
#include "Models.hpp"
#include "SectionCapture.hpp"
#include "library/Script3dReader.hpp"

#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"

#include "API/LibraryClient.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace gdltest;
using namespace HostSim;

constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::nanf("");

// The 3D section that the builder writes for a model, from its material manager on.
std::string script_of(const Model3ds& model) {
    SectionCapture capture;
    auto& b = gdl_object_builder::instance();
    // The builder is reached through a shared instance, so the angle is set here for each script
    // instead of relying on what an earlier test left.
    b.set_smoothing_angle(45);
    open_script_section(API::SectionScript3D);
    UInt32 count = 0;
    b.write_3d_model(model, &count);
    HostApi::CloseSection();
    // Needs at least one captured section; the one just closed is the last.
    return capture.sections().back().bytes;
}

// Matches whole lines only. The break put in front lets the first line match as well, while the
// last line must end in a break of its own. A search for "TEVE 1" does not find a line that merely
// starts that way.
bool has_line(const std::string& text, const std::string& line) {
    return ("\r\n" + text).find("\r\n" + line + "\r\n") != std::string::npos;
}

// Spreads NaN and both infinities over the texture map, the material values and the texture
// coordinates, with both materials in use by a face, then checks the script as a whole and line by
// line.
TEST(NonFinite, TextureCoordinatesAndMaterialValuesAreWrittenAsZero) {
    Material3ds m = material("Glass", "glass.png");
    m.texture_map.u_scale = Inf;
    m.texture_map.v_scale = NaN;
    m.texture_map.angle = -Inf;
    m.shininess = NaN;
    m.transparency = Inf;
    m.transparency_falloff = -Inf;
    Material3ds n = material("Dull");
    n.shininess = Inf;
    n.transparency = NaN;
    n.ambient = {Inf, -Inf, NaN};
    Model3ds model;
    model.materials = {m, n};
    model.meshes.push_back(mesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)},
                                {F(0, 1, 2, 0), F(0, 2, 3, 1)},
                                {{NaN, 0.5f}, {Inf, -Inf}, {0.25f, NaN}, {-Inf, Inf}}));
    const std::string text = script_of(model);
    const Script3dContent read = Read3dScript(text);
    EXPECT_TRUE(read.problems.empty()) << (read.problems.empty() ? "" : read.problems.front());
    // The search covers the whole script, names included, so no material or texture name in this
    // model may contain one of these words.
    for (const char* word : {"nan", "inf", "NAN", "INF"})
        EXPECT_EQ(text.find(word), std::string::npos) << word;
    // The two scales and the angle were Inf, NaN and -Inf; all three are written as zero, without
    // a sign.
    EXPECT_TRUE(has_line(text, "\tDEFINE TEXTURE \"glass0\" 1, 0.000000, 0.000000, 0, 0.000000"));
    EXPECT_TRUE(has_line(text, "\t\t0.000000, 0.000000,")); // shininess and falloff of Glass
    EXPECT_TRUE(has_line(text, "\t\t0.300000, 0.600000, 0.100000, 0.000000,")); // Glass's transparency
    // Each coordinate is replaced on its own: the first vertex loses its NaN u and keeps v = 0.5,
    // the second loses both, and the third keeps u = 0.25.
    EXPECT_TRUE(has_line(text, "TEVE 0.000000,0.000000,0.000000,0.000000,0.500000"));
    EXPECT_TRUE(has_line(text, "TEVE 1.000000,0.000000,0.000000,0.000000,0.000000"));
    EXPECT_TRUE(has_line(text, "TEVE 1.000000,1.000000,0.000000,0.250000,0.000000"));
    // The replacement is made in the formatter itself. Negative infinity gives a plain zero,
    // whereas a real negative zero keeps its sign there.
    EXPECT_EQ(gdl::fixed6(std::nan("")), "0.000000");
    EXPECT_EQ(gdl::fixed6(-std::numeric_limits<double>::infinity()), "0.000000");
}

// One script with a single fault. The name becomes part of the test's name, where GoogleTest takes
// only letters, digits and underscores.
struct ScriptCase {
    const char* name;
    std::vector<std::string> body; // lines after "base"
    const char* problem;           // the start of the problem the reader must find
};

class ScriptReaderRefuses : public ::testing::TestWithParam<ScriptCase> {};

// The material line, "base" and the closing BODY are the same for all cases, so what the reader
// reports comes from the lines of the case.
TEST_P(ScriptReaderRefuses, WhatGdlCannotRead) {
    std::string text = "material M_\r\nbase\r\n";
    for (const std::string& l : GetParam().body)
        text += l + "\r\n";
    text += "BODY -1\r\n";
    const Script3dContent read = Read3dScript(text);
    ASSERT_FALSE(read.problems.empty());
    // rfind with position 0 can match only at the start, which makes this a "starts with" test.
    // Only the first problem counts, so a case must not cause another one earlier.
    EXPECT_EQ(read.problems.front().rfind(GetParam().problem, 0), 0u) << read.problems.front();
}

// Scripts count vertices from 1: "EDGE 3,1" runs from the third of these to the first.
const std::vector<std::string> Square = {"VERT 0,0,0", "VERT 1,0,0", "VERT 1,1,0", "VERT 0,1,0"};

// The list is taken by value, so Square itself stays as it is for the next case.
std::vector<std::string> with(std::vector<std::string> lines, std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
}

// A PGON lists its edge count, normal, status and edges, with a minus for an edge walked
// backwards. "PGON 3,1,0,-3,4,5" goes from vertex 1 to 3 to 4 and back to 1, while "1,2,3" uses
// edge 3 forwards. The last number of an EDGE is its status, and 1 is refused there.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptReaderRefuses,
    ::testing::Values(ScriptCase{"nan_vertex", {"VERT nan,0,0"}, "number that is not finite"},
                      ScriptCase{"inf_texture_coordinate", {"TEVE 0,0,0,inf,0"}, "number that is not finite"},
                      ScriptCase{
                          "negative_infinity_normal", {"VECT 0,-INFINITY,1"}, "number that is not finite"},
                      ScriptCase{"hidden_edge_status",
                                 with(Square, {"EDGE 1,2,-1,-1,1", "EDGE 2,3,-1,-1,0", "EDGE 3,1,-1,-1,0",
                                               "VECT 0,0,1", "PGON 3,1,0,1,2,3"}),
                                 "EDGE 1 has status 1"},
                      // Three triangles on the edge from vertex 3 to vertex 1 (the first one twice).
                      ScriptCase{"edge_of_three_polygons",
                                 with(Square, {"EDGE 1,2,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 3,1,-1,-1,0",
                                               "EDGE 3,4,-1,-1,0", "EDGE 4,1,-1,-1,0", "VECT 0,0,1",
                                               "PGON 3,1,0,1,2,3", "PGON 3,1,0,-3,4,5", "PGON 3,1,0,1,2,3"}),
                                 "EDGE 3 borders 3 polygons"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The counterpart of the refusals: nearly the same lines, without the fault, must be read with no
// problem. Edge 3 has status 2, which is accepted where 1 is not, and it borders exactly two
// polygons, once in each direction.
TEST(ScriptReader, TakesAWellFormedSquare) {
    std::string text = "material M_\r\nbase\r\n";
    for (const std::string& l : with(Square, {"EDGE 1,2,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 3,1,-1,-1,2",
                                              "EDGE 3,4,-1,-1,0", "EDGE 4,1,-1,-1,0", "VECT 0,0,1",
                                              "VECT 0,0,1", "PGON 3,1,0,1,2,3", "PGON 3,2,0,-3,4,5"}))
        text += l + "\r\n";
    text += "BODY -1\r\n";
    const Script3dContent read = Read3dScript(text);
    EXPECT_TRUE(read.problems.empty()) << (read.problems.empty() ? "" : read.problems.front());
    ASSERT_EQ(read.bodies.size(), 1u);
    // Two triangles show that the polygons were really read, since an empty problem list alone
    // would not prove it.
    EXPECT_EQ(read.bodies[0].triangles.size(), 2u);
}

} // namespace
