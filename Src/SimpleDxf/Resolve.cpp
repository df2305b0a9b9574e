// Block reference resolution, classification and layer binding after all sections are read.

#include "SimpleDxf/Reader.hpp"

#include <vector>

namespace SimpleDxf {
namespace {

constexpr const char* unknown_reference = "unknown reference";
constexpr const char* circular_references = "Circular references!";

// Every entity of the block is resolved and classified, and stays so: gathers what an INSERT of
// the block takes from it.
void summarise(Block& block) {
    BlockSummary s;
    for (const auto& e : block.entities) {
        s.any_2d = static_cast<std::uint8_t>(s.any_2d | e->is_2d);
        s.any_3d = static_cast<std::uint8_t>(s.any_3d | e->is_3d);
        s.all_2d = static_cast<std::uint8_t>(s.all_2d & e->is_2d);
        s.all_3d = static_cast<std::uint8_t>(s.all_3d & e->is_3d);
    }
    s.done = true;
    block.resolved = s;
}

} // namespace

// Resolves one entity and, through INSERTs, the block entities it reaches, in the order a
// recursive walk would take, but on an explicit stack so deep nesting cannot exhaust the
// machine stack.
bool Reader::resolve_one(Entity& root) {
    std::vector<Frame>& stack = resolve_stack_;
    stack.clear(); // kept between calls, so its memory is allocated once per load
    stack.push_back({&root, 0, false, nullptr});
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
                    failure_line = insert.line;
                    return false;
                }
                insert.block = found->second.get();
                frame.block = found->second.get();
            }
            Block& block = *frame.block;
            const EntityList& children = block.entities;
            // Once every entity of the block is resolved, a walk would find each mark at 2 and
            // do nothing, so it is left out.
            if (block.resolved.done)
                frame.next = children.size();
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
                    failure_line = insert.line;
                    return false;
                }
            }
            if (child_to_enter) {
                stack.push_back({child_to_enter, 0, true, nullptr});
                entering = true;
                continue;
            }
            if (!block.resolved.done)
                summarise(block);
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
        failure_line = entity.line;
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
