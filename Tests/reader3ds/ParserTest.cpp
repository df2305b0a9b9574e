/*
 * Builds 3DS files in memory, parses them with parse_3ds and checks the model, the return value
 * and the trace lines. Well-formed models come from the fixture's make_3ds, write_material and
 * write_mesh; unusual ones are put together chunk by chunk with Writer, whose nested calls mirror
 * the nesting of the chunks, or have a size field patched afterwards. Tables of cases cover empty
 * input, material groups, colours and percentages. Where the trace matters, a CaptureSink collects
 * its lines, and it can also be told to throw in the middle of a parse.
 */
#include "reader3ds/Parser3ds.hpp"

#include "CaptureSink.hpp"
#include "Writer3ds.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using fixture3ds::CaptureSink;
using fixture3ds::GroupSpec;
using fixture3ds::MaterialSpec;
using fixture3ds::MeshSpec;
using fixture3ds::Writer;
using Bytes = std::vector<UInt8>;

// A material with every field set to something other than its initial value. The ambient and
// specular colours are on the 0 to 255 scale and are read back divided by 255, so 51 becomes 0.2;
// the diffuse colour is given as fractions and comes back unchanged. The percentages 45 and 10 are
// read as 0.45 and 0.1.
MaterialSpec red() {
    MaterialSpec m;
    m.name = "Red";
    m.ambient = {255, 0, 51};
    m.diffuse = {0.5f, 0.25f, 1.0f};
    m.specular = {0, 255, 0};
    m.shininess_percent = 45;
    m.transparency = 0.125f;
    m.falloff_percent = 10;
    m.self_illum = true;
    m.texture = "bricks.jpg";
    m.u_scale = 2.0f;
    m.v_scale = 3.0f;
    m.angle = 45.0f;
    return m;
}

MaterialSpec plain(const std::string& name) {
    MaterialSpec m;
    m.name = name;
    return m;
}

// A four-cornered sheet split along its diagonal. The fourth number of a face is its flags, 3 and
// 5 here, so that a mix-up of the two faces shows. No group is set: unless a test adds one, both
// faces stay without a material.
MeshSpec two_triangles(const std::string& name) {
    MeshSpec m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, -0.5f}};
    m.faces = {{0, 1, 2, 3}, {0, 2, 3, 5}};
    m.tex_coords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return m;
}

// Without a sink the parser gets a null pointer, which turns the trace off.
bool parse(Model3ds& model, const Bytes& bytes, CaptureSink* sink = nullptr) {
    return parse_3ds(model, bytes, sink);
}

