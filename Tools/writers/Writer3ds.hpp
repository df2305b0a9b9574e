// 3DS files for the tests and the benches, on the one chunk writer (Chunks3ds.hpp): whole files
// from plain descriptions (make_3ds) or from a reader's model (model_3ds), and writing them to a
// file.
#pragma once

#include "Chunks3ds.hpp"
#include "reader3ds/Model3ds.hpp"

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fixture3ds {

// The chunk writer under the name the tests know.
using Writer = writers::Chunks3ds;

// The values go into the file unscaled: a transparency of 25.0f is written as 25.0f, so
// percentages run to 100 and not to 1.
struct MaterialSpec {
    std::string name;
    std::array<UInt8, 3> ambient{};
    std::array<float, 3> diffuse{}; // written as a float colour
    std::array<UInt8, 3> specular{};
    UInt16 shininess_percent = 0; // written as an int percentage
    float transparency = 0.0f;    // written as a float percentage
    UInt16 falloff_percent = 0;
    bool self_illum = false;
    std::string texture; // no texture map when empty
    float u_scale = 1.0f;
    float v_scale = 1.0f;
    float angle = 0.0f;
};

// The numbers in `faces` are positions in the owning mesh's face list, counted from 0. The name
// ties the group to a material, so it must match that MaterialSpec's name exactly.
struct GroupSpec {
    std::string material;
    std::vector<UInt16> faces;
};

// Vertex, texture coordinate, face and group counts are stored in 16 bits, so none of these lists
// may hold more than 65535 entries. Faces carry no material themselves; that link exists only
// through `groups`.
struct MeshSpec {
    std::string name;
    std::vector<Vertex3ds> vertices;
    std::vector<std::array<UInt16, 4>> faces; // a, b, c, flags
    std::vector<TexCoord3ds> tex_coords;
    std::vector<GroupSpec> groups;
};

// Appends one material to what the writer already holds. Most properties are two chunks deep: the
// outer id tells which property it is, the inner one how the value is stored, so an inner id must
// change together with the type written inside it.
inline void write_material(Writer& w, const MaterialSpec& m) {
    w.chunk(0xAFFF, [&] {
        w.chunk(0xA000, [&] { w.str(m.name); });
        // Three bytes under id 0x0011: the inner chunk is 6 + 3 = 9 bytes and the outer one 6 + 9
        // = 15.
        w.chunk(0xA010,
                [&] { w.chunk(0x0011, [&] { w.u8(m.ambient[0]).u8(m.ambient[1]).u8(m.ambient[2]); }); });
        // Three floats under id 0x0010 instead of bytes, so the inner chunk is 6 + 12 = 18 bytes
        // and the outer one 24.
        w.chunk(0xA020,
                [&] { w.chunk(0x0010, [&] { w.f32(m.diffuse[0]).f32(m.diffuse[1]).f32(m.diffuse[2]); }); });
        w.chunk(0xA030,
                [&] { w.chunk(0x0011, [&] { w.u8(m.specular[0]).u8(m.specular[1]).u8(m.specular[2]); }); });
        w.chunk(0xA040, [&] { w.chunk(0x0030, [&] { w.u16(77); }); }); // shininess: stepped over
        w.chunk(0xA041, [&] { w.chunk(0x0030, [&] { w.u16(m.shininess_percent); }); });
        w.chunk(0xA050, [&] { w.chunk(0x0031, [&] { w.f32(m.transparency); }); });
        w.chunk(0xA052, [&] { w.chunk(0x0030, [&] { w.u16(m.falloff_percent); }); });
        // The chunk has no body: its presence alone is the flag, and its size is the bare 6 bytes
        // of its head.
        if (m.self_illum)
            w.chunk(0xA080, [] {});
        w.chunk(0xA100, [&] { w.u16(3); }); // shading: stepped over
        if (!m.texture.empty()) {
            w.chunk(0xA200, [&] {
                w.chunk(0x0030, [&] { w.u16(100); });
                w.chunk(0xA300, [&] { w.str(m.texture); });
                w.chunk(0xA351, [&] { w.u16(0); }); // tiling: stepped over
                w.chunk(0xA354, [&] { w.f32(m.u_scale); });
                w.chunk(0xA356, [&] { w.f32(m.v_scale); });
                w.chunk(0xA35C, [&] { w.f32(m.angle); });
            });
        }
    });
}

// The name comes first, straight after the object's chunk head, because it is plain text and not a
// chunk; a reader has to pass its zero byte to find the 0x4100 chunk that follows.
inline void write_mesh(Writer& w, const MeshSpec& m) {
    w.chunk(0x4000, [&] {
        w.str(m.name);
        w.chunk(0x4100, [&] {
            w.chunk(0x4110, [&] {
                w.u16(static_cast<UInt16>(m.vertices.size()));
                for (const Vertex3ds& v : m.vertices)
                    w.f32(v.x).f32(v.y).f32(v.z);
            });
            // Left out when there are no coordinates, rather than written with a count of zero.
            // When present, entry i belongs to vertex i, so the list should be as long as the
            // vertex list.
            if (!m.tex_coords.empty()) {
                w.chunk(0x4140, [&] {
                    w.u16(static_cast<UInt16>(m.tex_coords.size()));
                    for (const TexCoord3ds& t : m.tex_coords)
                        w.f32(t.u).f32(t.v);
                });
            }
            // Twelve floats, four rows of three. The ones fall at i = 0, 4 and 8, which gives an
            // identity rotation, and the last row, the translation, is zero.
            w.chunk(0x4160, [&] { // mesh matrix: stepped over
                for (int i = 0; i < 12; ++i)
                    w.f32(i % 4 == 0 ? 1.0f : 0.0f);
            });
            // Holds raw data first and chunks after it: the count, 8 bytes per face, then the
            // groups and smoothing. With 12 faces the nested chunks start 2 + 96 = 98 bytes into
            // the body, so nothing may be written between the faces and the groups.
            w.chunk(0x4120, [&] {
                w.u16(static_cast<UInt16>(m.faces.size()));
                for (const auto& f : m.faces)
                    w.u16(f[0]).u16(f[1]).u16(f[2]).u16(f[3]);
                for (const GroupSpec& g : m.groups) {
                    w.chunk(0x4130, [&] {
                        w.str(g.material);
                        w.u16(static_cast<UInt16>(g.faces.size()));
                        for (UInt16 f : g.faces)
                            w.u16(f);
                    });
                }
                // One 32-bit value per face and no count of its own; its length follows from the
                // face count above.
                w.chunk(0x4150, [&] { // smoothing groups: stepped over
                    for (std::size_t i = 0; i < m.faces.size(); ++i)
                        w.u32(1);
                });
            });
        });
    });
}

// A whole file: version, editor chunk with the materials, then the meshes, then a keyframer chunk.
inline std::vector<UInt8> make_3ds(const std::vector<MaterialSpec>& materials,
                                   const std::vector<MeshSpec>& meshes) {
    Writer w;
    // The lambdas capture by reference, which is sound because chunk() runs its body before it
    // returns. Each size is filled in after the body, so the outermost one ends up covering the
    // whole file.
    w.chunk(0x4D4D, [&] {
        w.chunk(0x0002, [&] { w.u32(3); });
        w.chunk(0x3D3D, [&] {
            w.chunk(0x3D3E, [&] { w.u32(3); });
            for (const MaterialSpec& m : materials)
                write_material(w, m);
            w.chunk(0x0100, [&] { w.f32(1.0f); });
            for (const MeshSpec& m : meshes)
                write_mesh(w, m);
        });
        w.chunk(0xB000, [&] { w.chunk(0xB00A, [&] { w.u16(5).str("MAXSCENE").u32(100); }); });
    });
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

// A box of 8 vertices and 12 faces from (x, y, 0) with the given size and height.
inline MeshSpec make_box(const std::string& name, float x, float y, float size, float height,
                         const std::string& material) {
    MeshSpec m;
    m.name = name;
    // The bits of i choose the corner: bit 0 the far x, bit 1 the far y, bit 2 the top. Vertex 5
    // (binary 101) is (x + size, y, height).
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({x + ((i & 1) != 0 ? size : 0.0f), y + ((i & 2) != 0 ? size : 0.0f),
                              (i & 4) != 0 ? height : 0.0f});
    // Each row walks round one side, neighbouring corners differing in a single bit, so the first
    // and third are diagonal. The six rows share one turning direction, which a reordered row
    // would break.
    const UInt16 quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Splits each side along the diagonal from its first to its third corner: {0, 1, 3, 2} gives
    // the triangles 0, 1, 3 and 0, 3, 2.
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2], 7});
        m.faces.push_back({q[0], q[2], q[3], 7});
    }
    // One group takes in the 12 faces, so the caller must supply a material of this name to
    // make_3ds.
    GroupSpec g{material, {}};
    for (UInt16 i = 0; i < 12; ++i)
        g.faces.push_back(i);
    m.groups.push_back(g);
    return m;
}

