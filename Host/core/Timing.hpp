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
#include <vector>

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
    static std::uint64_t Ticks();
    void Push(bool host);
    void Pop();
    void Account(std::uint64_t now);

    std::FILE* file_ = nullptr;
    Clock::time_point start_ = Clock::now();
    std::uint64_t startTicks_ = 0;
    long wholePeakKb_ = -1;
    std::vector<bool> owners_; // innermost last: true inside a slot handler
    std::uint64_t since_ = 0;
    std::uint64_t host_ = 0; // ticks inside slot handlers
};

} // namespace HostSim