TEST(Parser3ds, ReadsEveryFieldOfMaterialsAndMeshes) {
    MeshSpec a = two_triangles("A");
    // The group names just the second face, so one mesh shows both a face with a material and a
    // face without.
    a.groups = {GroupSpec{"Red", {1}}};
    MeshSpec b = fixture3ds::make_box("B", 10, 20, 2, 3, "Grey");
    const Bytes bytes = fixture3ds::make_3ds({red(), plain("Grey")}, {a, b});
    Model3ds model;
    ASSERT_TRUE(parse(model, bytes));

    ASSERT_EQ(model.materials.size(), 2u);
    const Material3ds& m = model.materials[0];
    EXPECT_EQ(m.name, "Red");
    EXPECT_EQ(m.ambient[0], 1.0f);
    EXPECT_EQ(m.ambient[1], 0.0f);
    EXPECT_EQ(m.ambient[2], 51.0f / 255.0f);
    EXPECT_EQ(m.diffuse, (std::array<float, 3>{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(m.specular, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(m.shininess, 0.45f) << "from 0xA041, not from 0xA040";
    EXPECT_EQ(m.transparency, 0.125f);
    EXPECT_EQ(m.transparency_falloff, 0.1f);
    EXPECT_EQ(m.self_illum, 1);
    EXPECT_EQ(m.texture_map.file_name, "bricks.jpg");
    EXPECT_EQ(m.texture_map.u_scale, 2.0f);
    EXPECT_EQ(m.texture_map.v_scale, 3.0f);
    EXPECT_EQ(m.texture_map.angle, 45.0f);
    EXPECT_EQ(model.materials[1].self_illum, 0);
    EXPECT_TRUE(model.materials[1].texture_map.file_name.empty());

    ASSERT_EQ(model.meshes.size(), 2u);
    const Mesh3ds& ma = model.meshes[0];
    ASSERT_EQ(ma.vertices.size(), 4u);
    EXPECT_EQ(ma.vertices[2].z, 0.5f);
    EXPECT_EQ(ma.vertices[3].z, -0.5f);
    ASSERT_EQ(ma.faces.size(), 2u);
    EXPECT_EQ(ma.faces[1].a, 0);
    EXPECT_EQ(ma.faces[1].b, 2);
    EXPECT_EQ(ma.faces[1].c, 3);
    EXPECT_EQ(ma.faces[1].flags, 5);
    EXPECT_EQ(ma.faces[0].material, NoMaterial3ds) << "a face that no group names";
    EXPECT_EQ(ma.faces[1].material, 0);
    ASSERT_EQ(ma.tex_coords.size(), 4u);
    EXPECT_EQ(ma.tex_coords[2].u, 1.0f);
    EXPECT_EQ(ma.tex_coords[3].v, 1.0f);
    const Mesh3ds& mb = model.meshes[1];
    EXPECT_EQ(mb.vertices.size(), 8u);
    EXPECT_EQ(mb.faces.size(), 12u);
    EXPECT_TRUE(mb.tex_coords.empty());
    for (const Face3ds& f : mb.faces)
        EXPECT_EQ(f.material, 1);
    // The box starts at x = 10 with a size of 2 and a height of 3, so its last corner has x = 12
    // and z = 3.
    EXPECT_EQ(mb.vertices[7].x, 12.0f);
    EXPECT_EQ(mb.vertices[7].z, 3.0f);
}

// The parser adds to the model and does not clear it. Indices count from the start of the model's
// lists: "Held" keeps index 0, "New" becomes 1, and the mesh that is read becomes meshes[1]. A
// caller reusing a model must therefore not expect file-relative indices.
TEST(Parser3ds, AppendsToWhatTheModelHeld) {
    Model3ds model;
    model.meshes.resize(1);
    model.materials.emplace_back();
    model.materials.back().name = "Held";
    MeshSpec a = two_triangles("A");
    a.groups = {GroupSpec{"Held", {0, 1}}};
    ASSERT_TRUE(parse(model, fixture3ds::make_3ds({plain("New")}, {a})));
    ASSERT_EQ(model.materials.size(), 2u);
    ASSERT_EQ(model.meshes.size(), 2u);
    EXPECT_EQ(model.meshes[1].faces[0].material, 0) << "materials held before are known to groups";
}

// An editor chunk holding one mesh, as bytes that begin with it.
Bytes editor_only() {
    Writer w;
    w.chunk(0x3D3D, [&] { fixture3ds::write_mesh(w, two_triangles("E")); });
    return w.bytes;
}

TEST(Parser3ds, EditorChunkFirstIsReadAsIfInsideTheMainChunk) {
    Model3ds model;
    ASSERT_TRUE(parse(model, editor_only()));
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].vertices.size(), 4u);
}

TEST(Parser3ds, SubChunkReachingBeyondItsParentIsReadToItsOwnEnd) {
    // The editor chunk's size ends inside its first named object: that object's mesh is still read
    // up to the object's own end, and the editor's walk then stops before the second object.
    Writer w;
    w.chunk(0x3D3D, [&] {
        fixture3ds::write_mesh(w, two_triangles("A"));
        fixture3ds::write_mesh(w, two_triangles("B"));
    });
    // The size field stands at offset 2, behind the two-byte ID, and counts the 6-byte header as
    // well. With 6 + 10, the editor chunk claims just 10 bytes of contents: the header of object
    // "A" and 4 bytes more. The object's own, larger size then decides how far its mesh is read.
    w.patch_u32(2, 6 + 10);
    Model3ds model;
    ASSERT_TRUE(parse(model, w.bytes));
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].vertices.size(), 4u);
    EXPECT_EQ(model.meshes[0].faces.size(), 2u);
}

struct EmptyCase {
    const char* what;
    Bytes bytes;
};

class EmptyResults : public ::testing::TestWithParam<EmptyCase> {};

// Input in which nothing is recognised is not an error: the parser returns true and adds nothing.
// A caller that needs a model has to look at the lists and not just at the result.
TEST_P(EmptyResults, GiveAnEmptyModelAndTrue) {
    Model3ds model;
    EXPECT_TRUE(parse(model, GetParam().bytes)) << GetParam().what;
    EXPECT_TRUE(model.meshes.empty()) << GetParam().what;
    EXPECT_TRUE(model.materials.empty()) << GetParam().what;
}

// The file starts with a named object chunk, which is neither the main chunk nor the editor chunk.
// The parser decides by the first chunk alone and does not search on for a main chunk behind it.
Bytes other_first_chunk() {
    Writer w;
    w.chunk(0x4000, [&] { w.str("x"); });
    // A whole model behind it is not looked at.
    const Bytes rest = fixture3ds::make_3ds({plain("M")}, {two_triangles("A")});
    w.bytes.insert(w.bytes.end(), rest.begin(), rest.end());
    return w.bytes;
}

