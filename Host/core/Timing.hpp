// hostsim --timing FILE: every line the host logs, with the seconds since the start; the lines that
// begin or end a step of a command (dialogs opening and closing, library parts made, undoable
// commands, attributes made, the project saved) also carry the process's peak resident memory
// since the previous such line, which then starts a new peak. The import bench reads the steps
// of an import from it.
//
//   <seconds> <peak kB or -> <channel>: <text>
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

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

private:
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace HostSim
