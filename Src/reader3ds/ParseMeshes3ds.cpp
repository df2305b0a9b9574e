// Named objects and their triangle meshes: vertices, faces with their material groups, texture
// coordinates.
#include "reader3ds/ChunkParser3ds.hpp"

namespace reader3ds_detail {
namespace {

// How many of the n entries of `size` bytes from `base` lie inside the chunk: what an array chunk
// may reserve room for. An entry outside its chunk fails the chunk's reader, so repeated chunks
// cost no more memory than the bytes that hold their entries.
std::size_t entries_inside(const ChunkHeader3ds& h, UInt64 base, UInt64 size, UInt16 n) {
    const UInt64 room = h.end > base ? (h.end - base) / size : 0;
    return static_cast<std::size_t>(std::min<UInt64>(n, room));
}

} // namespace

bool ChunkParser::read_named_object(const ChunkHeader3ds& h) {
    std::string name;
    if (!string_at(h.data, name))
        return false;
    if (trace_.on())
        trace_.text("Named object name: ").text(name).end();
    return walk(h, UInt64(h.data) + name.size() + 1,
                [&](const ChunkHeader3ds& sub) { return sub.id != kTriMesh || read_tri_mesh(sub); });
}

bool ChunkParser::read_tri_mesh(const ChunkHeader3ds& h) {
    Mesh3ds mesh;
    const bool ok = walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        switch (sub.id) {
        case kPointArray:
            return read_point_array(mesh, sub);
        case kFaceArray:
            return read_face_array(mesh, sub);
        case kTexVerts:
            return read_tex_verts(mesh, sub);
        default:
            return true;
        }
    });
    if (!ok)
        return false;
    // Moved rather than copied: the model sees the same complete mesh without a second buffer.
    model_.meshes.push_back(std::move(mesh));
    if (trace_.on()) {
        const Mesh3ds& added = model_.meshes.back();
        trace_.text("Mesh[").dec(model_.meshes.size() - 1).text("]:").end();
        trace_.text("- nVertices: ").dec(added.vertices.size()).end();
        trace_.text("- nFaces: ").dec(added.faces.size()).end();
    }
    return true;
}

bool ChunkParser::read_point_array(Mesh3ds& mesh, const ChunkHeader3ds& h) {
    UInt16 n = 0;
    if (!u16_at(h.data, n))
        return false;
    const UInt64 base = UInt64(h.data) + 2;
    reserve_more(mesh.vertices, entries_inside(h, base, 12, n));
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 12; // x, y, z: three f32
        Vertex3ds v;
        if (at + 12 > h.end || !f32_at(at, v.x) || !f32_at(at + 4, v.y) || !f32_at(at + 8, v.z))
            return false;
        if (i < kTracedEntries && trace_.on())
            trace_.num(v.x).text(" ").num(v.y).text(" ").num(v.z).end();
        mesh.vertices.push_back(v);
    }
    return true;
}

bool ChunkParser::read_face_array(Mesh3ds& mesh, const ChunkHeader3ds& h) {
    UInt16 n = 0;
    if (!u16_at(h.data, n))
        return false;
    const UInt64 base = UInt64(h.data) + 2;
    reserve_more(mesh.faces, entries_inside(h, base, 8, n));
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 8; // a, b, c, flags: four u16
        Face3ds f;
        if (at + 8 > h.end || !u16_at(at, f.a) || !u16_at(at + 2, f.b) || !u16_at(at + 4, f.c) ||
            !u16_at(at + 6, f.flags))
            return false;
        if (i < kTracedEntries && trace_.on())
            trace_.dec(f.a).text(" ").dec(f.b).text(" ").dec(f.c).text(" ").dec(f.flags).end();
        f.material = NoMaterial3ds;
        mesh.faces.push_back(f);
    }
    return walk(h, base + UInt64(n) * 8, [&](const ChunkHeader3ds& sub) {
        return sub.id != kMeshMatGroup || read_mesh_mat_group(mesh, sub);
    });
}

bool ChunkParser::read_mesh_mat_group(Mesh3ds& mesh, const ChunkHeader3ds& h) {
    std::string name;
    if (!string_at(h.data, name))
        return false;
    const auto found = material_index_.find(name);
    // An unknown name fails, and so does a material that a u16 face value cannot name.
    if (found == material_index_.end() || found->second >= kMaterialLimit)
        return false;
    const UInt16 material = static_cast<UInt16>(found->second);
    const UInt64 count_at = UInt64(h.data) + name.size() + 1;
    UInt16 m = 0;
    if (!u16_at(count_at, m))
        return false;
    for (UInt32 j = 0; j < m; ++j) {
        UInt16 face = 0;
        const UInt64 at = count_at + 2 + UInt64(j) * 2;
        if (at + 2 > h.end || !u16_at(at, face) || face >= mesh.faces.size())
            return false;
        mesh.faces[face].material = material;
    }
    return true;
}

bool ChunkParser::read_tex_verts(Mesh3ds& mesh, const ChunkHeader3ds& h) {
    UInt16 n = 0;
    if (!u16_at(h.data, n))
        return false;
    const UInt64 base = UInt64(h.data) + 2;
    reserve_more(mesh.tex_coords, entries_inside(h, base, 8, n));
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 8; // u, v: two f32
        TexCoord3ds t;
        if (at + 8 > h.end || !f32_at(at, t.u) || !f32_at(at + 4, t.v))
            return false;
        if (i < kTracedEntries && trace_.on())
            trace_.num(t.u).text(" ").num(t.v).end();
        mesh.tex_coords.push_back(t);
    }
    return true;
}

} // namespace reader3ds_detail
