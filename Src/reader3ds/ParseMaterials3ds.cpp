// Materials: name, colours, percentages, self-illumination and texture map.
#include "reader3ds/ChunkParser3ds.hpp"

namespace reader3ds_detail {

// Gathers one material in a local and appends it only after the walk succeeds, so a failed
// sub-chunk leaves no partial entry in the model. Unknown ids answer true and are skipped; a
// repeated id overwrites the earlier value.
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
            // The chunk's presence alone sets the flag; its contents are not read.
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
    // The name is taken from the stored element because material has been moved from. With two
    // materials already present, the new one gets index 2. Mesh groups look names up here while
    // parsing, so a material must come before the meshes that use it.
    material_index_[model_.materials.back().name] = model_.materials.size() - 1;
    return true;
}

bool ChunkParser::read_material_name(Material3ds& material, const ChunkHeader3ds& h) {
    // A failed string read can still leave text in its output, so the name goes through a local
    // first.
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

// The trace follows the whole walk and so shows the colour that won, or the zeros the material
// started with when no colour sub-chunk was found.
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
            // Once a linear colour was seen, this answers true without reading, which skips the
            // sub-chunk and lets the walk go on.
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

// Scales bytes to fractions: 255 becomes 1.0 and 51 becomes 0.2. All three are read before color
// changes. The offsets are summed in 64 bits so that they cannot wrap to the start of the data.
bool ChunkParser::read_color24(Color3& color, const ChunkHeader3ds& h) {
    UInt8 rgb[3] = {0, 0, 0};
    if (!u8_at(h.data, rgb[0]) || !u8_at(UInt64(h.data) + 1, rgb[1]) || !u8_at(UInt64(h.data) + 2, rgb[2]))
        return false;
    for (int i = 0; i < 3; ++i)
        color[i] = float(rgb[i]) / 255.0f;
    return true;
}

bool ChunkParser::read_color_f(Color3& color, const ChunkHeader3ds& h) {
    // Read into a temporary so that a failure at the second or third float leaves color as it was.
    // The values are stored unscaled and unclamped.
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

// Accepts either form of percentage; if both occur, the later one wins. With neither, value keeps
// what it had, 0 for a new material.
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
    // A stored 50 becomes 0.5; nothing caps it, so 150 gives 1.5.
    value = float(percent) / 100.0f;
    return true;
}

// Unlike the integer form, the float is taken as it stands, without dividing by 100.
bool ChunkParser::read_chunk_float(float& value, const ChunkHeader3ds& h) {
    return f32_at(h.data, value);
}

// Fills the map in place, so a failure may leave it half written; read_material then drops the
// whole material. Scales absent from the file stay 0, not 1, which users of the map must allow
// for.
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

} // namespace reader3ds_detail
