/*
 * Keeps the platform layer's test and host controls in one process-wide state object, reached
 * through PlatformState::Get(). The host sets fault rules, the log sink, special locations and
 * console pages; platform operations then ask CheckFault whether to fail and report through Log.
 * The beep and the simulated console calls change that same state and log what they did. No lock
 * guards the state here, so calls from several threads need ordering by the caller.
 */
#include "PlatformControl/Control.hpp"

#include "GSUtils/Beep.hpp"
#include "PlatformState.hpp"
#include "Win/Console.hpp"

#include <charconv>
#include <cstdio>
#include <map>

namespace PlatformState {

// Built on the first call, so it can be used even while other static objects are being
// initialised. Callers get a reference to the one shared object and change it directly.
State& Get() {
    static State state;
    return state;
}

} // namespace PlatformState

namespace PlatformControl {

using PlatformState::Get;

void AddFault(const FaultRule& rule) {
    Get().faults.push_back(rule);
}
void ClearFaults() {
    Get().faults.clear();
}

// Answers a copy, so the result stays valid after ClearFaults. When several rules fire on one
// call, the one added first wins.
std::optional<FaultRule> CheckFault(std::string_view op, std::string_view path) {
    std::optional<FaultRule> hit;
    for (auto& rule : Get().faults) {
        if (rule.op != op)
            continue;
        // Skipped before counting, so nth counts only calls whose path matches. A rule with a path
        // never fires for a call that passes none.
        if (!rule.path.empty() && path.find(rule.path) == std::string_view::npos)
            continue;
        // Counting goes on after a hit, so later rules keep their place. With rules for call 1 and
        // call 2 of one operation, the first call moves both to 1 and fires the first; the second
        // moves both to 2 and fires the other.
        ++rule.seen;
        if (!hit && (rule.nth == 0 || rule.seen == rule.nth))
            hit = rule;
    }
    return hit;
}

// Kept by hand: a new CheckFault name has to be added here too. ParseFault does not look names up
// in it.
const std::vector<std::string>& FaultOperations() {
    // Every CheckFault of the platform layer, by file.
    static const std::vector<std::string> operations = {
        "File::Create",
        "File::GetDataLength",
        "File::Open",
        "File::ReadBin",
        "File::SetDataPosition",
        "File::WriteBin",
        "FileSystem::Copy",
        "FileSystem::CreateFolder",
        "FileSystem::GetSpecialLocation",
        "FileSystem::Move",
        "FileSystem::Replace",
        "FileSystem::ResolveLinks",
        "FileSystem::CheckWriteAccess",
        "FileSystem::CopyAccessRights",
        "Folder::CreateFolder",
        "Folder::Delete",
        "Folder::Enumerate",
        "TreeEnumerator::Do",
        "IO::Init",
        "IO::End",
        "Location::AppendToLocal",
        "Location::DeleteLastLocalName",
        "MemoryManager::Allocate",
        "BMAllocateHandle",
        "RSGetIndString",
    };
    return operations;
}

// Reads an optional minus sign, then decimal or 0x hex digits.
static bool ParseNumber(std::string_view text, Int64* value) {
    int base = 10;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // A bare "0x" stays decimal and is then rejected at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    UInt64 v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    // The whole text must be used up, so "12ab" fails, as do an empty text and a number beyond 64
    // bits.
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        return false;
    *value = negative ? -static_cast<Int64>(v) : static_cast<Int64>(v);
    return true;
}

// Writes *rule only on success and *error only on failure. For example,
// "File::ReadBin@2#a.txt=0x81010111,16" gives operation File::ReadBin, nth 2, path "a.txt", that
// code and 16 bytes.
bool ParseFault(const std::string& spec, FaultRule* rule, std::string* error) {
    // The first "=" splits the text, so a path given here cannot contain one.
    const auto eq = spec.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "fault '" + spec + "' has no '=CODE'";
        return false;
    }
    std::string left = spec.substr(0, eq);
    std::string right = spec.substr(eq + 1);
    FaultRule r;
    // The path is cut off before "@" is looked for, so a path may contain "@".
    const auto hash = left.find('#');
    if (hash != std::string::npos) {
        r.path = left.substr(hash + 1);
        left = left.substr(0, hash);
    }
    const auto at = left.find('@');
    if (at != std::string::npos) {
        Int64 nth = 0;
        if (!ParseNumber(left.substr(at + 1), &nth) || nth < 0) {
            *error = "fault '" + spec + "' has a bad call number";
            return false;
        }
        r.nth = static_cast<UInt32>(nth);
        left = left.substr(0, at);
    }
    r.op = left;
    const auto comma = right.find(',');
    Int64 code = 0;
    // Without a comma, substr takes all of the right side.
    if (!ParseNumber(right.substr(0, comma), &code)) {
        *error = "fault '" + spec + "' has a bad code";
        return false;
    }
    // Going through UInt32 keeps the 32-bit pattern: 0x81010111 is read as a positive 64-bit
    // number and becomes the negative GSErrCode that the IO constants use.
    r.code = static_cast<GSErrCode>(static_cast<UInt32>(code));
    if (comma != std::string::npos) {
        Int64 bytes = 0;
        if (!ParseNumber(right.substr(comma + 1), &bytes)) {
            *error = "fault '" + spec + "' has a bad byte count";
            return false;
        }
        r.bytes = bytes;
    }
    *rule = r;
    return true;
}

