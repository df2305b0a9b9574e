// Block reference resolution, classification and layer binding after all sections are read.

#include "SimpleDxf/Reader.hpp"

#include <vector>

namespace SimpleDxf {
namespace {

constexpr const char* unknown_reference = "unknown reference";
constexpr const char* circular_references = "Circular references!";

} // namespace

// Resolves one entity and, through INSERTs, the block entities it reaches, in the order a
// recursive walk would take, but on an explicit stack so deep nesting cannot exhaust the
// machine stack.
bool Reader::resolve_one(Entity& root) {
    std::vector<Frame>& stack = resolve_stack_;
    stack.clear(); // kept between calls, so its memory is allocated once per load
    stack.push_back({&root, 0, false});
    bool entering = true;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Entity& entity = *frame.entity;
        if (entity.type == EntityType::Insert) {
            auto& insert = static_cast<Insert&>(entity);
            if (entering) {
                const auto found = blocks.find(insert.block_name);
                if (found == blocks.end()) {
                    failure_text = unknown_reference;
                    return false;
                }
                insert.block = found->second.get();
            }
            const EntityList& children = insert.block->entities;
            Entity* child_to_enter = nullptr;
            while (frame.next < children.size()) {
                Entity& child = *children[frame.next++];
                if (child.resolve_state == 0) {
                    child.resolve_state = 1;
                    child_to_enter = &child;
                    break;
                }
                if (child.resolve_state == 1) {
                    failure_text = circular_references;
                    return false;
                }
            }
            if (child_to_enter) {
                stack.push_back({child_to_enter, 0, true});
                entering = true;
                continue;
            }
        }
        entity.classify();
        const auto layer = tables.layers.entries.find(entity.layer_name);
        if (layer != tables.layers.entries.end())
            entity.layer = &layer->second;
        if (frame.marked)
            entity.resolve_state = 2;
        stack.pop_back();
        entering = false;
    }
    return true;
}

bool Reader::resolve_entity(Entity& entity) {
    try {
        return resolve_one(entity);
    } catch (...) {
        // Only the stack's own growth can throw; treat it as a failed resolution.
        return false;
    }
}

bool Reader::resolve_references() {
    for (auto& [name, block] : blocks) {
        for (auto& entity : block->entities) {
            if (!resolve_entity(*entity))
                return false;
        }
    }
    for (auto& entity : entities) {
        if (!resolve_entity(*entity))
            return false;
    }
    return true;
}

} // namespace SimpleDxf