// Writes a false size into the main chunk's header and leaves the rest of the file whole. Sizes 0
// and 5 are smaller than the 6-byte header itself, and 6 leaves no room for contents; in all three
// cases the material and mesh behind the header must stay unread.
Bytes main_with_size(UInt32 size) {
    Bytes b = fixture3ds::make_3ds({plain("M")}, {two_triangles("A")});
    Writer w;
    w.bytes = b;
    w.patch_u32(2, size);
    return w.bytes;
}

INSTANTIATE_TEST_SUITE_P(Parser3ds, EmptyResults,
                         ::testing::Values(EmptyCase{"no bytes", {}},
                                           EmptyCase{"five bytes", {0x4D, 0x4D, 6, 0, 0}},
                                           EmptyCase{"another first chunk", other_first_chunk()},
                                           EmptyCase{"main chunk of size 0", main_with_size(0)},
                                           EmptyCase{"main chunk of size 5", main_with_size(5)},
                                           EmptyCase{"main chunk of size 6", main_with_size(6)}),
                         TestSupport::NameBy<&EmptyCase::what>());

// A group's name is looked up while its mesh is being read, among the materials known by then.
// "Late" is written after the mesh that uses it, so the lookup fails and the parse stops there.
// What was finished earlier stays in the model, which means that a false result does not imply an
// empty model.
TEST(Parser3ds, GroupNamingALaterMaterialFailsAndKeepsWhatCameBefore) {
    MeshSpec bad = two_triangles("Bad");
    bad.groups = {GroupSpec{"Late", {0}}};
    Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            fixture3ds::write_material(w, plain("Early"));
            fixture3ds::write_mesh(w, two_triangles("Good"));
            fixture3ds::write_mesh(w, bad);
            fixture3ds::write_material(w, plain("Late"));
            fixture3ds::write_mesh(w, two_triangles("After"));
        });
    });
    Model3ds model;
    EXPECT_FALSE(parse(model, w.bytes));
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].name, "Early");
    ASSERT_EQ(model.meshes.size(), 1u) << "the failing mesh and everything after it is dropped";
}

// The names give the materials 0 "Same", 1 "Other" and 2 "Same". The first group sets both faces
// to 2, the last match; the second group then overwrites face 1 with 1.
TEST(Parser3ds, GroupsTakeTheLastMaterialOfTheNameAndTheLastGroupOfAFace) {
    MeshSpec a = two_triangles("A");
    a.groups = {GroupSpec{"Same", {0, 1}}, GroupSpec{"Other", {1}}};
    Model3ds model;
    ASSERT_TRUE(parse(model, fixture3ds::make_3ds({plain("Same"), plain("Other"), plain("Same")}, {a})));
    EXPECT_EQ(model.meshes[0].faces[0].material, 2) << "the later of two materials of the same name";
    EXPECT_EQ(model.meshes[0].faces[1].material, 1) << "the second group that names the face";
}

TEST(Parser3ds, GroupNamesCompareBytesExactly) {
    MeshSpec a = two_triangles("A");
    a.groups = {GroupSpec{"red", {0}}};
    Model3ds model;
    // The three materials differ from "red" in case, by a trailing space and by a missing letter.
    // None may match, so the parse fails and the mesh is dropped.
    EXPECT_FALSE(parse(model, fixture3ds::make_3ds({plain("Red"), plain("red "), plain("re")}, {a})));
    EXPECT_TRUE(model.meshes.empty());
}

// A mesh of two faces whose 0x4130 chunk is given raw.
Bytes mesh_with_group_bytes(const std::vector<UInt8>& group_contents,
                            const std::vector<std::string>& materials) {
    Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            for (const std::string& name : materials)
                fixture3ds::write_material(w, plain(name));
            w.chunk(0x4000, [&] {
                w.str("A");
                w.chunk(0x4100, [&] {
                    w.chunk(0x4120, [&] {
                        // The count of 2 is followed by the faces 0 1 2 and 0 2 3, each with flags
                        // 0. The mesh has no vertex chunk at all, since the groups are checked
                        // against the number of faces.
                        w.u16(2).u16(0).u16(1).u16(2).u16(0).u16(0).u16(2).u16(3).u16(0);
                        // The group chunk lies inside the face chunk, behind the face data,
                        // because its entries are indices into the faces just read.
                        w.chunk(0x4130, [&] {
                            w.bytes.insert(w.bytes.end(), group_contents.begin(), group_contents.end());
                        });
                    });
                });
            });
        });
    });
    return w.bytes;
}

// The contents are a zero-terminated name, a 16-bit count and that many 16-bit face indices, low
// byte first. Thus 'M', 0, 2, 0, 0, 0, 1, 0 means material "M" for two faces, 0 and 1.
struct GroupCase {
    const char* what;
    Bytes contents;
    bool ok;
};

class MaterialGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(MaterialGroups, FailOrAssign) {
    Model3ds model;
    EXPECT_EQ(parse(model, mesh_with_group_bytes(GetParam().contents, {"M"})), GetParam().ok)
        << GetParam().what;
    // A failing group takes the whole mesh with it: the mesh is not left in the model with some of
    // its faces assigned.
    EXPECT_EQ(model.meshes.size(), GetParam().ok ? 1u : 0u) << GetParam().what;
}

// The mesh has two faces, so 0 and 1 are the valid indices and 2 is the first one to fail. A group
// that lists no faces is accepted, provided its material is known.
INSTANTIATE_TEST_SUITE_P(
    Parser3ds, MaterialGroups,
    ::testing::Values(GroupCase{"two faces", {'M', 0, 2, 0, 0, 0, 1, 0}, true},
                      GroupCase{"no faces", {'M', 0, 0, 0}, true},
                      GroupCase{"face index equal to the face count", {'M', 0, 1, 0, 2, 0}, false},
                      GroupCase{"face index far beyond", {'M', 0, 1, 0, 0xFF, 0xFF}, false},
                      GroupCase{"unknown name", {'N', 0, 1, 0, 0, 0}, false},
                      // The count and indices are read from the bytes after the chunk when it is short;
                      // here the group is the last chunk, so they are missing.
                      GroupCase{"count missing", {'M', 0}, false},
                      GroupCase{"name without zero up to the end", {'M', 'M'}, false}),
    TestSupport::NameBy<&GroupCase::what>());

TEST(Parser3ds, MaterialIndexThatAFaceCannotHoldFailsLikeAnUnknownName) {
    // The file's material "X" becomes index 0xFFFE or 0xFFFF after the materials the model held.
    const Bytes file = mesh_with_group_bytes({'X', 0, 1, 0, 0, 0}, {"X"});
    Model3ds last_usable;
    // With 0xFFFE materials held, "X" gets index 0xFFFE, the highest a face accepts. One more held
    // material moves it to 0xFFFF, and the group fails as if the name were unknown.
    last_usable.materials.resize(0xFFFE);
    ASSERT_TRUE(parse(last_usable, file));
    EXPECT_EQ(last_usable.meshes.back().faces[0].material, 0xFFFE);
    Model3ds too_many;
    too_many.materials.resize(0xFFFF);
    EXPECT_FALSE(parse(too_many, file));
    EXPECT_TRUE(too_many.meshes.empty());
    // The new material is still added, making 0xFFFF + 1 entries; it is the group's use of it that
    // fails, not the material itself.
    EXPECT_EQ(too_many.materials.size(), 0x10000u);
}

// A material whose diffuse chunk holds the given colour sub-chunks.
Bytes material_with_colours(const std::vector<std::pair<UInt16, std::array<float, 3>>>& colours) {
    Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0xAFFF, [&] {
            w.chunk(0xA020, [&] {
                for (const auto& [id, c] : colours) {
                    w.chunk(id, [&] {
                        for (float v : c) {
                            // These two kinds store a colour as three bytes, the others as three
                            // floats. The conversion to a byte cuts off the fraction: 0.25 * 255 =
                            // 63.75 is written as 63 and would be read back as about 0.247.
                            if (id == 0x0011 || id == 0x0012)
                                w.u8(static_cast<UInt8>(v * 255.0f));
                            else
                                w.f32(v);
                        }
                    });
                }
            });
        });
    });
    return w.bytes;
}

struct ColourCase {
    const char* what;
    std::vector<std::pair<UInt16, std::array<float, 3>>> chunks;
    std::array<float, 3> expected;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

// The linear kinds 0x0012 and 0x0013 win over 0x0010 and 0x0011 wherever they stand in the chunk.
// Between two chunks of the same standing the later one counts, whether it holds bytes or floats.
TEST_P(Colours, LinearWinsAndTheLastOfAKind) {
    Model3ds model;
    ASSERT_TRUE(parse(model, material_with_colours(GetParam().chunks))) << GetParam().what;
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].diffuse, GetParam().expected) << GetParam().what;
}

const std::array<float, 3> kA = {0.25f, 0.5f, 0.75f};
const std::array<float, 3> kB = {1.0f, 0.0f, 0.5f};
// These components correspond to the whole byte values 255, 0 and 51, so they survive being
// written as bytes and can be compared exactly. Of kA this is not true, so where kA is written as
// bytes the case expects another colour to win.
const std::array<float, 3> kBytes = {1.0f, 0.0f, 51.0f / 255.0f};

