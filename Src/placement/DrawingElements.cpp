/*
 * Turns single drawing entities into host elements. Each maker builds an ElementDraft, which
 * starts from the host's defaults, fills in the geometry, and calls Create with the target layer.
 * The draft owns the memo and its handles, so an early return releases them as well as a normal
 * end does. Makers return nothing: a failed create is reported and the caller goes on.
 */
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"
#include "placement/DrawingSteps.hpp"
#include "shell/Report.hpp"

#include <cstring>
#include <limits>
#include <numbers>

namespace {

// An element record and memo cleared, of one kind, with the host's defaults for that kind. The
// memo is released when the maker is done with it, whatever happened.
class ElementDraft {
public:
    // The record is cleared first and the type set before the defaults are asked for, since the
    // type tells the host which kind's defaults to fill in.
    explicit ElementDraft(API::ElementType type) {
        std::memset(&element, 0, sizeof element);
        std::memset(&memo, 0, sizeof memo);
        element.header.type = type;
        HostApi::ElementGetDefaults(&element, &memo); // a failure shows at the create
    }
    ~ElementDraft() { HostApi::DisposeElementMemo(&memo); }
    // A copy would hold the same memo handles and dispose of them a second time.
    ElementDraft(const ElementDraft&) = delete;
    ElementDraft& operator=(const ElementDraft&) = delete;

    void Create(UInt32 layer) {
        element.header.layer = static_cast<Int32>(layer);
        const GSErrCode err = HostApi::ElementCreate(&element, &memo);
        if (err != NoError)
            ReportMessage("Error while placing TIBROVA geometries: %d", static_cast<int>(err));
    }

    API::ElementRecord element;
    API::ElementMemo memo;
};

// The z of both the offset and the point is dropped here, as the elements are flat.
API::PlanCoord At(const DrawingOffset& offset, const SimpleDxf::Point3& point) {
    return {offset.x + point.x, offset.y + point.y};
}

// The drawing's angles are in degrees, the element's in radians: 90 becomes about 1.5708.
double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// Only bit 0 of the flags counts: 129 has it set, 128 does not. Two vertices are never closed,
// since the way back would cover the same segment.
bool IsClosedPolyline(const SimpleDxf::Polyline& polyline) {
    return (polyline.kind == 1 || polyline.kind == 2) && polyline.vertices.size() > 2 &&
           (polyline.flags & 1) != 0;
}

void PlaceLine(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Point3& start,
               const SimpleDxf::Point3& end) {
    ElementDraft draft(API::ElementType::Line);
    draft.element.line.begin = At(offset, start);
    draft.element.line.end = At(offset, end);
    draft.Create(layer);
}

void PlacePolyline(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Polyline& polyline) {
    const auto& vertices = polyline.vertices;
    const bool closed = IsClosedPolyline(polyline);
    // Entries 0 to the point count; a count the host's sizes cannot hold is not placed.
    constexpr std::size_t kMostPoints = std::numeric_limits<GSSize>::max() / sizeof(API_Coord) - 2;
    // The limit leaves room for two entries beyond the vertices: the unused entry 0 and the
    // closing point. It is tested before the narrowing to Int32 and before a draft exists.
    if (vertices.size() > kMostPoints) {
        ReportMessage("Error while placing TIBROVA geometries: %d", static_cast<int>(API::APIERR_MEMFULL));
        return;
    }
    // A closed outline repeats its first point at the end. Four vertices give 5 points and 6
    // coordinate entries: 1 to 4 hold the vertices, 5 repeats entry 1, and 0 stays cleared.
    const auto points = static_cast<Int32>(vertices.size() + (closed ? 1 : 0));
    ElementDraft draft(API::ElementType::Polyline);
    draft.element.polyline.pointCount = points;
    draft.element.polyline.partCount = 1;
    draft.element.polyline.arcCount = 0;
    // The host's defaults leave the memo's lists empty; these are the add-on's own.
    draft.memo.coords =
        BMAllocateHandle(static_cast<GSSize>((points + 1) * sizeof(API_Coord)), ALLOCATE_CLEAR, 0);
    draft.memo.contourEnds = BMAllocateHandle(static_cast<GSSize>(2 * sizeof(Int32)), ALLOCATE_CLEAR, 0);
    draft.memo.arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    // Handles that were obtained are already in the memo, so the draft's destructor releases them
    // on this return.
    if (draft.memo.coords == nullptr || draft.memo.contourEnds == nullptr || draft.memo.arcs == nullptr) {
        ReportMessage("Error while placing TIBROVA geometries: %d", static_cast<int>(API::APIERR_MEMFULL));
        return;
    }
    auto* coords = reinterpret_cast<API_Coord*>(*draft.memo.coords);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        coords[i + 1] = {offset.x + vertices[i].position.x, offset.y + vertices[i].position.y};
    if (closed)
        coords[points] = coords[1];
    // The list holds the index of the last point of each part, after a leading 0. With the single
    // part of a closed four-vertex outline it reads 0, 5.
    auto* ends = reinterpret_cast<Int32*>(*draft.memo.contourEnds);
    ends[0] = 0;
    ends[1] = points;
    draft.Create(layer);
}

void PlaceCircle(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Circle& circle) {
    ElementDraft draft(API::ElementType::Circle);
    draft.element.circle.centre = At(offset, circle.center);
    draft.element.circle.radius = circle.radius;
    draft.Create(layer);
}

void PlaceArc(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Arc& arc) {
    ElementDraft draft(API::ElementType::Arc);
    draft.element.arc.centre = At(offset, arc.center);
    draft.element.arc.radius = arc.radius;
    draft.element.arc.beginAngle = Radians(arc.start_angle);
    draft.element.arc.endAngle = Radians(arc.end_angle);
    draft.Create(layer);
}

// Only position and content come from the entity; the other text settings stay as the host's
// defaults gave them.
void PlaceText(UInt32 layer, const DrawingOffset& offset, const SimpleDxf::Text& text) {
    ElementDraft draft(API::ElementType::Text);
    draft.element.text.anchor = At(offset, text.position);
    draft.element.text.plainContent = 1;
    draft.element.text.contentCharCode = 1;
    // The content is the entity's zero-terminated text, its zero included.
    const char* bytes = text.text.c_str();
    // The length runs to the first zero byte, so content after an embedded zero is left out.
    // "Plan" needs 5 bytes.
    const std::size_t size = std::strlen(bytes) + 1;
    if (size > static_cast<std::size_t>(std::numeric_limits<GSSize>::max()))
        return;
    // The block need not be cleared, because the copy below overwrites all of it.
    draft.memo.textContent = BMAllocateHandle(static_cast<GSSize>(size), 0, 0);
    if (BMError() != NoError || draft.memo.textContent == nullptr)
        return; // nothing placed, nothing reported
    std::memcpy(*draft.memo.textContent, bytes, size);
    draft.Create(layer);
}
