// The chunk parser's internals, shared by its source files: chunk ids, the parser class with one
// reader per chunk kind, and the walk over sub-chunks. Every value is read through ByteReader.
#pragma once

#include "reader3ds/ByteReader.hpp"
#include "reader3ds/Model3ds.hpp"
#include "reader3ds/Trace3ds.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace reader3ds_detail {

constexpr UInt16 kMain = 0x4D4D;
constexpr UInt16 kEditor = 0x3D3D;
constexpr UInt16 kNamedObject = 0x4000;
constexpr UInt16 kTriMesh = 0x4100;
constexpr UInt16 kPointArray = 0x4110;
constexpr UInt16 kFaceArray = 0x4120;
constexpr UInt16 kMeshMatGroup = 0x4130;
constexpr UInt16 kTexVerts = 0x4140;
constexpr UInt16 kMaterial = 0xAFFF;
constexpr UInt16 kMatName = 0xA000;
constexpr UInt16 kMatAmbient = 0xA010;
constexpr UInt16 kMatDiffuse = 0xA020;
constexpr UInt16 kMatSpecular = 0xA030;
constexpr UInt16 kMatShin2Pct = 0xA041;
constexpr UInt16 kMatTransparency = 0xA050;
constexpr UInt16 kMatXpFall = 0xA052;
constexpr UInt16 kMatSelfIllum = 0xA080;
constexpr UInt16 kMatTexMap = 0xA200;
constexpr UInt16 kMapName = 0xA300;
constexpr UInt16 kMapUScale = 0xA354;
constexpr UInt16 kMapVScale = 0xA356;
constexpr UInt16 kMapAngle = 0xA35C;
constexpr UInt16 kColorF = 0x0010;
constexpr UInt16 kColor24 = 0x0011;
constexpr UInt16 kLinColor24 = 0x0012;
constexpr UInt16 kLinColorF = 0x0013;
constexpr UInt16 kIntPercentage = 0x0030;
constexpr UInt16 kFloatPercentage = 0x0031;

constexpr UInt32 kHeaderSize = 6;     // u16 id + u32 size
constexpr UInt32 kTracedEntries = 20; // entries of an array that the trace shows
constexpr UInt64 kMaxOffset = 0xFFFFFFFFu;
// Face material indices are u16 and 0xFFFF means none, so 0xFFFE is the last usable material.
constexpr std::size_t kMaterialLimit = 0xFFFF;

using Color3 = std::array<float, 3>;

// Grows a vector for n more entries without giving up amortised growth over repeated chunks.
template <class T> void reserve_more(std::vector<T>& v, std::size_t n) {
    const std::size_t want = v.size() + n;
    if (want > v.capacity())
        v.reserve(std::max(want, v.capacity() * 2));
}

class ChunkParser {
public:
    ChunkParser(ByteReader& reader, Model3ds& model, TraceSink3ds* sink)
        : reader_(reader), model_(model), trace_(sink) {
        for (std::size_t i = 0; i < model_.materials.size(); ++i)
            material_index_[model_.materials[i].name] = i;
    }

    bool read_chunk_header(ChunkHeader3ds& h, UInt64 offset);
    bool read_next_chunk(ChunkHeader3ds& h, UInt64 offset, UInt64 limit);
    bool read_main_chunk(const ChunkHeader3ds& h);
    bool read_editor_chunk(const ChunkHeader3ds& h);

private:
    bool read_named_object(const ChunkHeader3ds& h);
    bool read_tri_mesh(const ChunkHeader3ds& h);
    bool read_point_array(Mesh3ds& mesh, const ChunkHeader3ds& h);
    bool read_face_array(Mesh3ds& mesh, const ChunkHeader3ds& h);
    bool read_mesh_mat_group(Mesh3ds& mesh, const ChunkHeader3ds& h);
    bool read_tex_verts(Mesh3ds& mesh, const ChunkHeader3ds& h);
    bool read_material(const ChunkHeader3ds& h);
    bool read_material_name(Material3ds& material, const ChunkHeader3ds& h);
    bool read_ambient_color(Material3ds& material, const ChunkHeader3ds& h);
    bool read_diffuse_color(Material3ds& material, const ChunkHeader3ds& h);
    bool read_specular_color(Material3ds& material, const ChunkHeader3ds& h);
    bool read_color_chunk(Color3& color, const ChunkHeader3ds& h);
    bool read_color24(Color3& color, const ChunkHeader3ds& h);
    bool read_color_f(Color3& color, const ChunkHeader3ds& h);
    bool read_shininess_strength(Material3ds& material, const ChunkHeader3ds& h);
    bool read_transparency(Material3ds& material, const ChunkHeader3ds& h);
    bool read_transparency_falloff(Material3ds& material, const ChunkHeader3ds& h);
    bool read_percentage_chunk(float& value, const ChunkHeader3ds& h);
    bool read_chunk_u16(float& value, const ChunkHeader3ds& h);
    bool read_chunk_float(float& value, const ChunkHeader3ds& h);
    bool read_texture_map(TextureMap3ds& map, const ChunkHeader3ds& h);

    // Walks the sub-chunks that begin at first and end at the parent's end, handing each to handle,
    // which answers false to stop the walk with a failure.
    template <class Handle> bool walk(const ChunkHeader3ds& parent, UInt64 first, Handle handle);
    void trace_color(const char* label, const Color3& color);

    // Reads at 64-bit offsets: an offset beyond 32 bits is beyond every readable vector.
    bool u8_at(UInt64 offset, UInt8& out) {
        return offset <= kMaxOffset && reader_.read_u8_at(out, UInt32(offset));
    }
    bool u16_at(UInt64 offset, UInt16& out) {
        return offset <= kMaxOffset && reader_.read_u16_at(out, UInt32(offset));
    }
    bool u32_at(UInt64 offset, UInt32& out) {
        return offset <= kMaxOffset && reader_.read_u32_at(out, UInt32(offset));
    }
    bool f32_at(UInt64 offset, float& out) {
        return offset <= kMaxOffset && reader_.read_float_at(out, UInt32(offset));
    }
    bool string_at(UInt64 offset, std::string& out) {
        out.clear();
        return offset <= kMaxOffset && reader_.read_string_at(out, UInt32(offset));
    }

    ByteReader& reader_;
    Model3ds& model_;
    TraceWriter3ds trace_;
    // Name to the index of the last material of that name, so a group finds it without a scan.
    std::unordered_map<std::string, std::size_t> material_index_;
};

template <class Handle> bool ChunkParser::walk(const ChunkHeader3ds& parent, UInt64 first, Handle handle) {
    ChunkHeader3ds sub;
    // Every size is at least 6, so next grows with each step and the walk ends at the limit.
    for (UInt64 offset = first; read_next_chunk(sub, offset, parent.end); offset = sub.next) {
        if (!handle(sub))
            return false;
    }
    return true;
}

} // namespace reader3ds_detail
