#include "reader3ds/Parser3ds.hpp"

#include "reader3ds/ByteReader.hpp"
#include "reader3ds/ChunkNames.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>

namespace {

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

bool ChunkParser::read_chunk_header(ChunkHeader3ds& h, UInt64 offset) {
    h = ChunkHeader3ds{};
    UInt16 id = 0;
    UInt32 size = 0;
    if (!u16_at(offset, id) || !u32_at(offset + 2, size) || size < kHeaderSize)
        return false;
    h.id = id;
    h.size = size;
    h.start = static_cast<UInt32>(offset); // the reads above succeeded, so it is a 32-bit offset
    h.data = h.start + kHeaderSize;
    h.end = offset + size;
    h.next = h.end;
    h.valid = 1;
    if (trace_.on()) {
        trace_.text("Chunk ID: ").hex(id).text(" (").text(chunk_name_text(id)).text(")").end();
        trace_.text("Chunk size: ").dec(size).text("(").hex(size).text(")").end();
    }
    return true;
}

bool ChunkParser::read_next_chunk(ChunkHeader3ds& h, UInt64 offset, UInt64 limit) {
    if (offset + kHeaderSize > limit) {
        h = ChunkHeader3ds{};
        return false;
    }
    return read_chunk_header(h, offset);
}

template <class Handle> bool ChunkParser::walk(const ChunkHeader3ds& parent, UInt64 first, Handle handle) {
    ChunkHeader3ds sub;
    // Every size is at least 6, so next grows with each step and the walk ends at the limit.
    for (UInt64 offset = first; read_next_chunk(sub, offset, parent.end); offset = sub.next) {
        if (!handle(sub))
            return false;
    }
    return true;
}

bool ChunkParser::read_main_chunk(const ChunkHeader3ds& h) {
    return walk(h, h.data,
                [&](const ChunkHeader3ds& sub) { return sub.id != kEditor || read_editor_chunk(sub); });
}

bool ChunkParser::read_editor_chunk(const ChunkHeader3ds& h) {
    return walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        if (sub.id == kNamedObject)
            return read_named_object(sub);
        if (sub.id == kMaterial)
            return read_material(sub);
        return true;
    });
}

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
    reserve_more(mesh.vertices, n);
    const UInt64 base = UInt64(h.data) + 2;
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 12; // x, y, z: three f32
        Vertex3ds v;
        if (!f32_at(at, v.x) || !f32_at(at + 4, v.y) || !f32_at(at + 8, v.z))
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
    reserve_more(mesh.faces, n);
    const UInt64 base = UInt64(h.data) + 2;
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 8; // a, b, c, flags: four u16
        Face3ds f;
        if (!u16_at(at, f.a) || !u16_at(at + 2, f.b) || !u16_at(at + 4, f.c) || !u16_at(at + 6, f.flags))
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
        if (!u16_at(count_at + 2 + UInt64(j) * 2, face) || face >= mesh.faces.size())
            return false;
        mesh.faces[face].material = material;
    }
    return true;
}

bool ChunkParser::read_tex_verts(Mesh3ds& mesh, const ChunkHeader3ds& h) {
    UInt16 n = 0;
    if (!u16_at(h.data, n))
        return false;
    reserve_more(mesh.tex_coords, n);
    const UInt64 base = UInt64(h.data) + 2;
    for (UInt32 i = 0; i < n; ++i) {
        const UInt64 at = base + UInt64(i) * 8; // u, v: two f32
        TexCoord3ds t;
        if (!f32_at(at, t.u) || !f32_at(at + 4, t.v))
            return false;
        if (i < kTracedEntries && trace_.on())
            trace_.num(t.u).text(" ").num(t.v).end();
        mesh.tex_coords.push_back(t);
    }
    return true;
}

bool ChunkParser::read_material(const ChunkHeader3ds& h) {
    Material3ds material;
    const bool ok = walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        switch (sub.id) {
        case kMatName:
            return read_material_name(material, sub);
        case kMatAmbient:
            return read_ambient_color(material, sub);
        case kMatDiffuse:
            return read_diffuse_color(material, sub);
        case kMatSpecular:
            return read_specular_color(material, sub);
        case kMatShin2Pct:
            return read_shininess_strength(material, sub);
        case kMatTransparency:
            return read_transparency(material, sub);
        case kMatXpFall:
            return read_transparency_falloff(material, sub);
        case kMatSelfIllum:
            material.self_illum = 1;
            return true;
        case kMatTexMap:
            return read_texture_map(material.texture_map, sub);
        default:
            return true;
        }
    });
    if (!ok)
        return false;
    model_.materials.push_back(std::move(material));
    material_index_[model_.materials.back().name] = model_.materials.size() - 1;
    return true;
}

bool ChunkParser::read_material_name(Material3ds& material, const ChunkHeader3ds& h) {
    std::string name;
    if (!string_at(h.data, name))
        return false;
    material.name = name;
    if (trace_.on())
        trace_.text("Material name: ").text(" ").text(material.name).end();
    return true;
}

