// Controls of the platform layer for the host program and for tests: fault injection,
// the log sink, special locations, the simulated console and memory tracking.
// The add-on never includes this header.
#pragma once

#include "GS/Types.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformControl {

// A rule that makes the nth matching call of an operation fail with a code
// (nth 0: every matching call). `path` limits it to locations whose path contains the text.
// For reads, `bytes` >= 0 makes the failing call deliver that many bytes with its error.
struct FaultRule {
    std::string op;
    std::string path;
    UInt32 nth = 0;
    GSErrCode code = 0;
    Int64 bytes = -1;
    UInt32 seen = 0;
};

PLATFORM_EXPORT void AddFault(const FaultRule& rule);
PLATFORM_EXPORT void ClearFaults();
// Counts the call against every rule of `op` and answers the rule that fires now.
PLATFORM_EXPORT std::optional<FaultRule> CheckFault(std::string_view op, std::string_view path = {});
// Parses "op[@n][#path]=code[,bytes]" (code decimal or 0x hex); false when malformed.
PLATFORM_EXPORT bool ParseFault(const std::string& spec, FaultRule* rule, std::string* error);
// The operations of the platform layer that a fault can be set on; CheckFault takes only these.
PLATFORM_EXPORT const std::vector<std::string>& FaultOperations();

// Every line the platform layer has to say goes through one sink: channel "debug" (DBPrintf),
// "beep", "console", "io" and the like. Without a sink, debug lines go to standard error.
using LineSink = std::function<void(std::string_view channel, std::string_view text)>;
PLATFORM_EXPORT void SetLogSink(LineSink sink);
PLATFORM_EXPORT void Log(std::string_view channel, std::string_view text);

// Special locations of IO::fileSystem (9 common documents, 13 documents).
PLATFORM_EXPORT void SetSpecialLocation(int code, const std::string& path);

// The simulated console: its pages and whether it accepts code page 65001.
PLATFORM_EXPORT void SetConsole(unsigned int inputPage, unsigned int outputPage, bool acceptUtf8);
PLATFORM_EXPORT unsigned int ConsoleInputPage();
PLATFORM_EXPORT unsigned int ConsoleOutputPage();

// Whether IO::Init has been called without a matching IO::End.
PLATFORM_EXPORT bool FileSystemStarted();

// Handles and memory-manager blocks made between BeginTracking and EndTracking.
struct MemoryReport {
    std::vector<std::string> problems; // "leaked handle of 16 bytes", "double release of a handle", ...
    UInt64 handlesAllocated = 0;
    UInt64 blocksAllocated = 0;
    bool Clean() const { return problems.empty(); }
};
PLATFORM_EXPORT void BeginTracking();
PLATFORM_EXPORT MemoryReport EndTracking();
PLATFORM_EXPORT UInt64 BeepCount();

} // namespace PlatformControl
