// The platform layer's own state (the host's libraries keep theirs too).
#pragma once

#include "PlatformControl/Control.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace PlatformState {

struct HandleBlock {
    char* data = nullptr;
    GSSize size = 0;
    UInt64 serial = 0;
};

struct BlockInfo {
    std::size_t size = 0;
    UInt64 serial = 0;
};

struct State {
    std::vector<PlatformControl::FaultRule> faults;
    PlatformControl::LineSink sink;
    std::map<int, std::string> special;
    unsigned int consoleIn = 850;
    unsigned int consoleOut = 850;
    bool acceptUtf8 = true;
    int ioStarted = 0;
    UInt64 beeps = 0;
    GSErrCode lastHandleError = 0;
    // Live handles and memory-manager blocks, with the tracking generation they were made in.
    std::unordered_map<const void*, HandleBlock*> handles;
    std::unordered_map<const void*, BlockInfo> blocks;
    UInt64 nextSerial = 1;
    UInt64 trackStart = 0;
    bool tracking = false;
    std::vector<std::string> problems;
    UInt64 handlesAllocated = 0;
    UInt64 blocksAllocated = 0;
};

State& Get();

} // namespace PlatformState