INSTANTIATE_TEST_SUITE_P(
    Parser3ds, Colours,
    ::testing::Values(ColourCase{"linear float then float", {{0x0013, kA}, {0x0010, kB}}, kA},
                      ColourCase{"float then linear float", {{0x0010, kB}, {0x0013, kA}}, kA},
                      ColourCase{"linear bytes then bytes", {{0x0012, kBytes}, {0x0011, kA}}, kBytes},
                      ColourCase{"bytes then linear float", {{0x0011, kBytes}, {0x0013, kA}}, kA},
                      ColourCase{"two floats: the last", {{0x0010, kA}, {0x0010, kB}}, kB},
                      ColourCase{"two linear: the last", {{0x0013, kA}, {0x0012, kBytes}}, kBytes},
                      ColourCase{"bytes divided by 255", {{0x0011, kBytes}}, kBytes},
                      ColourCase{"no colour sub-chunk: black", {}, {0.0f, 0.0f, 0.0f}}),
    TestSupport::NameBy<&ColourCase::what>());

Bytes material_with_percentages(const std::vector<std::pair<UInt16, float>>& values) {
    Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0xAFFF, [&] {
            w.chunk(0xA050, [&] {
                for (const auto& [id, v] : values)
                    w.chunk(id, [&] {
                        // The integer kind holds a whole percentage in 16 bits; other IDs,
                        // including the unknown one among the cases, get a float.
                        if (id == 0x0030)
                            w.u16(static_cast<UInt16>(v));
                        else
                            w.f32(v);
                    });
            });
        });
    });
    return w.bytes;
}

struct PercentCase {
    const char* what;
    std::vector<std::pair<UInt16, float>> chunks;
    float expected;
};

class Percentages : public ::testing::TestWithParam<PercentCase> {};

// An integer is divided by 100, so 10 becomes 0.1, while a float is taken as the finished
// fraction. Unlike with colours, neither kind has precedence: the later chunk decides. A chunk of
// another kind is passed over and leaves the transparency at 0.
TEST_P(Percentages, IntegerOverHundredOrFloatAsStored) {
    Model3ds model;
    ASSERT_TRUE(parse(model, material_with_percentages(GetParam().chunks)));
    EXPECT_EQ(model.materials[0].transparency, GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Parser3ds, Percentages,
    ::testing::Values(PercentCase{"int 45", {{0x0030, 45.0f}}, 0.45f},
                      PercentCase{"float 0.45", {{0x0031, 0.45f}}, 0.45f},
                      PercentCase{"int then float", {{0x0030, 10.0f}, {0x0031, 0.75f}}, 0.75f},
                      PercentCase{"float then int", {{0x0031, 0.75f}, {0x0030, 10.0f}}, 0.1f},
                      PercentCase{"neither", {{0x0032, 3.0f}}, 0.0f}),
    TestSupport::NameBy<&PercentCase::what>());

TEST(Parser3ds, MaterialWithoutChunksHasItsInitialValues) {
    Writer w;
    // An entry without any contents still counts as a material, so the indices of the materials
    // that follow it are not shifted.
    w.chunk(0x3D3D, [&] { w.chunk(0xAFFF, [] {}); });
    Model3ds model;
    ASSERT_TRUE(parse(model, w.bytes));
    ASSERT_EQ(model.materials.size(), 1u);
    const Material3ds& m = model.materials[0];
    EXPECT_TRUE(m.name.empty());
    EXPECT_EQ(m.ambient, (std::array<float, 3>{}));
    EXPECT_EQ(m.diffuse, (std::array<float, 3>{}));
    EXPECT_EQ(m.specular, (std::array<float, 3>{}));
    EXPECT_EQ(m.shininess, 0.0f);
    EXPECT_EQ(m.self_illum, 0);
    EXPECT_TRUE(m.texture_map.file_name.empty());
    EXPECT_EQ(m.texture_map.u_scale, 0.0f);
}

TEST(Parser3ds, NamedObjectWithoutMeshAddsOnlyItsTraceLine) {
    Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0x4000, [&] {
            w.str("Lamp");
            // A light is a known chunk whose contents are not read into the model. The expected
            // sizes include headers: the light has 6 + 12 = 18 bytes, the object 6 + 5 + 18 = 29
            // with "Lamp" and its zero, and the editor chunk 6 + 29 = 35.
            w.chunk(0x4600, [&] { w.f32(1).f32(2).f32(3); });
        });
    });
    Model3ds model;
    CaptureSink sink;
    ASSERT_TRUE(parse(model, w.bytes, &sink));
    EXPECT_TRUE(model.meshes.empty());
    const std::vector<std::string> expected = {"Chunk ID: 3d3d (CHUNK_MDATA)",
                                               "Chunk size: 35(23)",
                                               "Chunk ID: 4000 (CHUNK_NAMED_OBJECT)",
                                               "Chunk size: 29(1d)",
                                               "Named object name: Lamp",
                                               "Chunk ID: 4600 (CHUNK_N_DIRECT_LIGHT)",
                                               "Chunk size: 18(12)"};
    EXPECT_EQ(sink.lines, expected);
}

