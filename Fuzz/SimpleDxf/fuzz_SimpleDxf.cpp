// Feeds arbitrary bytes to SimpleDxf::Reader::load; any crash, overrun, leak or undefined
// behaviour is a finding.

#include "SimpleDxf/Reader.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SimpleDxf::Reader reader;
    if (reader.load(std::vector<unsigned char>(data, data + size))) {
        // Walk what a successful load delivers, as the placement does.
        std::size_t seen = 0;
        for (const auto& e : reader.entities) {
            if (e->type == SimpleDxf::EntityType::Insert) {
                const auto& insert = static_cast<const SimpleDxf::Insert&>(*e);
                seen += insert.block ? insert.block->entities.size() : 0;
            }
            seen += e->layer ? e->layer->name.size() : 0;
        }
        volatile std::size_t sink = seen;
        (void)sink;
    }
    return 0;
}
