// Records of elements, their memos, the polygon split and the story list.
// Layouts are the stand-in host's own; every record is trivially copyable so that callers can clear
// it with a plain zero fill before handing it to the host.
#pragma once

#include "API/Slots.hpp"

#include <cstddef>
#include <type_traits>

// The host's 2D point; also the 16-byte entry of coordinate handles.
struct API_Coord {
    double x = 0.0;
    double y = 0.0;
};

namespace API {

// Element type codes.
enum class ElementType : Int32 {
    Zombie = 0,
    Object = 1,
    Line = 2,
    Polyline = 3,
    Arc = 4,
    Circle = 5,
    Text = 6,
    Mesh = 10,
};

// Fields every element has.
struct ElementHeader {
    ElementType type;
    Int32 layer;   // attribute index
    Int32 story;   // story number the element lies on (the current one at creation)
    UInt32 serial; // given by the host at creation
};

// The mesh (type 10). The four 16-bit pens and the flags set the look of its contour and ridges.
struct MeshPart {
    UInt16 contourPen;   // pen of the outline in plan
    UInt16 levelLinePen; // pen of the level lines in plan
    UInt8 showLevelLines;
    UInt16 sectionPen; // pen of cut edges
    UInt16 ridgePen;   // pen of ridges in 3D
    UInt8 overrideMaterial;
    UInt32 material; // attribute index of its top surface
    UInt8 sideUsesTop;
    UInt8 bottomUsesTop;
    Int16 skirtKind;
    double baseLevel; // relative to its story
    UInt16 fillPen;
    UInt16 backgroundPen;
    Int32 fillType;   // attribute index
    Int32 coordCount; // outline coordinates, the closing point included
    Int32 contourCount;
    Int32 arcCount;
    Int32 levelVertexCount;
    Int32 levelLineCount;
    double skirtDepth; // depth of the skirt below the lowest level
};

// An object: one placed library part. The two adjacent flags say whether the object draws with the
// pens and the materials of its own parameters rather than with those of the part's defaults.
struct ObjectPart {
    Int32 libIndex; // library index of the part
    Int32 pen;      // pen of its contour in plan
    double x;
    double y;
    double level; // relative to its story
    double angle; // radians
    double xSize; // the part's own sizes, from the defaults
    double ySize;
    UInt8 useOwnPens;
    UInt8 useOwnMaterials;
    UInt8 mirrored;
    UInt8 reserved[5];
};

// A point of an element record: plain data like the records themselves.
struct PlanCoord {
    double x;
    double y;
};

// A line in plan from `begin` to `end`.
struct LinePart {
    UInt16 pen;
    UInt16 reserved0;
    Int32 lineType; // attribute index
    PlanCoord begin;
    PlanCoord end;
};

// A polyline in plan. Its points lie in the memo's coordinate list from entry 1 on (a closed
// polyline repeats its first point last); `partCount` parts end at the memo's part-end entries
// (entry 0 is 0, entry k the last point of part k) and `arcCount` arc records bend some of its
// segments.
struct PolylinePart {
    UInt16 pen;
    UInt16 reserved0;
    Int32 lineType; // attribute index
    Int32 pointCount;
    Int32 partCount;
    Int32 arcCount;
    Int32 reserved1;
};

// A circle in plan.
struct CirclePart {
    UInt16 pen;
    UInt16 reserved0;
    Int32 lineType; // attribute index
    PlanCoord centre;
    double radius;
};

// An arc in plan: counter-clockwise from `beginAngle` to `endAngle` (radians).
struct ArcPart {
    UInt16 pen;
    UInt16 reserved0;
    Int32 lineType; // attribute index
    PlanCoord centre;
    double radius;
    double beginAngle;
    double endAngle;
};

// A text in plan, anchored at `anchor`. Its content lies in the memo's text handle: 8-bit bytes
// ended by a zero byte when `plainContent` is 1, in the character code `contentCharCode` (1 the
// host's own 8-bit code).
struct TextPart {
    UInt16 pen;
    UInt16 reserved0;
    Int32 font;    // index of the font
    double height; // of the letters, in millimetres on paper
    double angle;  // radians
    PlanCoord anchor;
    UInt8 plainContent;
    UInt8 reserved1[3];
    Int32 contentCharCode;
};

// The element record: the header and the part of its kind.
struct ElementRecord {
    ElementHeader header;
    union {
        MeshPart mesh;
        ObjectPart object;
        LinePart line;
        PolylinePart polyline;
        CirclePart circle;
        ArcPart arc;
        TextPart text;
        UInt8 reserved[256]; // room for the other kinds
    };
};

// One level vertex of a mesh memo (32 bytes).
struct MeshLevelVertex {
    double x;
    double y;
    double z;
    Int32 vertexId; // 1-based position
    Int32 reserved;
};

// Handles of an element's variable data; each belongs to the memo until the memo release.
// Coordinate handles hold API_Coord entries from entry 1 on; contour ends hold Int32.
struct ElementMemo {
    GSHandle coords;        // API_Coord (meshes, polylines)
    GSHandle contourEnds;   // Int32 (meshes' contour ends, polylines' part ends)
    GSHandle arcs;          // 16-byte arc records
    GSHandle vertexIds;     // fourth polygon handle: Int32 identifier per outline vertex
    GSHandle meshPolyZ;     // double per outline vertex, from entry 1 on
    GSHandle levelVertices; // MeshLevelVertex
    GSHandle levelLineEnds; // Int32, 1-based vertex number of each line's last vertex
    GSHandle params;        // object parameters: ParamRecord entries (LibraryRecords.hpp); their array
                            // handles belong to the memo as well
    GSHandle textContent;   // text bytes, the terminating zero included
    GSHandle reserved[7];
};

// A polygon handed to the split, or one piece of its answer.
struct PolygonRecord {
    GSHandle coords;        // API_Coord from entry 1 on; a closed ring repeats its first point
    GSHandle contourEnds;   // Int32: 0, then the last coordinate of each contour
    GSHandle arcs;          // 16-byte arc records
    GSHandle vertexIds;     // fourth handle: Int32 identifier per vertex (may be null)
    GSHandle vertexOrigins; // answer only: Int32 per vertex from entry 1 on, the input vertex it came
                            // from (1-based), 0 for a vertex the split made
    UInt8 keepOrigins;      // input: 1 asks for the vertex-origin handles
    UInt8 reserved[7];
};

// One entry of the story list.
struct StoryRecord {
    Int16 index;
    Int16 reserved[3];
    double level;
};

// The answer of the story list; the caller releases `stories` with BMKillHandle.
struct StoryInfo {
    Int16 firstStory;
    Int16 lastStory;
    Int16 currentStory;
    Int16 reserved;
    GSHandle stories; // StoryRecord, from firstStory to lastStory
};

static_assert(sizeof(API_Coord) == 16);
static_assert(sizeof(MeshLevelVertex) == 32);
static_assert(offsetof(TextPart, contentCharCode) == offsetof(TextPart, plainContent) + 4);
static_assert(std::is_trivially_copyable_v<ElementRecord>);
static_assert(std::is_trivially_copyable_v<ElementMemo>);
static_assert(std::is_trivially_copyable_v<PolygonRecord>);
static_assert(std::is_trivially_copyable_v<StoryInfo>);

} // namespace API
