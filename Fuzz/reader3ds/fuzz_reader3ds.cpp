// libFuzzer target: parse_3ds on arbitrary bytes must neither crash nor read out of bounds, and
// whatever it appended must be well formed.
#include "reader3ds/Parser3ds.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<UInt8> bytes(data, data + size);
    Model3ds model;
    parse_3ds(model, bytes, nullptr);
    for (const Mesh3ds& mesh : model.meshes) {
        for (const Face3ds& f : mesh.faces) {
            if (f.material != NoMaterial3ds && f.material >= model.materials.size())
                std::abort(); // a face names a material that the model lacks
        }
    }
    return 0;
}
