// Writes a model as a small 3DS file (materials with colours and texture maps, meshes with
// vertices, faces, material groups and texture coordinates), for tests that need a file.
#pragma once

#include "reader3ds/Model3ds.hpp"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace gdltest {

// One chunk under construction: an id and a growing payload. The writers return the chunk itself
// so that calls can be chained, and the payload keeps the order of the calls.
class Chunk3ds {
public:
    explicit Chunk3ds(UInt16 id) : id_(id) {}
    // Values are copied as they lie in memory. 3DS is little-endian, so this needs a little-endian
    // machine.
    Chunk3ds& u16(UInt16 v) { return raw(&v, 2); }
    Chunk3ds& f32(float v) { return raw(&v, 4); }
    Chunk3ds& text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        // Strings in the format end with a zero byte.
        bytes_.push_back(0);
        return *this;
    }
    // The child is copied as finished bytes, so it must be complete before it is added; later
    // changes to it do not reach the parent.
    Chunk3ds& child(const Chunk3ds& c) {
        const auto b = c.bytes();
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    std::vector<UInt8> bytes() const {
        std::vector<UInt8> out(6);
        // The size counts the 6 header bytes too: an empty chunk says 6, and one with a single
        // 16-bit value says 8.
        const auto size = static_cast<UInt32>(bytes_.size() + 6);
        std::memcpy(out.data(), &id_, 2);
        std::memcpy(out.data() + 2, &size, 4);
        out.insert(out.end(), bytes_.begin(), bytes_.end());
        return out;
    }

private:
    Chunk3ds& raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const UInt8*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    UInt16 id_;
    std::vector<UInt8> bytes_;
};

// The colour sits in an inner chunk of three floats: 6 + 12 = 18 bytes, and 24 with the outer
// header.
inline Chunk3ds color_chunk(UInt16 id, const std::array<float, 3>& c) {
    return Chunk3ds(id).child(Chunk3ds(0x0010).f32(c[0]).f32(c[1]).f32(c[2]));
}

// Builds from the inside out, since each parent copies its children: materials first, then meshes,
// all within the editor chunk, which goes into the main chunk last.
inline std::vector<UInt8> model_file_bytes(const Model3ds& model) {
    Chunk3ds editor(0x3D3D);
    for (const Material3ds& m : model.materials) {
        Chunk3ds mat(0xAFFF);
        mat.child(Chunk3ds(0xA000).text(m.name));
        mat.child(color_chunk(0xA010, m.ambient)).child(color_chunk(0xA020, m.diffuse));
        mat.child(color_chunk(0xA030, m.specular));
        // Without a file name the map chunk is left out, and the scales and angle of the material
        // are not written.
        if (!m.texture_map.file_name.empty())
            mat.child(Chunk3ds(0xA200)
                          .child(Chunk3ds(0xA300).text(m.texture_map.file_name))
                          .child(Chunk3ds(0xA354).f32(m.texture_map.u_scale))
                          .child(Chunk3ds(0xA356).f32(m.texture_map.v_scale))
                          .child(Chunk3ds(0xA35C).f32(m.texture_map.angle)));
        editor.child(mat);
    }
    for (std::size_t k = 0; k < model.meshes.size(); ++k) {
        const Mesh3ds& mesh = model.meshes[k];
        Chunk3ds points(0x4110);
        // Counts and indices are 16 bits wide, so a mesh can have at most 65535 vertices and as
        // many faces.
        points.u16(static_cast<UInt16>(mesh.vertices.size()));
        for (const auto& v : mesh.vertices)
            points.f32(v.x).f32(v.y).f32(v.z);
        Chunk3ds faces(0x4120);
        faces.u16(static_cast<UInt16>(mesh.faces.size()));
        for (const auto& f : mesh.faces)
            faces.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
        // Faces are sorted into one group per material, which refers to the material by name and
        // lists face indices. With face 0 on material 0 and face 1 on material 1, two groups of
        // one face follow. A face whose index matches no material lands in no group.
        for (std::size_t mi = 0; mi < model.materials.size(); ++mi) {
            std::vector<UInt16> group;
            for (std::size_t i = 0; i < mesh.faces.size(); ++i)
                if (mesh.faces[i].material == mi)
                    group.push_back(static_cast<UInt16>(i));
            if (group.empty())
                continue;
            Chunk3ds g(0x4130);
            g.text(model.materials[mi].name).u16(static_cast<UInt16>(group.size()));
            for (UInt16 i : group)
                g.u16(i);
            // The groups are children of the face chunk and must come after its counted face list.
            faces.child(g);
        }
        Chunk3ds tri(0x4100);
        tri.child(points).child(faces);
        // A mesh without texture coordinates gets no such chunk at all, rather than one with a
        // count of zero.
        if (!mesh.tex_coords.empty()) {
            Chunk3ds uv(0x4140);
            uv.u16(static_cast<UInt16>(mesh.tex_coords.size()));
            for (const auto& t : mesh.tex_coords)
                uv.f32(t.u).f32(t.v);
            tri.child(uv);
        }
        // The index keeps the object names distinct: mesh0, mesh1 and so on.
        editor.child(Chunk3ds(0x4000).text("mesh" + std::to_string(k)).child(tri));
    }
    return Chunk3ds(0x4D4D).child(editor).bytes();
}

inline void write_model_file(const std::string& path, const Model3ds& model) {
    const auto bytes = model_file_bytes(model);
    // Binary mode keeps a byte equal to "\n" from being expanded on Windows, which would break the
    // chunk sizes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace gdltest
