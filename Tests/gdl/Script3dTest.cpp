// The 3D script: header, material manager, bodies, vertices, edges, smoothing, re-pairing,
// polygons, invalid faces and the quoting of names from the model.
#include "Models.hpp"
#include "SectionCapture.hpp"
#include "TempHome.hpp"
#include "Writer3ds.hpp"
#include "library/Script3dReader.hpp"

#include "gdl/FaceNormals.hpp"
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"

#include "API/LibraryClient.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace gdltest;
using fixture3ds::write_model_file;
using namespace HostSim;

// Held as std::string so that the captured lines can be compared with it directly.
const std::string Rule = gdl::RuleLine;
// These six lines are expected after each "material" line, even in a body without faces. The
// numbering of a body's own points starts after "base": the first VERT or TEVE that follows is
// point 1 in the EDGE lines, not point 5.
const std::vector<std::string> BodyHead = {"TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2",     "TEVE 0,1,0,0,0!#3",
                                           "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base"};

// The lines that the builder writes for a model after the script's header.
std::vector<std::string> model_lines(const Model3ds& model, UInt32* n = nullptr, Int32 smoothing = 45) {
    // The capture has to exist before the section is opened, because it collects what the host
    // receives from then on.
    SectionCapture capture;
    auto& b = gdl_object_builder::instance();
    // The builder is one shared instance, so an angle set by an earlier test would still be in
    // force. Setting it on each call keeps the tests independent of their order.
    b.set_smoothing_angle(smoothing);
    open_script_section(API::SectionScript3D);
    // A value that no test model has as its number of materials, so a caller that checks n sees
    // whether write_3d_model really stored the count.
    UInt32 count = 12345;
    b.write_3d_model(model, &count);
    // write_3d_model writes into a section that its caller opened, so the caller closes it too,
    // here before the lines are read back.
    HostApi::CloseSection();
    if (n != nullptr)
        *n = count;
    return capture.lines();
}

// Returns the lines strictly between the first `from` and the next `to`, without either of them. A
// missing `from` fails the test and gives an empty list; a missing `to` also fails it but gives
// everything up to the end.
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
    auto a = std::find(lines.begin(), lines.end(), from);
    EXPECT_NE(a, lines.end()) << from;
    // EXPECT_NE records the failure and carries on, so this return is needed: a + 1 below would
    // otherwise step past the end.
    if (a == lines.end())
        return {};
    // The search starts one line after `from`, so a `to` with the same text as `from` would find
    // the next occurrence and not the same line.
    auto b = std::find(a + 1, lines.end(), to);
    EXPECT_NE(b, lines.end()) << to;
    return {a + 1, b};
}

// Keeps the order of the lines. The match is case-sensitive and starts at the first character, so
// "material" finds the line that opens a body but not the indented "\tDEFINE MATERIAL".
std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

// Puts back the line ends that the captured lines lack, because Read3dScript takes the script as
// one text.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// A file in a fresh folder of its own, removed with it.
class TempFile {
public:
    explicit TempFile(const std::string& name) : path_(dir_ / name) {}
    std::string str() const { return path_; }

private:
    // Must stay declared before path_: members are initialised in the order of their declaration,
    // and path_ is built from dir_.
    TestSupport::TempDir dir_;
    std::string path_;
};

