// The steps of the 2D drawing placement: the walk over a drawing's entities, the element makers
// and the layers by name. Used by PlaceDxfDrawing and by its tests.
#pragma once

#include "GS/Types.hpp"
#include "SimpleDxf/Reader.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Added to every coordinate of a placed entity; inside an INSERT the INSERT's insertion point is
// added to it. Only x and y reach the elements.
struct DrawingOffset {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class DrawingLayers;

// Two points closer than this in x and in y make no line.
constexpr double kDegenerateLength = 1e-5;

// The most entities a drawing may expand to, counting every entity the walk would visit (each
// INSERT and everything its block holds, nested blocks expanded) and the model-space entities.
// Real base maps come to a few hundred thousand; a drawing beyond this is refused whole before
// anything of it is placed, so nested blocks cannot multiply into unbounded work and memory.
constexpr std::uint64_t kMaxDrawingEntities = 1000000;

// The body of the undoable command: every model-space entity at the offset 0. Always 0.
Int32 PlaceDxfEntities(const SimpleDxf::Reader& document, UInt32 layer);

// One entity: 1 when handled (placed, skipped as degenerate, or a point), 0 when not placed (no
// kind, layer "DEFAULT", a polyline without vertices, an INSERT of an empty block), -1 when it
// cannot be placed (reported); an INSERT answers the sum of its block's entities, or -1 when one
// of them answered -1, which ends its expansion. Entities that name no layer go on `layer`.
// Nested INSERTs are expanded with a stack of their own, so no chain of blocks is too deep.
// Layers that cannot be had are reported when the entity is done.
Int32 PlaceDxfEntity(const SimpleDxf::Entity& entity, UInt32 layer, const DrawingOffset& offset);
// The same within a drawing, whose layers report their failures once for all its entities.
Int32 PlaceDxfEntity(const SimpleDxf::Entity& entity, UInt32 layer, const DrawingOffset& offset,
                     DrawingLayers& layers);

// The element makers: each makes one element on the layer, at the offset, and reports a refusal.
void PlaceLine(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Point3& start,
               const SimpleDxf::Point3& end);
void PlacePolyline(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Polyline& polyline);
void PlaceCircle(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Circle& circle);
void PlaceArc(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Arc& arc);
void PlaceText(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Text& text);

// The index of the project's layer of that name (cut to 254 bytes), made when missing; 0 when it
// can be neither found nor made, and then *error says why.
UInt32 GetLayerByName(const std::string& name, GSErrCode* error);
UInt32 GetLayerByName(const std::string& name);

// The layers that the entities of one drawing name, looked up for every entity. A layer that can be
// neither found nor made costs the elements meant for it, which are not made; each such layer and
// error that cost elements is reported once, when the drawing is done, with their number.
class DrawingLayers {
public:
    // The layer's index, or 0 when it cannot be had.
    UInt32 Find(const std::string& name);
    // One element not made because the layer of the last Find that gave 0 is missing.
    void Lost();
    void Report() const;

private:
    struct Failure {
        std::string name;
        GSErrCode error;
        Int64 lost;
    };
    std::vector<Failure> failures_;
    std::size_t last_ = 0;
};

// A polyline is closed when it is a POLYLINE or LWPOLYLINE of more than 2 vertices whose closed
// flag (bit 0) is set.
bool IsClosedPolyline(const SimpleDxf::Polyline& polyline);