// The second vertex chunk comes after the faces to show that a repeated array continues the
// earlier one instead of replacing it. One vertex and then two give three, so vertices[1] starts
// with 4 and vertices[2] ends with 9.
TEST(Parser3ds, RepeatedArrayChunksAddUpInOrder) {
    Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0x4000, [&] {
            w.str("A");
            w.chunk(0x4100, [&] {
                w.chunk(0x4110, [&] { w.u16(1).f32(1).f32(2).f32(3); });
                w.chunk(0x4120, [&] { w.u16(1).u16(0).u16(1).u16(2).u16(0); });
                w.chunk(0x4110, [&] { w.u16(2).f32(4).f32(5).f32(6).f32(7).f32(8).f32(9); });
                w.chunk(0x4140, [&] { w.u16(1).f32(0.5f).f32(0.5f); });
                w.chunk(0x4140, [&] { w.u16(1).f32(0.25f).f32(0.75f); });
            });
        });
    });
    Model3ds model;
    ASSERT_TRUE(parse(model, w.bytes));
    const Mesh3ds& m = model.meshes.at(0);
    ASSERT_EQ(m.vertices.size(), 3u);
    EXPECT_EQ(m.vertices[0].x, 1.0f);
    EXPECT_EQ(m.vertices[1].x, 4.0f);
    EXPECT_EQ(m.vertices[2].z, 9.0f);
    ASSERT_EQ(m.tex_coords.size(), 2u);
    EXPECT_EQ(m.tex_coords[1].v, 0.75f);
}

// Vertex indices are not checked against the four vertices of the mesh, unlike the face indices in
// material groups. Code that uses the model has to check them before it indexes the vertices.
TEST(Parser3ds, FaceIndicesBeyondTheVerticesStayAsRead) {
    MeshSpec a = two_triangles("A");
    a.faces = {{7, 60000, 65535, 0xFFFF}};
    Model3ds model;
    ASSERT_TRUE(parse(model, fixture3ds::make_3ds({}, {a})));
    const Face3ds& f = model.meshes.at(0).faces.at(0);
    EXPECT_EQ(f.a, 7);
    EXPECT_EQ(f.b, 60000);
    EXPECT_EQ(f.c, 65535);
    EXPECT_EQ(f.flags, 0xFFFF);
}

TEST(Parser3ds, ArraysTraceTheirFirstTwentyEntriesAndTheSummaryCountsAll) {
    MeshSpec a;
    a.name = "Big";
    // Just the first number of an entry changes with i. The constant rest gives each array its own
    // line ending, by which the trace lines of the three arrays can be told apart and counted.
    for (int i = 0; i < 100; ++i) {
        a.vertices.push_back({float(i), 0.5f, 0.5f});
        a.faces.push_back({UInt16(i), 1, 2, 3});
        a.tex_coords.push_back({float(i), 0.25f});
    }
    Model3ds model;
    CaptureSink sink;
    ASSERT_TRUE(parse(model, fixture3ds::make_3ds({}, {a}), &sink));
    // Counts the trace lines that end with the given text and have something in front of it.
    auto ending = [&](const std::string& end) {
        return std::count_if(sink.lines.begin(), sink.lines.end(), [&](const std::string& l) {
            return l.size() > end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0;
        });
    };
    EXPECT_EQ(ending(" 0.5 0.5"), 20) << "vertex lines";
    EXPECT_EQ(ending(" 1 2 3"), 20) << "face lines";
    EXPECT_EQ(ending(" 0.25"), 20) << "texture coordinate lines";
    auto has = [&](const char* line) {
        return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
    };
    // Entries 0 to 19 are traced, so the vertex line beginning with 19 is the last one and that
    // for 20 must be missing.
    EXPECT_TRUE(has("19 0.5 0.5"));
    EXPECT_FALSE(has("20 0.5 0.5"));
    const auto summary = std::find(sink.lines.begin(), sink.lines.end(), "Mesh[0]:");
    // The two lines after the heading must exist before summary[1] and summary[2] are read.
    ASSERT_LE(summary + 3, sink.lines.end());
    EXPECT_EQ(summary[1], "- nVertices: 100");
    EXPECT_EQ(summary[2], "- nFaces: 100");
}