// Takes the whole way through write_3d_script, from a file on disk to the closed section, whereas
// model_lines starts from a model in memory and leaves out the header. A change to any header line
// has to be repeated in the list below.
TEST(Script3d, WholeSectionOfAModelWithoutMaterials) {
    Model3ds model;
    model.meshes.push_back(mesh({V(0, 0, 0), V(2, 0, 0), V(0, 1, 0.5f)}, {F(0, 1, 2)}));
    TempFile file("plain.3ds");
    write_model_file(file.str(), model);
    SectionCapture capture;
    auto& b = gdl_object_builder::instance();
    b.set_part_state(IO::Location(GS::UniString(file.str().c_str())), 1, 2, 3, 4, 5);
    b.set_smoothing_angle(45);
    // Starts at a value other than the expected one, so that the 0 checked below must have been
    // stored by the call. It is the number of materials, and this model has none.
    UInt32 n = 99;
    ASSERT_EQ(b.write_3d_script(&n), 0);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(capture.sections().size(), 1u);
    EXPECT_EQ(capture.sections()[0].type, 0x33445343u);
    EXPECT_TRUE(capture.sections()[0].closed);
    // The VECT line is the unit normal of the one face: (2,0,0) x (0,1,0.5) = (0,-1,2), divided by
    // its length 2.236068, gives (0,-0.447214,0.894427). In the PGON line, 3 is the number of
    // edges, the following 1 the number of the VECT and 0 the status; then come the edges. The
    // last edge is -3 because the face runs from point 3 to point 1 while the record reads "EDGE
    // 1,3".
    const std::vector<std::string> expected = {Rule,
                                               "! General Settings",
                                               Rule,
                                               "if not(bShow3D) then end",
                                               "unID = 1",
                                               "pen pen3D",
                                               "if not(gs_shadow) then shadow off",
                                               "",
                                               "",
                                               Rule,
                                               "! Hotspots",
                                               Rule,
                                               "hotspot\t0,\t0, 0,\tunID\t: unID = unID + 1",
                                               "hotspot\tA,\t0, 0,\tunID\t: unID = unID + 1",
                                               "hotspot\tA,\tB, 0,\tunID\t: unID = unID + 1",
                                               "hotspot\t0,\tB, 0,\tunID\t: unID = unID + 1",
                                               "",
                                               "hotspot\t0,\t0, ZZYZX,\tunID\t: unID = unID + 1",
                                               "hotspot\tA,\t0, ZZYZX,\tunID\t: unID = unID + 1",
                                               "hotspot\tA,\tB, ZZYZX,\tunID\t: unID = unID + 1",
                                               "hotspot\t0,\tB, ZZYZX,\tunID\t: unID = unID + 1",
                                               "",
                                               "",
                                               Rule,
                                               "! Material Manager",
                                               Rule,
                                               "dim uMat[]",
                                               "if bUseInternalMaterial then",
                                               "",
                                               "else",
                                               "endif",
                                               "",
                                               "",
                                               Rule,
                                               "! 3D Datas",
                                               Rule,
                                               "material M_",
                                               BodyHead[0],
                                               BodyHead[1],
                                               BodyHead[2],
                                               BodyHead[3],
                                               BodyHead[4],
                                               BodyHead[5],
                                               "VERT 0.000000,0.000000,0.000000",
                                               "VERT 2.000000,0.000000,0.000000",
                                               "VERT 0.000000,1.000000,0.500000",
                                               "EDGE 1,2,-1,-1,0",
                                               "EDGE 2,3,-1,-1,0",
                                               "EDGE 1,3,-1,-1,0",
                                               "VECT 0.000000,-0.447214,0.894427",
                                               "PGON 3,1,0,1,2,-3",
                                               "BODY -1",
                                               "!! there were 0 invalid faces"};
    EXPECT_EQ(capture.sections()[0].lines(), expected);
    // Every line reached the host as one call of its own length, end of line included.
    EXPECT_EQ(capture_state().write_lengths.size(), expected.size());
}

// A mesh whose point array claims 100 points and holds none.
std::string damaged_file() {
    // The nesting follows the 3DS layout: main chunk, editor data, a named object, its triangle
    // mesh and the mesh's point array. The array's chunk ends right after the count, so reading
    // the first point would already leave the chunk.
    fixture3ds::Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            w.chunk(0x4000, [&] {
                w.str("x");
                w.chunk(0x4100, [&] { w.chunk(0x4110, [&] { w.u16(100); }); });
            });
        });
    });
    // Built from an iterator range, so zero bytes in the file are kept; construction from a C
    // string would stop at the first one.
    return std::string(w.bytes.begin(), w.bytes.end());
}

