// What the 3DS reader delivers: materials and triangle meshes, in file order.
#pragma once

#include "GS/Types.hpp"

#include <array>
#include <string>
#include <vector>

struct Vertex3ds {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct TexCoord3ds {
    float u = 0.0f;
    float v = 0.0f;
};

// Face material value of a face that no material group names.
constexpr UInt16 NoMaterial3ds = 0xFFFF;

struct Face3ds {
    // Vertex indices as read; users check them against the mesh's vertex count.
    UInt16 a = 0;
    UInt16 b = 0;
    UInt16 c = 0;
    UInt16 flags = 0;
    UInt16 material = NoMaterial3ds;
};

struct Mesh3ds {
    std::vector<Vertex3ds> vertices;
    std::vector<Face3ds> faces;
    std::vector<TexCoord3ds> tex_coords; // one per vertex when present; counts are not compared
};

struct TextureMap3ds {
    std::string file_name; // empty when the material has no texture map
    float u_scale = 0.0f;
    float v_scale = 0.0f;
    float angle = 0.0f;
};

// Colours are red, green, blue; fractions are 0 to 1 as stored.
struct Material3ds {
    std::string name;
    std::array<float, 3> ambient{};
    std::array<float, 3> diffuse{};
    std::array<float, 3> specular{};
    float shininess = 0.0f;
    float transparency = 0.0f;
    UInt8 self_illum = 0;
    float transparency_falloff = 0.0f;
    TextureMap3ds texture_map;
};

// Made and owned by the caller; the parser only appends to it.
struct Model3ds {
    std::vector<Material3ds> materials;
    std::vector<Mesh3ds> meshes;
};

// The parser's record of one chunk: 6 header bytes (u16 id, u32 size) and then its contents.
// Ends are 64-bit so that a size near 4 GiB cannot wrap past the start.
struct ChunkHeader3ds {
    UInt8 valid = 0;
    UInt16 id = 0;
    UInt32 size = 0;
    UInt32 start = 0;
    UInt32 data = 0;
    UInt64 end = 0;
    UInt64 next = 0;
};

// Exact equality of the three coordinates (0 equals -0, a NaN equals nothing).
inline bool equal_point3f(const Vertex3ds& p, const Vertex3ds& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}