// There is no byte after the last chunk, so a bounds check that is off by one would lose the
// texture coordinates, the last thing in the file, or fail the parse.
TEST(Parser3ds, ModelEndingAtTheLastByteIsReadCompletely) {
    Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            fixture3ds::write_material(w, plain("M"));
            fixture3ds::write_mesh(w, two_triangles("Last"));
        });
    });
    Model3ds model;
    ASSERT_TRUE(parse(model, w.bytes));
    EXPECT_EQ(model.materials.size(), 1u);
    ASSERT_EQ(model.meshes.size(), 1u);
    EXPECT_EQ(model.meshes[0].tex_coords.size(), 4u);
}

TEST(Parser3ds, TraceLinesInTheirFormats) {
    Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            w.chunk(0xAFFF, [&] {
                w.chunk(0xA000, [&] { w.str("Red"); });
                w.chunk(0xA010, [&] { w.chunk(0x0011, [&] { w.u8(255).u8(0).u8(0); }); });
            });
            w.chunk(0x4000, [&] {
                w.str("Box");
                w.chunk(0x4100, [&] {
                    w.chunk(0x4110, [&] {
                        // The values are chosen for the number format of six significant digits:
                        // 100000 is still written out, 1e6 turns into 1e+06 and 1.23456789e-5 is
                        // rounded to 1.23457e-05.
                        w.u16(2).f32(0).f32(0.5f).f32(-1.25f).f32(100000).f32(1e6f).f32(1.23456789e-5f);
                    });
                    w.chunk(0x4120, [&] {
                        w.u16(1).u16(0).u16(1).u16(0).u16(7);
                        w.chunk(0x4130, [&] { w.str("Red").u16(1).u16(0); });
                    });
                    w.chunk(0x4140, [&] { w.u16(1).f32(0.25f).f32(0.75f); });
                });
            });
        });
    });
    Model3ds model;
    CaptureSink sink;
    ASSERT_TRUE(parse(model, w.bytes, &sink));
    // Sizes appear in decimal and then in hexadecimal, and they add up through the nesting. The
    // face chunk has 6 + 2 + 8 bytes of its own and the 14 of its group, 30 in all; the mesh chunk
    // has 6 + 32 + 30 + 16 = 84. IDs are printed without leading zeros, hence "11". The mesh's
    // summary follows after its sub-chunks, when its counts are known.
    const std::vector<std::string> expected = {"Chunk ID: 4d4d (CHUNK_M3DMAGIC)",
                                               "Chunk size: 137(89)",
                                               "Chunk ID: 3d3d (CHUNK_MDATA)",
                                               "Chunk size: 131(83)",
                                               "Chunk ID: afff (CHUNK_MAT_ENTRY)",
                                               "Chunk size: 31(1f)",
                                               "Chunk ID: a000 (CHUNK_MAT_NAME)",
                                               "Chunk size: 10(a)",
                                               "Material name:  Red",
                                               "Chunk ID: a010 (CHUNK_MAT_AMBIENT)",
                                               "Chunk size: 15(f)",
                                               "Chunk ID: 11 (CHUNK_COLOR_24)",
                                               "Chunk size: 9(9)",
                                               "Ambient color: 1, 0, 0",
                                               "Chunk ID: 4000 (CHUNK_NAMED_OBJECT)",
                                               "Chunk size: 94(5e)",
                                               "Named object name: Box",
                                               "Chunk ID: 4100 (CHUNK_N_TRI_OBJECT)",
                                               "Chunk size: 84(54)",
                                               "Chunk ID: 4110 (CHUNK_POINT_ARRAY)",
                                               "Chunk size: 32(20)",
                                               "0 0.5 -1.25",
                                               "100000 1e+06 1.23457e-05",
                                               "Chunk ID: 4120 (CHUNK_FACE_ARRAY)",
                                               "Chunk size: 30(1e)",
                                               "0 1 0 7",
                                               "Chunk ID: 4130 (CHUNK_MSH_MAT_GROUP)",
                                               "Chunk size: 14(e)",
                                               "Chunk ID: 4140 (CHUNK_TEX_VERTS)",
                                               "Chunk size: 16(10)",
                                               "0.25 0.75",
                                               "Mesh[0]:",
                                               "- nVertices: 2",
                                               "- nFaces: 1"};
    EXPECT_EQ(sink.lines, expected);
}

TEST(Parser3ds, ColourTraceLinesNameTheirKind) {
    Model3ds model;
    CaptureSink sink;
    ASSERT_TRUE(parse(model, fixture3ds::make_3ds({red()}, {}), &sink));
    auto has = [&](const char* line) {
        return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
    };
    // The byte 51 is read as 51 / 255 and printed as 0.2, so the trace shows the converted colour
    // and not the stored bytes.
    EXPECT_TRUE(has("Ambient color: 1, 0, 0.2"));
    EXPECT_TRUE(has("Diffuse color: 0.5, 0.25, 1"));
    EXPECT_TRUE(has("Specular color: 0, 1, 0"));
}