// A failed load and a failed parse look alike from outside: result 2, the caller's count
// untouched, one closed list of header lines and one report. They differ in the text of the
// report.
TEST(Script3d, LoadAndParseFailuresLeaveTheHeaderOnly) {
    struct Case {
        const char* what;
        std::string bytes; // empty: no file at all
        const char* report;
    };
    const Case cases[] = {
        {"missing", "", "Error: 3DS File (%s) not found!"},
        {"damaged", damaged_file(), "Error while parsing 3DS File (%s)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name holds "%s" on purpose. The path must appear in the report as it is, and would
        // be mangled if it were itself used as a format.
        TempFile file(std::string("bad%s.3ds"));
        // The stream lives in this block, so it is flushed and closed before the builder opens the
        // file. With empty bytes no file is created, which is the "missing" case.
        if (!c.bytes.empty()) {
            std::ofstream out(file.str(), std::ios::binary);
            out << c.bytes;
        }
        SectionCapture capture;
        auto& b = gdl_object_builder::instance();
        b.set_part_state(IO::Location(GS::UniString(file.str().c_str())), 1, 1, 1, 1, 1);
        UInt32 n = 77;
        EXPECT_EQ(b.write_3d_script(&n), 2);
        EXPECT_EQ(n, 77u);
        ASSERT_EQ(capture.sections().size(), 1u);
        const auto lines = capture.sections()[0].lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "if bUseInternalMaterial then");
        // The 28 lines are those of the full script in WholeSectionOfAModelWithoutMaterials up to
        // and including "if bUseInternalMaterial then"; the model is needed from the next line on.
        EXPECT_EQ(lines.size(), 28u);
        char expected[4096];
        std::snprintf(expected, sizeof expected, c.report, file.str().c_str());
        // Comparing the whole list also proves that there was exactly one report.
        EXPECT_EQ(capture.reports(), std::vector<std::string>{expected});
    }
}

// Each mesh gives one body for faces without material and one per material, used or not. Two
// meshes and three materials therefore make 2 * (3 + 1) = 8 bodies, in mesh order.
TEST(Script3d, OneBodyPerMaterialAndTheNoMaterialBody) {
    Model3ds model;
    model.materials = {material("red"), material("green"), material("blue")};
    // One face of this square has no material and the other has index 2, which the script calls
    // uMat[3] because its array counts from 1. This gives the counts 1, 0, 0, 1; the next mesh,
    // with both faces on index 0, gives 0, 2, 0, 0.
    model.meshes.push_back(square(NoMaterial3ds, 2));
    model.meshes.push_back(square(0, 0));
    UInt32 n = 0;
    const auto lines = model_lines(model, &n);
    EXPECT_EQ(n, 3u);
    const auto script = Read3dScript(joined(lines));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(script.problems.empty()) << script.problems.front();
    std::vector<std::string> heads;
    std::vector<std::size_t> counts;
    for (const auto& body : script.bodies) {
        heads.push_back(body.material);
        counts.push_back(body.triangles.size());
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"M_", "uMat[1]", "uMat[2]", "uMat[3]", "M_", "uMat[1]",
                                               "uMat[2]", "uMat[3]"}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0, 0, 1, 0, 2, 0, 0}));
    // A material that no face of the mesh uses: its head followed directly by the end of body.
    auto empty = std::search(lines.begin(), lines.end(), BodyHead.begin(), BodyHead.end());
    ASSERT_NE(empty, lines.end());
    // Finds the body in the first mesh, where no face has material index 0. The body of the second
    // mesh with the same head does hold faces.
    const auto second = std::find(lines.begin(), lines.end(), "material uMat[1]");
    ASSERT_NE(second, lines.end());
    // Seven lines: the six of BodyHead and the end of the body, with no point, edge or polygon
    // between them.
    EXPECT_EQ(std::vector<std::string>(second + 1, second + 8),
              (std::vector<std::string>{BodyHead[0], BodyHead[1], BodyHead[2], BodyHead[3], BodyHead[4],
                                        BodyHead[5], "BODY -1"}));
}