// A reader's model as a file, colours as float chunks, one material group per used material and
// meshes named "mesh0", "mesh1" ...: reading it gives the model back.
inline std::vector<UInt8> model_3ds(const Model3ds& model) {
    // Of each material the name, the three colours and the texture map's name, scales and angle
    // are written; there is no version or keyframer chunk as in make_3ds.
    Writer w;
    auto colour = [&](UInt16 id, const std::array<float, 3>& c) {
        w.chunk(id, [&] { w.chunk(0x0010, [&] { w.f32(c[0]).f32(c[1]).f32(c[2]); }); });
    };
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            for (const Material3ds& m : model.materials) {
                w.chunk(0xAFFF, [&] {
                    w.chunk(0xA000, [&] { w.str(m.name); });
                    colour(0xA010, m.ambient);
                    colour(0xA020, m.diffuse);
                    colour(0xA030, m.specular);
                    if (!m.texture_map.file_name.empty())
                        w.chunk(0xA200, [&] {
                            w.chunk(0xA300, [&] { w.str(m.texture_map.file_name); });
                            w.chunk(0xA354, [&] { w.f32(m.texture_map.u_scale); });
                            w.chunk(0xA356, [&] { w.f32(m.texture_map.v_scale); });
                            w.chunk(0xA35C, [&] { w.f32(m.texture_map.angle); });
                        });
                });
            }
            for (std::size_t k = 0; k < model.meshes.size(); ++k) {
                const Mesh3ds& mesh = model.meshes[k];
                w.chunk(0x4000, [&] {
                    w.str("mesh" + std::to_string(k));
                    w.chunk(0x4100, [&] {
                        w.chunk(0x4110, [&] {
                            w.u16(static_cast<UInt16>(mesh.vertices.size()));
                            for (const auto& v : mesh.vertices)
                                w.f32(v.x).f32(v.y).f32(v.z);
                        });
                        w.chunk(0x4120, [&] {
                            w.u16(static_cast<UInt16>(mesh.faces.size()));
                            for (const auto& f : mesh.faces)
                                w.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
                            // Turns the material index stored in each face into lists of faces by
                            // material. Faces with materials 0, 1, 0 give the group {0, 2} for
                            // material 0 and {1} for material 1. A face whose index matches no
                            // material lands in no group, and the order of faces within a group
                            // follows the mesh.
                            for (std::size_t mi = 0; mi < model.materials.size(); ++mi) {
                                std::vector<UInt16> group;
                                for (std::size_t i = 0; i < mesh.faces.size(); ++i)
                                    if (mesh.faces[i].material == mi)
                                        group.push_back(static_cast<UInt16>(i));
                                // A material this mesh does not use gets no group chunk here,
                                // though it still stands in the file's material list.
                                if (group.empty())
                                    continue;
                                w.chunk(0x4130, [&] {
                                    w.str(model.materials[mi].name).u16(static_cast<UInt16>(group.size()));
                                    for (UInt16 i : group)
                                        w.u16(i);
                                });
                            }
                        });
                        // Comes after the faces here but before them in write_mesh; each chunk
                        // carries its own id and size.
                        if (!mesh.tex_coords.empty())
                            w.chunk(0x4140, [&] {
                                w.u16(static_cast<UInt16>(mesh.tex_coords.size()));
                                for (const auto& t : mesh.tex_coords)
                                    w.f32(t.u).f32(t.v);
                            });
                    });
                });
            }
        });
    });
    return std::move(w.bytes);
}

// Replaces an existing file. If it cannot be opened, the stream is already in a failed state,
// write() does nothing and the answer is false.
inline bool write_3ds_file(const std::string& path, const std::vector<UInt8>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline void write_model_file(const std::string& path, const Model3ds& model) {
    write_3ds_file(path, model_3ds(model));
}

} // namespace fixture3ds
