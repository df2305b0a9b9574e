/*
 * Provides raw blocks and resizable handles on top of malloc, and records each live one in the
 * shared state so that wrong releases and leaks can be reported. Handles and blocks draw serial
 * numbers from one counter. BeginTracking notes the next serial, and EndTracking lists what was
 * allocated since then and is still live.
 */
#include "GS/Memory.hpp"

#include "API/Codes.hpp"
#include "PlatformState.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using PlatformState::Get;
using PlatformState::HandleBlock;

namespace {

// Keeps the text for the report of EndTracking as well as logging it.
void Problem(const std::string& text) {
    auto& s = Get();
    s.problems.push_back(text);
    PlatformControl::Log("memory", text);
}

} // namespace

namespace GS {

void* MemoryManager::Allocate(std::size_t size) {
    if (PlatformControl::CheckFault("MemoryManager::Allocate"))
        return nullptr;
    // At least one byte is requested, because malloc(0) may return null and that would look like a
    // failure. The recorded size remains 0.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        return nullptr;
    auto& s = Get();
    s.blocks[block] = PlatformState::BlockInfo{size, s.nextSerial++};
    ++s.blocksAllocated;
    return block;
}

void MemoryManager::Free(void* block) {
    if (block == nullptr)
        return;
    auto& s = Get();
    auto it = s.blocks.find(block);
    // A pointer that is not in the table is reported and not passed to free, since freeing it
    // again would corrupt the heap.
    if (it == s.blocks.end()) {
        Problem("double release of a memory-manager block");
        return;
    }
    s.blocks.erase(it);
    std::free(block);
}

} // namespace GS

extern "C" {

GSHandle BMAllocateHandle(GSSize size, Int32 flags, Int32) {
    auto& s = Get();
    if (size < 0 || PlatformControl::CheckFault("BMAllocateHandle")) {
        s.lastHandleError = API::APIERR_MEMFULL;
        return nullptr;
    }
    auto* block = new HandleBlock;
    block->size = size;
    block->serial = s.nextSerial++;
    block->data = static_cast<char*>(std::malloc(size == 0 ? 1 : static_cast<std::size_t>(size)));
    if (block->data == nullptr) {
        delete block;
        s.lastHandleError = API::APIERR_MEMFULL;
        return nullptr;
    }
    // Handles are always cleared here, so no stale bytes can leak into the host's records.
    (void)flags;
    std::memset(block->data, 0, size == 0 ? 1 : static_cast<std::size_t>(size));
    // The handle is the address of the block's data field. The data can therefore move in
    // BMReallocHandle while the handle stays the same, but a pointer read from it earlier goes
    // stale.
    GSHandle handle = &block->data;
    s.handles[handle] = block;
    ++s.handlesAllocated;
    s.lastHandleError = NoError;
    return handle;
}

// Gives 0 for an unknown handle as well as for an empty one.
GSSize BMGetHandleSize(GSConstHandle handle) {
    auto& s = Get();
    auto it = s.handles.find(handle);
    if (it == s.handles.end())
        return 0;
    return it->second->size;
}

// Makes an independent copy that the caller must release with BMKillHandle. It counts as an
// allocation of its own, and on failure the output is set to null.
GSErrCode BMHandleToHandle(GSConstHandle source, GSHandle* copy) {
    if (copy == nullptr)
        return API::APIERR_BADPARS;
    auto& s = Get();
    auto it = s.handles.find(source);
    if (it == s.handles.end()) {
        *copy = nullptr;
        return API::APIERR_BADPARS;
    }
    GSHandle h = BMAllocateHandle(it->second->size, 0, 0);
    if (h == nullptr) {
        *copy = nullptr;
        return API::APIERR_MEMFULL;
    }
    std::memcpy(*h, it->second->data, static_cast<std::size_t>(it->second->size));
    *copy = h;
    return NoError;
}

GSErrCode BMReallocHandle(GSHandle handle, GSSize newSize) {
    auto& s = Get();
    auto it = s.handles.find(handle);
    if (it == s.handles.end() || newSize < 0)
        return API::APIERR_BADPARS;
    HandleBlock* block = it->second;
    char* data =
        static_cast<char*>(std::realloc(block->data, newSize == 0 ? 1 : static_cast<std::size_t>(newSize)));
    // A failed realloc leaves the old data valid, so the handle keeps its content and size.
    if (data == nullptr)
        return API::APIERR_MEMFULL;
    // Only the added bytes are cleared. Going from 8 to 4 and back to 8 zeroes bytes 4 to 7, which
    // is why the old size must be read before it is replaced.
    if (newSize > block->size)
        std::memset(data + block->size, 0, static_cast<std::size_t>(newSize - block->size));
    block->data = data;
    block->size = newSize;
    return NoError;
}

// Sets the caller's variable to null, so killing through it again does nothing. A second copy of
// the handle still holds the old address and is reported if it is killed.
void BMKillHandle(GSHandle* handle) {
    if (handle == nullptr || *handle == nullptr)
        return;
    auto& s = Get();
    auto it = s.handles.find(*handle);
    if (it == s.handles.end()) {
        Problem("double release of a handle");
        *handle = nullptr;
        return;
    }
    HandleBlock* block = it->second;
    s.handles.erase(it);
    std::free(block->data);
    delete block;
    *handle = nullptr;
}

// Tells how the latest BMAllocateHandle went, including one made by BMHandleToHandle; resizing and
// releasing do not change it.
GSErrCode BMError() {
    return Get().lastHandleError;
}

void DBPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first pass measures the text and uses up its argument list, so it works on a copy and
    // leaves args for the second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // The extra byte is for the terminating zero, which vsnprintf writes but does not count.
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    PlatformControl::Log("debug", text);
}

} // extern "C"

namespace PlatformControl {

void BeginTracking() {
    auto& s = Get();
    s.problems.clear();
    s.handlesAllocated = 0;
    s.blocksAllocated = 0;
    s.tracking = true;
    // What was live before belongs to the caller, not to the tracked command.
    s.trackStart = s.nextSerial;
}

// Leaks are only reported: the blocks stay allocated and in the tables, and can still be released
// afterwards.
MemoryReport EndTracking() {
    auto& s = Get();
    MemoryReport report;
    report.problems = s.problems;
    for (const auto& [h, b] : s.handles)
        if (b->serial >= s.trackStart)
            report.problems.push_back("leaked handle of " + std::to_string(b->size) + " bytes");
    for (const auto& [p, info] : s.blocks)
        if (info.serial >= s.trackStart)
            report.problems.push_back("leaked memory-manager block of " + std::to_string(info.size) +
                                      " bytes");
    report.handlesAllocated = s.handlesAllocated;
    report.blocksAllocated = s.blocksAllocated;
    s.problems.clear();
    s.tracking = false;
    return report;
}

} // namespace PlatformControl