// A name in the script is the model's name followed by the material's index from 0, which keeps
// equal names apart. A texture's name loses its last four characters first: "wood.jpg" of material
// 3 becomes "wood3".
TEST(Script3d, MaterialManagerWithTexturesInMaterialOrder) {
    Model3ds model;
    model.materials = {material("stone", "stone.png"), material("plain"), material("glass"),
                       material("oak", "wood.jpg")};
    const auto lines = model_lines(model);
    // The number after the name counts the textures, not the materials: "wood3" gets 2 as the
    // second texture, although its material has index 3.
    EXPECT_EQ(starting(lines, "\tDEFINE TEXTURE"),
              (std::vector<std::string>{"\tDEFINE TEXTURE \"stone0\" 1, 2.000000, 3.000000, 0, 0.500000",
                                        "\tDEFINE TEXTURE \"wood3\" 2, 2.000000, 3.000000, 0, 0.500000"}));
    EXPECT_EQ(starting(lines, "\t\tIND(TEXTURE"),
              (std::vector<std::string>{"\t\tIND(TEXTURE, \"stone0\")", "\t\tIND(TEXTURE, \"wood3\")"}));
    EXPECT_EQ(
        starting(lines, "\tDEFINE MATERIAL"),
        (std::vector<std::string>{"\tDEFINE MATERIAL \"stone0\" 20,", "\tDEFINE MATERIAL \"plain1\" 20,",
                                  "\tDEFINE MATERIAL \"glass2\" 20,", "\tDEFINE MATERIAL \"oak3\" 20,"}));
    // The material "oak" (index 3) ends with its texture; "glass" with none.
    const auto oak = std::find(lines.begin(), lines.end(), "\tDEFINE MATERIAL \"oak3\" 20,");
    // A definition takes nine lines: its head at offset 0 and the texture reference, or 0 without
    // a texture, at offset 8.
    ASSERT_LT(oak + 9, lines.end());
    EXPECT_EQ(*(oak + 8), "\t\tIND(TEXTURE, \"wood3\")");
    const auto glass = std::find(lines.begin(), lines.end(), "\tDEFINE MATERIAL \"glass2\" 20,");
    EXPECT_EQ(*(glass + 8), "\t\t0");
    // The last material's texture reference ends the definitions, so what follows up to "else" is
    // the assignment of uMat. It runs from the highest index down to 1.
    EXPECT_EQ(between(lines, "\t\tIND(TEXTURE, \"wood3\")", "else"),
              (std::vector<std::string>{
                  "", "\tuMat[4] = ind(MATERIAL, \"oak3\")", "\tuMat[3] = ind(MATERIAL, \"glass2\")",
                  "\tuMat[2] = ind(MATERIAL, \"plain1\")", "\tuMat[1] = ind(MATERIAL, \"stone0\")"}));
    // The other branch must fill the same elements, since the bodies refer to uMat[i] whichever
    // branch the script took.
    EXPECT_EQ(between(lines, "else", "endif"),
              (std::vector<std::string>{"\tuMat[4] = mat_4", "\tuMat[3] = mat_3", "\tuMat[2] = mat_2",
                                        "\tuMat[1] = mat_1"}));
    EXPECT_EQ(lines.back(), "!! there were 0 invalid faces");
}

// Covers values outside 0 to 1, a value that is not a number, and the coefficients that are
// computed from the colours.
TEST(Script3d, MaterialValuesAreClampedAndAveraged) {
    Material3ds m = material("brick");
    m.ambient = {1.5f, -0.2f, 0.5f};
    m.diffuse = {0.3f, 0.6f, 0.9f};
    m.specular = {0.1f, 0.2f, 0.3f};
    m.shininess = 0.4f;
    m.transparency = 0.25f;
    m.transparency_falloff = 0.5f;
    m.self_illum = 1;
    Material3ds dull = material("dull");
    dull.ambient = {std::nanf(""), 2.0f, -1.0f};
    dull.shininess = 0.1f;
    dull.transparency_falloff = 0.5f; // ignored without transparency
    Model3ds model;
    model.materials = {m, dull};
    const auto lines = model_lines(model);
    const auto brick = std::find(lines.begin(), lines.end(), "\tDEFINE MATERIAL \"brick0\" 20,");
    ASSERT_LT(brick + 10, lines.end());
    // The colour is clamped per channel: 1.5, -0.2, 0.5 become 1, 0, 0.5. The coefficients average
    // the channels before clamping: (1.5 - 0.2 + 0.5) / 3 = 0.6 for ambient, where clamped
    // channels would give 0.5. Diffuse gives 1.8 / 3 = 0.6 and specular 0.6 / 3 = 0.2. Shininess
    // is written times 100, so 0.4 becomes 40.
    EXPECT_EQ(
        std::vector<std::string>(brick, brick + 10),
        (std::vector<std::string>{"\tDEFINE MATERIAL \"brick0\" 20,", "\t\t1.000000, 0.000000, 0.500000,",
                                  "\t\t0.600000, 0.600000, 0.200000, 0.250000,", "\t\t40.000000, -2.000000,",
                                  "\t\t0.100000, 0.200000, 0.300000,", "\t\t0.700000, 0.700000, 0.700000,",
                                  "\t\t30.000000,", "\t\t0, 1,", "\t\t0", ""}));
    const auto d = std::find(lines.begin(), lines.end(), "\tDEFINE MATERIAL \"dull1\" 20,");
    ASSERT_LT(d + 10, lines.end());
    // The channel that is not a number is written as 0, and so is the ambient coefficient, because
    // the average over such a channel is not a number either. With transparency 0 the attenuation
    // after the shininess stays 0 in spite of the falloff of 0.5.
    EXPECT_EQ(std::vector<std::string>(d + 1, d + 7),
              (std::vector<std::string>{"\t\t0.000000, 1.000000, 0.000000,",
                                        "\t\t0.000000, 0.600000, 0.100000, 0.000000,",
                                        "\t\t10.000000, 0.000000,", "\t\t0.100000, 0.100000, 0.100000,",
                                        "\t\t0.000000, 0.000000, 0.000000,", "\t\t0.000000,"}));
}

