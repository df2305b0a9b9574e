// Feeds arbitrary bytes to the key=value parser; every stored key and value must be a
// NUL-ended text within its slot.
#include "MiniIni.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    constexpr UInt32 kSlots = 60;
    static std::unique_ptr<MiniIniEntry[]> table(new MiniIniEntry[kSlots]);
    for (UInt32 i = 0; i < kSlots; ++i)
        table[i].key[0] = table[i].value[0] = '\0';
    const UInt32 stored = MiniIniParse(data, static_cast<UInt32>(size), table.get(), kSlots);
    if (stored > kSlots)
        std::abort();
    for (UInt32 i = 0; i < stored; ++i) {
        const std::size_t k = strnlen(table[i].key, kMiniIniKeySize);
        const std::size_t v = strnlen(table[i].value, kMiniIniValueSize);
        if (k == 0 || k >= kMiniIniKeySize || v == 0 || v >= kMiniIniValueSize)
            std::abort();
    }
    return 0;
}