void ChunkParser::trace_color(const char* label, const Color3& color) {
    if (trace_.on())
        trace_.text(label).num(color[0]).text(", ").num(color[1]).text(", ").num(color[2]).end();
}

bool ChunkParser::read_ambient_color(Material3ds& material, const ChunkHeader3ds& h) {
    if (!read_color_chunk(material.ambient, h))
        return false;
    trace_color("Ambient color: ", material.ambient);
    return true;
}

bool ChunkParser::read_diffuse_color(Material3ds& material, const ChunkHeader3ds& h) {
    if (!read_color_chunk(material.diffuse, h))
        return false;
    trace_color("Diffuse color: ", material.diffuse);
    return true;
}

bool ChunkParser::read_specular_color(Material3ds& material, const ChunkHeader3ds& h) {
    if (!read_color_chunk(material.specular, h))
        return false;
    trace_color("Specular color: ", material.specular);
    return true;
}

bool ChunkParser::read_color_chunk(Color3& color, const ChunkHeader3ds& h) {
    // A linear colour wins over a plain one in either order; within a kind the last one wins.
    bool linear_seen = false;
    return walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        switch (sub.id) {
        case kColorF:
            return linear_seen || read_color_f(color, sub);
        case kColor24:
            return linear_seen || read_color24(color, sub);
        case kLinColor24:
            linear_seen = true;
            return read_color24(color, sub);
        case kLinColorF:
            linear_seen = true;
            return read_color_f(color, sub);
        default:
            return true;
        }
    });
}

bool ChunkParser::read_color24(Color3& color, const ChunkHeader3ds& h) {
    UInt8 rgb[3] = {0, 0, 0};
    if (!u8_at(h.data, rgb[0]) || !u8_at(UInt64(h.data) + 1, rgb[1]) || !u8_at(UInt64(h.data) + 2, rgb[2]))
        return false;
    for (int i = 0; i < 3; ++i)
        color[i] = float(rgb[i]) / 255.0f;
    return true;
}

bool ChunkParser::read_color_f(Color3& color, const ChunkHeader3ds& h) {
    Color3 read{};
    if (!f32_at(h.data, read[0]) || !f32_at(UInt64(h.data) + 4, read[1]) ||
        !f32_at(UInt64(h.data) + 8, read[2]))
        return false;
    color = read;
    return true;
}

bool ChunkParser::read_shininess_strength(Material3ds& material, const ChunkHeader3ds& h) {
    return read_percentage_chunk(material.shininess, h);
}

bool ChunkParser::read_transparency(Material3ds& material, const ChunkHeader3ds& h) {
    return read_percentage_chunk(material.transparency, h);
}

bool ChunkParser::read_transparency_falloff(Material3ds& material, const ChunkHeader3ds& h) {
    return read_percentage_chunk(material.transparency_falloff, h);
}

bool ChunkParser::read_percentage_chunk(float& value, const ChunkHeader3ds& h) {
    return walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        if (sub.id == kIntPercentage)
            return read_chunk_u16(value, sub);
        if (sub.id == kFloatPercentage)
            return read_chunk_float(value, sub);
        return true;
    });
}

bool ChunkParser::read_chunk_u16(float& value, const ChunkHeader3ds& h) {
    UInt16 percent = 0;
    if (!u16_at(h.data, percent))
        return false;
    value = float(percent) / 100.0f;
    return true;
}

bool ChunkParser::read_chunk_float(float& value, const ChunkHeader3ds& h) {
    return f32_at(h.data, value);
}

bool ChunkParser::read_texture_map(TextureMap3ds& map, const ChunkHeader3ds& h) {
    return walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        switch (sub.id) {
        case kMapName:
            return string_at(sub.data, map.file_name);
        case kMapUScale:
            return f32_at(sub.data, map.u_scale);
        case kMapVScale:
            return f32_at(sub.data, map.v_scale);
        case kMapAngle:
            return f32_at(sub.data, map.angle);
        default:
            return true;
        }
    });
}

} // namespace

bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes, TraceSink3ds* trace) {
    // Offsets are 32-bit: a vector that they cannot cover entirely is not read.
    if (bytes.size() > (UInt64(1) << 32))
        return false;
    std::unique_ptr<ByteReader> reader;
    try {
        reader = make_byte_reader(bytes);
    } catch (const std::exception&) {
        return false;
    }
    try {
        ChunkParser parser(*reader, model, trace);
        ChunkHeader3ds header;
        if (!parser.read_chunk_header(header, 0))
            return true;
        if (header.id == kEditor)
            return parser.read_editor_chunk(header);
        if (header.id == kMain)
            return parser.read_main_chunk(header);
        return true;
    } catch (const std::exception& e) {
        TraceWriter3ds writer(trace);
        try {
            writer.text("Exception!").end();
            writer.text(e.what()).end();
        } catch (...) {
            // No memory left even for the trace: the false result still tells the caller.
        }
        return false;
    }
}

bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes) {
    StreamTraceSink3ds standard_output(stdout);
    return parse_3ds(model, bytes, &standard_output);
}