// A face that is left out must leave no trace except in the count: no polygon, no normal and no
// points of its own.
TEST(Script3d, InvalidFacesAreCountedAndWrittenNowhere) {
    struct Case {
        const char* what;
        Face3ds face;
        std::vector<Vertex3ds> extra;
        bool valid;
    };
    // Vertices 0..2 form a good triangle; 3 lies on the line through 0 and 1; 4 equals 0;
    // 5 lies 1e-10 from 0.
    const std::vector<Vertex3ds> base = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0),
                                         V(2, 0, 0), V(0, 0, 0), V(1e-10f, 0, 0)};
    // The base list has six vertices, so index 6 lies past the mesh unless the case adds an extra
    // one, which then becomes number 6. Scaled by 1000, as the round-trip test does, 1e-10 becomes
    // 1e-7 and stays below 1e-6, while 1e38 exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {"good", F(0, 1, 2), {}, true},
        {"collinear", F(0, 1, 3), {}, false},
        {"coincident corners", F(0, 4, 2), {}, false},
        {"same index twice", F(0, 0, 2), {}, false},
        {"corners closer than 1e-6 after scaling", F(0, 5, 2), {}, false},
        {"vertex index past the mesh", F(0, 1, 6), {}, false},
        {"vertex index far past the mesh", F(60000, 1, 2), {}, false},
        {"corner not a number", F(0, 1, 6), {V(std::nanf(""), 1, 1)}, false},
        {"corner overflows when scaled", F(0, 1, 6), {V(1e38f, 1, 1)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model3ds model;
        auto vertices = base;
        vertices.insert(vertices.end(), c.extra.begin(), c.extra.end());
        // A good face goes first in every case, so the expected numbers of PGON and VECT lines are
        // 1 or 2 and a script that lost everything would not pass.
        model.meshes.push_back(mesh(vertices, {F(0, 2, 1), c.face}));
        const auto lines = model_lines(model);
        EXPECT_EQ(lines.back(), std::string("!! there were ") + (c.valid ? "0" : "1") + " invalid faces");
        EXPECT_EQ(starting(lines, "PGON").size(), c.valid ? 2u : 1u);
        EXPECT_EQ(starting(lines, "VECT").size(), c.valid ? 2u : 1u);
        if (!c.valid) {
            // The three points are those of the good face; corners used by the invalid face alone
            // are not written.
            EXPECT_EQ(starting(lines, "VERT").size(), 3u);
        }
    }
    // The count runs over all meshes of the model.
    Model3ds model;
    // One invalid face here (on a line) and two in the next mesh (coincident corners, index 9 of
    // six vertices) add up to 3. The second mesh has no valid face at all and still counts.
    model.meshes.push_back(mesh(base, {F(0, 1, 3), F(0, 1, 2)}));
    model.meshes.push_back(mesh(base, {F(0, 4, 2), F(0, 1, 9)}));
    EXPECT_EQ(model_lines(model).back(), "!! there were 3 invalid faces");
}

// Two faces sharing the edge from (0,0,0) to (1,0,0) in opposite directions; the second face is
// turned about that edge so that the normals are `degrees` apart (k scales the turned corner).
Model3ds hinge(double degrees, float k = 1.0f) {
    // The first face has the normal (0,0,1). At 0 degrees the turned corner is (0.5,-1,0) and the
    // second normal is (0,0,1) as well; at 90 degrees the corner is (0.5,0,1) and the normal
    // (0,1,0). The factor k changes the length of the normal and not its direction.
    const double r = degrees * 3.141592653589793 / 180.0;
    const auto y = static_cast<float>(-std::cos(r)) * k;
    const auto z = static_cast<float>(std::sin(r)) * k;
    Model3ds model;
    model.meshes.push_back(
        mesh({V(0, 0, 0), V(1, 0, 0), V(0.5f, 1, 0), V(0.5f, y, z)}, {F(0, 1, 2), F(1, 0, 3)}));
    return model;
}