TEST(Parser3ds, AnExceptionEndsTheParseWithItsTwoTraceLines) {
    Model3ds model;
    // Two ordinary lines are kept and the refused third one is not, which puts "Exception!" at
    // index 2 and the exception's own text at index 3. The parser catches the exception and
    // returns false. At that point it has traced little more than the main chunk's header, so no
    // mesh has been read.
    CaptureSink sink(3); // the third trace line throws
    EXPECT_FALSE(parse(model, fixture3ds::make_3ds({plain("M")}, {two_triangles("A")}), &sink));
    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_EQ(sink.lines[2], "Exception!");
    EXPECT_EQ(sink.lines[3], "trace sink refused a line");
    EXPECT_TRUE(model.meshes.empty());
}

// Every field of the model, floats by their bits, so two models compare whole.
std::string model_text(const Model3ds& m) {
    std::ostringstream out;
    // The bit pattern keeps apart what a printed or compared float would blur: neighbouring values
    // that round to the same digits, and 0 and -0. Two NaNs with the same bits count as the same,
    // although == would call them different.
    const auto bits = [&](float f) {
        UInt32 u = 0;
        std::memcpy(&u, &f, 4);
        out << u << ' ';
    };
    for (const Material3ds& mat : m.materials) {
        out << "material " << mat.name << '|' << mat.texture_map.file_name << '|' << int(mat.self_illum)
            << ' ';
        for (const auto* c : {&mat.ambient, &mat.diffuse, &mat.specular})
            for (float f : *c)
                bits(f);
        for (float f : {mat.shininess, mat.transparency, mat.transparency_falloff, mat.texture_map.u_scale,
                        mat.texture_map.v_scale, mat.texture_map.angle})
            bits(f);
        out << '\n';
    }
    for (const Mesh3ds& mesh : m.meshes) {
        out << "mesh\n";
        for (const Vertex3ds& v : mesh.vertices)
            bits(v.x), bits(v.y), bits(v.z);
        // The line breaks mark where one array ends, so a value that moved from one array to the
        // next changes the text even if the sequence of numbers stays the same.
        out << '\n';
        for (const Face3ds& f : mesh.faces)
            out << f.a << ' ' << f.b << ' ' << f.c << ' ' << f.flags << ' ' << f.material << ' ';
        out << '\n';
        for (const TexCoord3ds& t : mesh.tex_coords)
            bits(t.u), bits(t.v);
        out << '\n';
    }
    return out.str();
}

// Parsing must not depend on the sink. The counts are checked as well, since two models that were
// both empty would also give equal texts.
TEST(Parser3ds, TraceOffGivesTheSameModel) {
    MeshSpec a = two_triangles("A");
    a.groups = {GroupSpec{"Red", {0}}};
    const Bytes bytes =
        fixture3ds::make_3ds({red(), plain("Grey")}, {a, fixture3ds::make_box("B", 0, 0, 1, 1, "Red")});
    Model3ds traced;
    CaptureSink sink;
    Model3ds quiet;
    ASSERT_TRUE(parse(traced, bytes, &sink));
    ASSERT_TRUE(parse(quiet, bytes, nullptr));
    EXPECT_EQ(model_text(traced), model_text(quiet));
    EXPECT_EQ(traced.materials.size(), 2u);
    EXPECT_EQ(traced.meshes.size(), 2u);
    EXPECT_FALSE(sink.lines.empty());
}

TEST(Parser3ds, EqualPoint3fIsExact) {
    const float nan = std::nanf("");
    EXPECT_TRUE(equal_point3f({1, 2, 3}, {1, 2, 3}));
    // The comparison is by value, so 0 equals -0 although their bits differ.
    EXPECT_TRUE(equal_point3f({0.0f, 0, 0}, {-0.0f, 0, 0}));
    // nextafter gives the closest float above 3; even that smallest step counts as a difference,
    // so no tolerance is applied. The two checks after it change x and y, so that each coordinate
    // is shown to take part.
    EXPECT_FALSE(equal_point3f({1, 2, 3}, {1, 2, std::nextafter(3.0f, 4.0f)}));
    EXPECT_FALSE(equal_point3f({1, 2, 3}, {1.5f, 2, 3}));
    EXPECT_FALSE(equal_point3f({1, 2, 3}, {1, 2.5f, 3}));
    // A NaN is unequal even to itself, so a point containing one never equals its own copy.
    EXPECT_FALSE(equal_point3f({nan, 0, 0}, {nan, 0, 0}));
}

} // namespace
