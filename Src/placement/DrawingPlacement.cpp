#include "placement/DrawingPlacement.hpp"

#include "placement/DrawingSteps.hpp"
#include "placement/UndoableStep.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "shell/Report.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool IsDegenerate(const SimpleDxf::Point3& a, const SimpleDxf::Point3& b) {
    return std::fabs(a.x - b.x) < kDegenerateLength && std::fabs(a.y - b.y) < kDegenerateLength;
}

DrawingOffset Moved(const DrawingOffset& offset, const SimpleDxf::Point3& by) {
    return {offset.x + by.x, offset.y + by.y, offset.z + by.z};
}

// Sums results without overflow; a drawing can insert one block very many times.
Int32 AddResult(Int32 sum, Int32 result) {
    const Int64 total = static_cast<Int64>(sum) + result;
    return total > std::numeric_limits<Int32>::max() ? std::numeric_limits<Int32>::max()
                                                     : static_cast<Int32>(total);
}

// Any entity but an INSERT.
Int32 PlaceSimpleEntity(const SimpleDxf::Entity& entity, UInt32 drawingLayer, const DrawingOffset& offset,
                        DrawingLayers& layers) {
    if (entity.type < 1)
        return 0;
    if (entity.layer_name == "DEFAULT")
        return 0;
    const UInt32 layer = entity.layer_name.empty() ? drawingLayer : layers.Find(entity.layer_name);
    // An element meant for a layer that cannot be had is not made; the layer counts it.
    const bool missing = layer == 0 && !entity.layer_name.empty();
    const auto make = [&layers, missing](auto&& maker) {
        if (missing)
            layers.Lost();
        else
            maker();
    };
    switch (entity.type) {
    case SimpleDxf::EntityType::Polyline:
        if (const auto* polyline = dynamic_cast<const SimpleDxf::Polyline*>(&entity)) {
            if (polyline->mesh_m > 0) {
                ReportMessage("MVertices in 2D object.");
                return -1;
            }
            const auto& v = polyline->vertices;
            if (v.empty())
                return 0;
            if (v.size() == 2) {
                if (!IsDegenerate(v[0].position, v[1].position))
                    make([&] { PlaceLine(layer, offset, v[0].position, v[1].position); });
                return 1;
            }
            make([&] { PlacePolyline(layer, offset, *polyline); });
            return 1;
        }
        break;
    case SimpleDxf::EntityType::Line:
        if (const auto* line = dynamic_cast<const SimpleDxf::Line*>(&entity)) {
            if (!IsDegenerate(line->start, line->end))
                make([&] { PlaceLine(layer, offset, line->start, line->end); });
            return 1;
        }
        break;
    case SimpleDxf::EntityType::Circle:
        if (const auto* circle = dynamic_cast<const SimpleDxf::Circle*>(&entity)) {
            make([&] { PlaceCircle(layer, offset, *circle); });
            return 1;
        }
        break;
    case SimpleDxf::EntityType::Arc:
        if (const auto* arc = dynamic_cast<const SimpleDxf::Arc*>(&entity)) {
            make([&] { PlaceArc(layer, offset, *arc); });
            return 1;
        }
        break;
    case SimpleDxf::EntityType::Point:
        return 1;
    case SimpleDxf::EntityType::Text:
        if (const auto* text = dynamic_cast<const SimpleDxf::Text*>(&entity)) {
            make([&] { PlaceText(layer, offset, *text); });
            return 1;
        }
        break;
    default:
        break;
    }
    ReportMessage("invalid 2D item");
    return -1;
}

// One INSERT being expanded: its block, the next of the block's entities and the offset of them.
struct InsertFrame {
    const SimpleDxf::Block* block;
    std::size_t next;
    DrawingOffset offset;
    Int32 sum;
};

} // namespace

Int32 PlaceDxfEntity(const SimpleDxf::Entity& entity, UInt32 layer, const DrawingOffset& offset) {
    DrawingLayers layers;
    const Int32 result = PlaceDxfEntity(entity, layer, offset, layers);
    layers.Report();
    return result;
}

Int32 PlaceDxfEntity(const SimpleDxf::Entity& entity, UInt32 layer, const DrawingOffset& offset,
                     DrawingLayers& layers) {
    if (entity.type != SimpleDxf::EntityType::Insert)
        return PlaceSimpleEntity(entity, layer, offset, layers);

    // An INSERT's own layer is not looked at; its block's entities are visited in order, the
    // nested INSERTs among them as they come, exactly as a recursive walk would.
    std::vector<InsertFrame> stack;
    const auto* insert = dynamic_cast<const SimpleDxf::Insert*>(&entity);
    if (insert == nullptr) {
        ReportMessage("invalid 2D item");
        return -1;
    }
    auto enter = [&stack](const SimpleDxf::Insert& at, const DrawingOffset& outer) -> std::optional<Int32> {
        if (at.block == nullptr) {
            ReportMessage("No block in insert command");
            return -1;
        }
        if (at.block->entities.empty())
            return 0;
        stack.push_back({at.block, 0, Moved(outer, at.position), 0});
        return std::nullopt;
    };
    if (auto result = enter(*insert, offset))
        return *result;
    for (;;) {
        InsertFrame& top = stack.back();
        if (top.next == top.block->entities.size()) {
            const Int32 done = top.sum;
            stack.pop_back();
            if (stack.empty())
                return done;
            stack.back().sum = AddResult(stack.back().sum, done);
            continue;
        }
        const SimpleDxf::Entity* child = top.block->entities[top.next++].get();
        if (child == nullptr)
            continue;
        Int32 result = 0;
        if (child->type == SimpleDxf::EntityType::Insert) {
            const auto* nested = dynamic_cast<const SimpleDxf::Insert*>(child);
            if (nested == nullptr) {
                ReportMessage("invalid 2D item");
                return -1;
            }
            const DrawingOffset outer = top.offset; // `top` may move when the stack grows
            auto entered = enter(*nested, outer);
            if (!entered)
                continue;
            result = *entered;
        } else {
            result = PlaceSimpleEntity(*child, layer, top.offset, layers);
        }
        // A -1 ends this INSERT's expansion and makes every INSERT around it answer -1.
        if (result == -1)
            return -1;
        stack.back().sum = AddResult(stack.back().sum, result);
    }
}

Int32 PlaceDxfEntities(const SimpleDxf::Reader& document, UInt32 layer) {
    DrawingLayers layers;
    for (const auto& entity : document.entities)
        if (entity != nullptr)
            PlaceDxfEntity(*entity, layer, DrawingOffset{}, layers);
    layers.Report();
    return 0;
}

void PlaceDxfDrawing(IO::Location location, UInt16 layer) {
    RunGuarded("Error while placing TIBROVA elements", [&location, layer]() -> GSErrCode {
        std::vector<UInt8> bytes;
        if (load_3ds_file(bytes, location) != NoError)
            return NoError; // the loader has reported
        auto document = std::make_unique<SimpleDxf::Reader>();
        if (!document->load(std::move(bytes))) {
            if (!document->failure_text.empty()) {
                ReportMessage("%s", document->failure_text.c_str());
            } else {
                // A drawing the reader cannot read at all: the user is told which file it was.
                const std::string shown = location.ToDisplayText().ToUtf8();
                ReportMessage("Error while reading DXF File (%s)!", shown.c_str());
            }
            return NoError;
        }
        const SimpleDxf::Reader& drawing = *document;
        // Guarded too: no exception leaves the body into the host. Its result is not examined.
        RunUndoableStep("Placing TIBROVA elements",
                        [&drawing, layer] { return PlaceDxfEntities(drawing, layer); });
        return NoError;
    });
}