// The last number of an EDGE line is 2 for a smooth edge and 0 otherwise. The angle must be
// strictly below the limit: 90 degrees is sharp at a limit of 90 and smooth at 91. An edge with
// one face stays 0.
TEST(Script3d, SharedEdgeIsSmoothBelowTheSmoothingAngle) {
    struct Case {
        const char* what;
        Model3ds model;
        Int32 smoothing;
        const char* status;
    };
    const Case cases[] = {
        {"30 degrees", hinge(30), 45, "2"},
        {"60 degrees", hinge(60), 45, "0"},
        // sqrt of the normal's squared length rounds up in single precision for this size, so the
        // computed angle is not below 45.
        {"45 degrees", hinge(45, 3.0f), 45, "0"},
        {"exactly the smoothing angle", hinge(90), 90, "0"},
        {"just below", hinge(90), 91, "2"},
        {"flat", hinge(0), 45, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = model_lines(c.model, nullptr, c.smoothing);
        // Vertex numbers: 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 4; the shared edge is the first record.
        EXPECT_EQ(starting(lines, "EDGE"),
                  (std::vector<std::string>{std::string("EDGE 1,2,-1,-1,") + c.status, "EDGE 2,3,-1,-1,0",
                                            "EDGE 1,3,-1,-1,0", "EDGE 1,4,-1,-1,0", "EDGE 2,4,-1,-1,0"}));
        // Smoothing touches the edge status alone, so the polygons are the same in all cases. Both
        // faces use record 1, the second as -1 because it runs from point 2 to point 1.
        EXPECT_EQ(starting(lines, "PGON"),
                  (std::vector<std::string>{"PGON 3,1,0,1,2,-3", "PGON 3,2,0,-1,4,-5"}));
    }
}

// One record serves at most one face per direction. These two faces run the shared edge the same
// way, so it is written twice and the two triangles have six records, where a properly shared edge
// would leave five.
TEST(Script3d, EdgesRunInTheSameDirectionAreRepaired) {
    Model3ds model;
    // Both faces run the edge 0 -> 1.
    model.meshes.push_back(
        mesh({V(0, 0, 0), V(1, 0, 0), V(0.5f, 1, 0), V(0.5f, 0, 1)}, {F(0, 1, 2), F(0, 1, 3)}));
    const auto lines = model_lines(model);
    EXPECT_EQ(starting(lines, "EDGE"),
              (std::vector<std::string>{"EDGE 1,2,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0",
                                        "EDGE 1,2,-1,-1,0", "EDGE 2,4,-1,-1,0", "EDGE 1,4,-1,-1,0"}));
    // After the re-pairing the first record holds the later face and the fourth the earlier one.
    EXPECT_EQ(starting(lines, "PGON"), (std::vector<std::string>{"PGON 3,1,0,4,2,-3", "PGON 3,2,0,1,5,-6"}));
}

// Face 0 has the normal (0,0,1) and face 1 (0,1,0), 90 degrees apart. Face 2 points along
// (0,0.1,1), about 5.7 degrees from face 0, so it takes the place beside face 0, although face 1
// comes earlier in the mesh. That is below 45 degrees, hence the status 2.
TEST(Script3d, ThreeFacesOnOneEdgePairTheClosestNormals) {
    Model3ds model;
    // Face 0 runs 0 -> 1; faces 1 and 2 run 1 -> 0, face 2 almost in the plane of face 0.
    model.meshes.push_back(mesh({V(0, 0, 0), V(1, 0, 0), V(0.5f, 1, 0), V(0.5f, 0, 1), V(0.5f, -1, 0.1f)},
                                {F(0, 1, 2), F(1, 0, 3), F(1, 0, 4)}));
    const auto lines = model_lines(model);
    // Eight records: two unshared edges for each of the three faces, and two for the edge 0-1.
    EXPECT_EQ(starting(lines, "EDGE"),
              (std::vector<std::string>{"EDGE 1,2,-1,-1,2", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0",
                                        "EDGE 1,4,-1,-1,0", "EDGE 2,4,-1,-1,0", "EDGE 1,2,-1,-1,0",
                                        "EDGE 1,5,-1,-1,0", "EDGE 2,5,-1,-1,0"}));
    // The first record of the edge 0-1 ends with faces 0 and 2 (the closest normals, smooth), the
    // second with face 1 alone.
    EXPECT_EQ(starting(lines, "PGON"),
              (std::vector<std::string>{"PGON 3,1,0,1,2,-3", "PGON 3,2,0,-6,4,-5", "PGON 3,3,0,-1,7,-8"}));
}

// Points are numbered by first use in the body, so mesh vertices 5, 2 and 9 become 1, 2 and 3, and
// the seven unused ones are not written.
TEST(Script3d, PolygonLineOfTheFirstFace) {
    std::vector<Vertex3ds> vertices(10, V(0, 0, 0));
    vertices[5] = V(0, 0, 0);
    vertices[2] = V(1, 0, 0);
    vertices[9] = V(0, 1, 0);
    Model3ds model;
    model.meshes.push_back(mesh(vertices, {F(5, 2, 9)}));
    const auto lines = model_lines(model);
    EXPECT_EQ(starting(lines, "VERT"),
              (std::vector<std::string>{"VERT 0.000000,0.000000,0.000000", "VERT 1.000000,0.000000,0.000000",
                                        "VERT 0.000000,1.000000,0.000000"}));
    // An edge record starts at the lower mesh index, not at the lower point number: the edge
    // between vertices 2 and 5 is "EDGE 2,1". The face runs it from 5 to 2, hence the -1 in its
    // polygon; the closing edge from 9 to 5 gives -3 in the same way.
    EXPECT_EQ(starting(lines, "EDGE"),
              (std::vector<std::string>{"EDGE 2,1,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0"}));
    EXPECT_EQ(starting(lines, "PGON"), std::vector<std::string>{"PGON 3,1,0,-1,2,-3"});
}

TEST(Script3d, TextureCoordinatesGiveTeveAndNumbersRestartPerBody) {
    Model3ds model;
    model.materials = {material("a"), material("b")};
    // Vertex 0 is used by both bodies; the list of coordinates lacks vertex 3.
    model.meshes.push_back(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(-1, 0, 0)},
                                {F(0, 1, 2, 0), F(0, 2, 3, 1)}, {{0.25f, 0.5f}, {1, 0}, {0, 1}}));
    model.meshes.push_back(mesh({V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}, {F(0, 1, 2, 1)}));
    const auto lines = model_lines(model);
    // The first EDGE line serves as the end mark because each body numbers its points from 1
    // again, so both bodies of this mesh open their edges with "1,2".
    EXPECT_EQ(between(lines, "material uMat[1]", "EDGE 1,2,-1,-1,0"),
              (std::vector<std::string>{BodyHead[0], BodyHead[1], BodyHead[2], BodyHead[3], BodyHead[4],
                                        BodyHead[5], "TEVE 0.000000,0.000000,0.000000,0.250000,0.500000",
                                        "TEVE 1.000000,0.000000,0.000000,1.000000,0.000000",
                                        "TEVE 0.000000,1.000000,0.000000,0.000000,1.000000"}));
    // The second body numbers from 1 again and writes vertex 0 once more; vertex 3 has no
    // coordinate in the list and gets u = v = 0.
    EXPECT_EQ(between(lines, "material uMat[2]", "EDGE 1,2,-1,-1,0"),
              (std::vector<std::string>{BodyHead[0], BodyHead[1], BodyHead[2], BodyHead[3], BodyHead[4],
                                        BodyHead[5], "TEVE 0.000000,0.000000,0.000000,0.250000,0.500000",
                                        "TEVE 0.000000,1.000000,0.000000,0.000000,1.000000",
                                        "TEVE -1.000000,0.000000,0.000000,0.000000,0.000000"}));
    // The mesh without coordinates writes VERT lines.
    EXPECT_EQ(starting(lines, "VERT").size(), 3u);
}

