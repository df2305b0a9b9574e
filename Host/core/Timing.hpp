// hostsim --timing FILE: every line the host logs, with the seconds since the start and the
// seconds spent so far inside the host's table entries (the slot handlers; an add-on callback run
// from inside one, such as an undoable command's body, counts as the add-on's own time); the lines
// that begin or end a step of a command (dialogs opening and closing, library parts made, undoable
// commands, attributes made, the project saved) also carry the process's peak resident memory
// since the previous such line, which then starts a new peak. The last line gives the whole run's
// peak, the highest of all the steps' peaks (the kernel's own high-water mark, as /usr/bin/time
// reads it, only covers the time since the last step began). The import bench reads the steps of
// an import from it.
//
//   <seconds> <host-call seconds> <peak kB or -> <channel>: <text>
//   <seconds> <host-call seconds> <peak kB> timing: whole run peak <kB> kB
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace HostSim {

class Timing {
public:
    Timing() = default;
    ~Timing();
    Timing(const Timing&) = delete;
    Timing& operator=(const Timing&) = delete;

    bool Open(const std::string& path);
    bool On() const { return file_ != nullptr; }
    void Line(const std::string& channel, const std::string& text);
    // Whether a line begins or ends a step.
    static bool IsMark(const std::string& channel, const std::string& text);

    // A slot handler begins and ends; an add-on callback from inside a handler begins and ends.
    // Each is one tick read and a few instructions, since a handler can be as short as an append.
    void EnterHost() {
        if (file_ != nullptr)
            Push(true);
    }
    void LeaveHost() {
        if (file_ != nullptr)
            Pop();
    }
    void EnterAddOn() {
        if (file_ != nullptr)
            Push(false);
    }
    void LeaveAddOn() {
        if (file_ != nullptr)
            Pop();
    }
    // Seconds spent inside slot handlers so far.
    double HostSeconds();

private:
    using Clock = std::chrono::steady_clock;
    // A tick count that is cheap to read, since a slot handler can be as short as an append:
    // the processor's time stamp counter where there is one (converted to seconds by its rate
    // over the run so far), else the steady clock's nanoseconds.
    static std::uint64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
#endif
    }
    // The time since the last change goes to the slot handlers when the innermost level is one.
    void Account(std::uint64_t now) {
        if ((owners_ & 1) != 0)
            host_ += now - since_;
        since_ = now;
    }
    void Push(bool host) {
        Account(Ticks());
        // Levels deeper than the stack holds are counted and keep the owner of the deepest one.
        if (depth_++ < MaxDepth)
            owners_ = (owners_ << 1) | (host ? 1u : 0u);
    }
    void Pop() {
        Account(Ticks());
        if (depth_ == 0)
            return;
        if (depth_-- <= MaxDepth)
            owners_ >>= 1;
    }

    static constexpr unsigned MaxDepth = 64;
    std::FILE* file_ = nullptr;
    Clock::time_point start_ = Clock::now();
    std::uint64_t startTicks_ = 0;
    long wholePeakKb_ = -1;
    std::uint64_t owners_ = 0; // one bit per level, innermost lowest: 1 inside a slot handler
    unsigned depth_ = 0;
    std::uint64_t since_ = 0;
    std::uint64_t host_ = 0; // ticks inside slot handlers
};

} // namespace HostSim
