#include "placement/DrawingPlacement.hpp"

#include "placement/DrawingSteps.hpp"
#include "placement/UndoableStep.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/Report.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Both differences must be small: a vertical line has no difference in x and is still placed when
// its y values lie apart.
bool IsDegenerate(const SimpleDxf::Point3& a, const SimpleDxf::Point3& b) {
    return std::fabs(a.x - b.x) < kDegenerateLength && std::fabs(a.y - b.y) < kDegenerateLength;
}

// Offsets add up through nested blocks: a block inserted at (10, 5) inside one inserted at (100,
// 0) is drawn from (110, 5).
DrawingOffset Moved(const DrawingOffset& offset, const SimpleDxf::Point3& by) {
    return {offset.x + by.x, offset.y + by.y, offset.z + by.z};
}

// Sums results without overflow; a drawing can insert one block very many times.
Int32 AddResult(Int32 sum, Int32 result) {
    // The sum is made in 64 bits and held at the Int32 maximum, so a huge count cannot wrap to a
    // negative number and pass for a failure. No lower limit is needed, because a -1 ends the walk
    // before it is added.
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
    // Borrowed from the document, which must stay alive and unchanged during the walk.
    const SimpleDxf::Block* block;
    // Index of the entity to visit next; equal to the entity count when the block is done.
    std::size_t next;
    DrawingOffset offset;
    // Sum of the results so far, passed to the enclosing frame when this block is done.
    Int32 sum;
};

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}

// How many entities the walk visits for each block, its nested INSERTs expanded (each INSERT
// counts itself and its block's count). Found bottom up with a stack of its own, each block once;
// a block met again while it is being counted (a circle, which a loaded drawing never has) counts
// as unbounded. Memory: one entry per block.
class ExpansionCounter {
public:
    std::uint64_t EntityCount(const SimpleDxf::Entity& entity) {
        if (entity.type != SimpleDxf::EntityType::Insert)
            return 1;
        const auto* insert = dynamic_cast<const SimpleDxf::Insert*>(&entity);
        return SaturatingAdd(1,
                             insert != nullptr && insert->block != nullptr ? BlockCount(*insert->block) : 0);
    }

    std::uint64_t BlockCount(const SimpleDxf::Block& root) {
        if (const auto known = counts_.find(&root); known != counts_.end())
            return known->second;
        struct Frame {
            const SimpleDxf::Block* block;
            std::size_t next;
            std::uint64_t sum;
        };
        std::vector<Frame> stack{{&root, 0, 0}};
        counts_[&root] = kBeingCounted;
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.block->entities.size()) {
                const std::uint64_t done = top.sum;
                counts_[top.block] = done;
                stack.pop_back();
                if (!stack.empty())
                    stack.back().sum = SaturatingAdd(stack.back().sum, SaturatingAdd(1, done));
                continue;
            }
            const SimpleDxf::Entity* child = top.block->entities[top.next++].get();
            if (child == nullptr)
                continue;
            const auto* insert = child->type == SimpleDxf::EntityType::Insert
                                     ? dynamic_cast<const SimpleDxf::Insert*>(child)
                                     : nullptr;
            if (insert == nullptr || insert->block == nullptr) {
                top.sum = SaturatingAdd(top.sum, 1);
                continue;
            }
            const auto known = counts_.find(insert->block);
            if (known == counts_.end()) {
                counts_[insert->block] = kBeingCounted;
                stack.push_back({insert->block, 0, 0}); // `top` is not used after this
                continue;
            }
            top.sum = SaturatingAdd(top.sum, SaturatingAdd(1, known->second));
        }
        return counts_[&root];
    }

private:
    static constexpr std::uint64_t kBeingCounted = std::numeric_limits<std::uint64_t>::max();
    std::unordered_map<const SimpleDxf::Block*, std::uint64_t> counts_;
};

std::string CountText(std::uint64_t count) {
    if (count == std::numeric_limits<std::uint64_t>::max())
        return std::to_string(count) + " or more";
    return std::to_string(count);
}

// Counts the drawing's expansion before anything is placed; reports and answers false when it
// exceeds kMaxDrawingEntities, naming the block of the largest model-space INSERT.
bool ExpansionIsBounded(const SimpleDxf::Reader& document, const IO::Location& location) {
    ExpansionCounter counter;
    std::uint64_t total = 0;
    const SimpleDxf::Block* largest = nullptr;
    std::uint64_t largestCount = 0;
    for (const auto& entity : document.entities) {
        if (entity == nullptr)
            continue;
        const std::uint64_t count = counter.EntityCount(*entity);
        total = SaturatingAdd(total, count);
        if (entity->type == SimpleDxf::EntityType::Insert && count > largestCount) {
            const auto* insert = dynamic_cast<const SimpleDxf::Insert*>(entity.get());
            if (insert != nullptr && insert->block != nullptr) {
                largest = insert->block;
                largestCount = count;
            }
        }
    }
    if (total <= kMaxDrawingEntities)
        return true;
    const std::string shown = location.ToDisplayText().ToUtf8();
    const std::string count = CountText(total);
    const std::string bound = std::to_string(kMaxDrawingEntities);
    if (largest != nullptr)
        ReportMessage(
            "The DXF File (%s) expands to %s entities through block %s, more than %s: nothing of it "
            "is placed.",
            shown.c_str(), count.c_str(), largest->name.c_str(), bound.c_str());
    else
        ReportMessage("The DXF File (%s) holds %s entities, more than %s: nothing of it is placed.",
                      shown.c_str(), count.c_str(), bound.c_str());
    return false;
}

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
        if (!ExpansionIsBounded(drawing, location))
            return NoError;
        // Guarded too: no exception leaves the body into the host, and the body says what it
        // could not place. A command that failed around it has placed nothing and said nothing.
        bool started = false;
        bool ended = false;
        const GSErrCode placed = RunUndoableStep("Placing TIBROVA elements", [&] {
            started = true;
            const Int32 result = PlaceDxfEntities(drawing, layer);
            ended = true;
            return result;
        });
        if (placed != NoError && (!started || ended)) {
            const std::string shown = location.ToDisplayText().ToUtf8();
            ReportMessage(
                "Error while placing TIBROVA elements: the command failed with %s; the base map (%s) "
                "is not placed",
                ErrorName(placed), shown.c_str());
        }
        return NoError;
    });
}
