// Reading the host's handles as arrays of fixed-size entries.
#pragma once

#include "GS/Memory.hpp"

#include <cstddef>

namespace HostSim {

// Entries of `entry` bytes that a handle holds; 0 for a null or unknown handle.
inline std::size_t HandleEntries(GSConstHandle h, std::size_t entry) {
    if (h == nullptr)
        return 0;
    const GSSize size = BMGetHandleSize(h);
    return size <= 0 ? 0 : static_cast<std::size_t>(size) / entry;
}

} // namespace HostSim