// Without a mesh there is no body, not even the one for faces without material, yet the materials
// are still counted in n.
TEST(Script3d, MaterialsWithoutMeshes) {
    Model3ds model;
    model.materials = {material("a"), material("b")};
    UInt32 n = 0;
    const auto lines = model_lines(model, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_TRUE(starting(lines, "material").empty());
    // The line with the count follows the heading directly.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{Rule, "! 3D Datas", Rule, "!! there were 0 invalid faces"}));
}

// The names end up inside quoted strings of the script, so a double quote becomes a single one and
// each control byte a space. Percent signs and bytes from 0x80 up pass unchanged.
TEST(Script3d, NamesFromTheModelAreQuotedAndCut) {
    struct Case {
        const char* what;
        std::string name;
        std::string texture;
        std::string material_literal;
        std::string texture_literal;
    };
    const std::string long_name(300, 'n');
    // The two-byte character begins at byte 128, so a cut at 128 bytes would fall in its middle.
    // It is dropped as a whole and 127 letters remain.
    const std::string utf8_long = std::string(127, 'a') + "\xC3\xB8" + "tail";
    // The cut at 128 bytes comes before the index is added, so the longest literal here has 129
    // characters. A texture name of four characters or fewer leaves nothing but the index. The
    // last literal is written in two pieces because a hex escape takes all hex digits that follow
    // it and would swallow the 0.
    const Case cases[] = {
        {"plain", "Brick", "brick.jpg", "Brick0", "brick0"},
        {"quote and control bytes", "Say \"hi\"\t\x01!", "a\"b\n.png", "Say 'hi'  !0", "a'b 0"},
        {"format text", "%s%n%d", "%n.bmp", "%s%n%d0", "%n0"},
        {"long", long_name, long_name + ".jpg", std::string(128, 'n') + "0", std::string(128, 'n') + "0"},
        {"UTF-8 not split", utf8_long, "", std::string(127, 'a') + "0", ""},
        {"texture of four characters", "m", ".jpg", "m0", "0"},
        {"texture shorter than four characters", "m", "ab", "m0", "0"},
        {"Latin-1 bytes as they are", "B\xF8k", "tr\xE6.gif", "B\xF8k0",
         "tr\xE6"
         "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Model3ds model;
        Material3ds m = material(c.name, c.texture);
        model.materials = {m};
        const auto lines = model_lines(model);
        EXPECT_EQ(starting(lines, "\tDEFINE MATERIAL").front(),
                  "\tDEFINE MATERIAL \"" + c.material_literal + "\" 20,");
        EXPECT_EQ(starting(lines, "\tuMat[1] = ind").front(),
                  "\tuMat[1] = ind(MATERIAL, \"" + c.material_literal + "\")");
        // Without a texture no DEFINE TEXTURE line is written, and front() on the empty list would
        // be undefined.
        if (!c.texture.empty()) {
            EXPECT_EQ(starting(lines, "\tDEFINE TEXTURE").front(),
                      "\tDEFINE TEXTURE \"" + c.texture_literal + "\" 1, 2.000000, 3.000000, 0, 0.500000");
            EXPECT_EQ(starting(lines, "\t\tIND(TEXTURE").front(),
                      "\t\tIND(TEXTURE, \"" + c.texture_literal + "\")");
        }
        // The cast matters where char is signed: a byte such as 0xF8 would be negative there and
        // fail the comparison with 0x20.
        for (const auto& l : lines)
            for (char ch : l)
                EXPECT_TRUE(ch == '\t' || static_cast<unsigned char>(ch) >= 0x20) << l;
    }
}

TEST(Script3d, FaceNormalAndNormalize) {
    Vec3d n;
    // The cross product (2,0,0) x (0,3,0) is (0,0,6); the result has length 1 and points to the
    // side from which the corners run counter-clockwise.
    face_normal(n, {0, 0, 0}, {2, 0, 0}, {0, 3, 0});
    EXPECT_DOUBLE_EQ(n.x, 0.0);
    EXPECT_DOUBLE_EQ(n.y, 0.0);
    EXPECT_DOUBLE_EQ(n.z, 1.0);
    // The length is rounded to single precision before it divides.
    Vec3d v{1, 1, 0};
    normalize_vector(v);
    // Compared exactly, because EXPECT_DOUBLE_EQ allows a few units in the last place and the
    // point here is which precision the divisor had.
    EXPECT_EQ(v.x, 1.0 / static_cast<double>(static_cast<float>(std::sqrt(2.0))));
    EXPECT_DOUBLE_EQ(normals_angle({0, 0, 1}, {0, 1, 0}), 90.0);
    // Vectors of unequal length in the same direction must give 0. The plain dot product is 2
    // here, outside the range of an arc cosine.
    EXPECT_DOUBLE_EQ(normals_angle({0, 0, 1}, {0, 0, 2}), 0.0);
    // A normal that is not a number counts as the largest possible angle, so such a face is the
    // last choice as a neighbour.
    EXPECT_DOUBLE_EQ(normals_angle({0, 0, 1}, {std::nan(""), 0, 0}), 180.0);
}

} // namespace
