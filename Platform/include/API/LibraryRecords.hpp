// Records of the project's library list and of library parts: the library entry, the part record,
// the section descriptor, the parameter record and the parameter details record.
// Every record but LibraryInfo is plain data: it lives in host handles and is zero-filled there.
#pragma once

#include "API/Slots.hpp"

#include <type_traits>

namespace API {

// Kind of the project's own library; the orthophoto goes into the last library of this kind.
constexpr Int32 LibraryKindProject = 4;
// Kind of a library folder that the add-on adds to the list.
constexpr Int32 LibraryKindLinked = 1;

// One entry of the project's library list.
struct LibraryInfo {
    IO::Location location;
    Int32 kind = 0;
    friend bool operator==(const LibraryInfo& a, const LibraryInfo& b) {
        return a.location == b.location && a.kind == b.kind;
    }
};

// Type codes of a library part record.
constexpr Int32 LibPartTypeObject = 4;
constexpr Int32 LibPartTypePicture = 11;

constexpr UInt32 LibPartNameUnits = 256;   // UTF-16 units with the terminating zero
constexpr UInt32 LibPartParentBytes = 128; // 8-bit parent identifier with the terminating zero

// The host's record of one library part. Starts all zero.
struct LibPartRecord {
    Int32 typeCode;
    Int32 index; // the library index, filled by the host; 0 for none
    UInt8 firstFlag;
    UInt8 secondFlag;
    UInt8 reserved0[2];
    char parentId[LibPartParentBytes];
    char16_t name[LibPartNameUnits];
    IO::Location* location; // the folder of a new part, or the file of a registered one
    Int32 reserved[8];
};

// Section types, as 32-bit values (the four characters of their bytes in memory order).
constexpr UInt32 SectionScript3D = 0x33445343u;     // "CSD3"
constexpr UInt32 SectionParameters = 0x50415244u;   // "DRAP"
constexpr UInt32 SectionScript2D = 0x32445343u;     // "CSD2"
constexpr UInt32 SectionMasterScript = 0x31445343u; // "CSD1"
constexpr UInt32 SectionParamScript = 0x564C5343u;  // "CSLV"

// The descriptor of one section: its type; every other field zero.
struct SectionHeader {
    UInt32 type;
    Int32 subIdent;
    Int32 version;
    Int32 reserved[5];
};

// Parameter type codes.
enum ParamType : Int32 {
    ParamInteger = 1,
    ParamLength = 2,
    ParamAngle = 3,
    ParamReal = 4,
    ParamMaterial = 9,
    ParamFillType = 10,
    ParamPen = 11,
    ParamText = 12,
    ParamBoolean = 13,
    ParamTitle = 15,
};

constexpr Int16 ParamKindSingle = 0;
constexpr Int16 ParamKindArray = 2;
constexpr UInt32 ParamNameBytes = 33;  // 32 bytes and the terminating zero
constexpr UInt32 ParamTextUnits = 256; // UTF-16 units with the terminating zero

// One additional parameter of a library part. For an array, `value.array` is a handle of the
// values that belongs to the record: rows x columns f64, or for texts rows x columns UTF-16 texts
// one after another, each ended by a zero unit.
struct ParamRecord {
    Int32 typeCode;
    Int16 kind;
    Int16 flags;
    char name[ParamNameBytes];
    char16_t description[ParamTextUnits];
    Int32 rows;
    Int32 columns;
    union {
        double number;
        char16_t text[ParamTextUnits];
        GSHandle array;
    } value;
};

// The details of a part's parameter section: three one-byte flags and nothing else set.
struct ParamDetails {
    UInt8 firstFlag;
    UInt8 secondFlag;
    UInt8 thirdFlag;
    UInt8 reserved0;
    Int32 reserved[7];
};

static_assert(std::is_trivially_copyable_v<LibPartRecord>);
static_assert(std::is_trivially_copyable_v<SectionHeader>);
static_assert(std::is_trivially_copyable_v<ParamRecord>);
static_assert(std::is_trivially_copyable_v<ParamDetails>);

} // namespace API

using API_LibraryInfo = API::LibraryInfo;