void SetLogSink(LineSink sink) {
    Get().sink = std::move(sink);
}

void Log(std::string_view channel, std::string_view text) {
    auto& s = Get();
    // A sink receives every channel; without one, lines of channels other than "debug" are
    // dropped.
    if (s.sink) {
        s.sink(channel, text);
    } else if (channel == "debug") {
        // The length is passed along because a string_view need not end in a NUL.
        std::fprintf(stderr, "debug: %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

void SetSpecialLocation(int code, const std::string& path) {
    // Setting the same code again replaces its path.
    Get().special[code] = path;
}

// Sets the pages without logging, unlike SetConsoleCP and SetConsoleOutputCP.
void SetConsole(unsigned int inputPage, unsigned int outputPage, bool acceptUtf8) {
    auto& s = Get();
    s.consoleIn = inputPage;
    s.consoleOut = outputPage;
    s.acceptUtf8 = acceptUtf8;
}
unsigned int ConsoleInputPage() {
    return Get().consoleIn;
}
unsigned int ConsoleOutputPage() {
    return Get().consoleOut;
}
bool FileSystemStarted() {
    return Get().ioStarted > 0;
}
UInt64 BeepCount() {
    return Get().beeps;
}

} // namespace PlatformControl

void GSSysBeep() {
    // Counted before logging, so a sink that calls BeepCount already sees this beep.
    ++PlatformState::Get().beeps;
    PlatformControl::Log("beep", "beep");
}

#if !defined(_WIN32)
extern "C" {
UINT GetConsoleCP() {
    return PlatformState::Get().consoleIn;
}
UINT GetConsoleOutputCP() {
    return PlatformState::Get().consoleOut;
}
// Stores any page without asking IsValidCodePage and reports success with 1, so a caller that
// cares has to ask first.
BOOL SetConsoleCP(UINT codePage) {
    PlatformState::Get().consoleIn = codePage;
    PlatformControl::Log("console", "SetConsoleCP " + std::to_string(codePage));
    return 1;
}
BOOL SetConsoleOutputCP(UINT codePage) {
    PlatformState::Get().consoleOut = codePage;
    PlatformControl::Log("console", "SetConsoleOutputCP " + std::to_string(codePage));
    return 1;
}
BOOL IsValidCodePage(UINT codePage) {
    // Only the answer for 65001 depends on what SetConsole was given; the other accepted pages are
    // fixed.
    if (codePage == 65001)
        return PlatformState::Get().acceptUtf8 ? 1 : 0;
    return codePage == 437 || codePage == 850 || codePage == 1252 || codePage == 865;
}
}
#endif
