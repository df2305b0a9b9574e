// The host's memory manager, handles, end-of-line string and debug output.
#pragma once

#include "GS/Types.hpp"

namespace GS {

// End of line of the host library: CR LF in every build.
inline constexpr char EOL[] = "\r\n";

class PLATFORM_EXPORT MemoryManager {
public:
    // Returns nullptr when the block cannot be had.
    static void* Allocate(std::size_t size);
    static void Free(void* block);
};

} // namespace GS

extern "C" {
// Handles that cross to the host. A size of 0 gives a valid, empty handle.
PLATFORM_EXPORT GSHandle BMAllocateHandle(GSSize size, Int32 flags, Int32 reserved);
PLATFORM_EXPORT GSSize BMGetHandleSize(GSConstHandle handle);
PLATFORM_EXPORT GSErrCode BMHandleToHandle(GSConstHandle source, GSHandle* copy);
PLATFORM_EXPORT GSErrCode BMReallocHandle(GSHandle handle, GSSize newSize);
PLATFORM_EXPORT void BMKillHandle(GSHandle* handle);
PLATFORM_EXPORT GSErrCode BMError();

// The host's debug output (printf-style).
PLATFORM_EXPORT void DBPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

// Flag of BMAllocateHandle: fill the new handle with zero bytes.
constexpr Int32 ALLOCATE_CLEAR = 2;
