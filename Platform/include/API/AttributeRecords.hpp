// Records of the project's attributes: the attribute record of every kind (layers, materials and
// the others by name), the definitions record that goes with a material, and the pen record of the
// pen-colour call. Layouts are the stand-in host's own; every record is plain data that callers
// clear with a zero fill.
#pragma once

#include "API/Slots.hpp"

#include <type_traits>

namespace API {

// Kinds of attributes.
enum class AttributeKind : Int32 {
    None = 0,
    Layer = 1,
    Pen = 2,
    FillType = 3,
    Material = 6,
};

constexpr UInt32 AttributeNameBytes = 256;        // 8-bit name with the terminating zero
constexpr UInt32 AttributeNameLimit = 254;        // the longest name the host keeps
constexpr UInt32 TextureNameUnits = 256;          // UTF-16 units with the terminating zero
constexpr UInt16 TextureStatusProjected = 0x1000; // the texture is laid on the surface by its size

// Fields every attribute has. The calls that find or make one write its index.
struct AttributeHeader {
    AttributeKind kind;
    Int32 index;
    UInt32 flags;
    Int32 reserved;
    char name[AttributeNameBytes];
};

struct RgbColour {
    double red; // 0 to 1
    double green;
    double blue;
};

// The texture of a material. `file` belongs to the caller: the create call reads the texture's file
// from it, and the call by name writes the stored file into it when it is not null.
struct TextureRecord {
    UInt16 status;
    UInt16 reserved0[3];
    double xSize; // size of one picture on the surface
    double ySize;
    double rotation; // radians
    char16_t name[TextureNameUnits];
    IO::Location* file;
};

// A material: percentages of its light answers, its colours, the fill of its cut and its texture.
struct MaterialPart {
    Int16 ambientPercent;
    Int16 diffusePercent;
    Int16 specularPercent;
    Int16 transparencyPercent;
    Int16 shininess;
    Int16 transparencyAttenuation;
    Int16 emissionAttenuation;
    Int16 reserved0;
    RgbColour surfaceColour;
    RgbColour specularColour;
    RgbColour emissionColour;
    Int32 cutFill;    // attribute index of the fill of its cut
    Int16 cutFillPen; // pen of that fill
    Int16 reserved1[3];
    TextureRecord texture;
};

// A layer: shown or hidden, locked or free.
struct LayerPart {
    UInt8 hidden;
    UInt8 locked;
    UInt8 reserved[6];
};

// The attribute record: the header and the part of its kind.
struct AttributeRecord {
    AttributeHeader header;
    union {
        MaterialPart material;
        LayerPart layer;
        UInt8 reserved[1024];
    };
};

// Handles of an attribute's further definitions; the definitions release frees them.
struct AttributeDefs {
    GSHandle handles[8];
};

// The pen call: the index in, the colour out.
struct PenRecord {
    Int32 index;
    Int32 reserved;
    RgbColour colour;
};

static_assert(std::is_trivially_copyable_v<AttributeRecord>);
static_assert(std::is_trivially_copyable_v<AttributeDefs>);
static_assert(std::is_trivially_copyable_v<PenRecord>);

} // namespace API
