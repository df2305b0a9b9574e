#include "Timing.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace HostSim {

namespace {

// VmHWM of /proc/self/status in kB, or -1.
long PeakKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Starts a new peak at the current resident size.
void ResetPeak() {
    // If the file cannot be opened the reset is skipped silently, and the next peak still includes
    // the earlier span.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A number as "%.6f" writes it.
void AppendFixed6(std::string& out, double v) {
    char b[400];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 6);
    out.append(b, r.ec == std::errc() ? r.ptr : b);
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

} // namespace

Timing::~Timing() {
    if (file_ == nullptr)
        return;
    // The steps' peaks were each read before the peak was reset; the time since the last mark
    // has its own.
    const long last = PeakKb();
    wholePeakKb_ = std::max(wholePeakKb_, last);
    const double t = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(file_, "%.6f %.6f %ld timing: whole run peak %ld kB\n", t, HostSeconds(), last,
                 wholePeakKb_);
    std::fclose(file_);
}

bool Timing::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    start_ = Clock::now();
    startTicks_ = Ticks();
    since_ = startTicks_;
    host_ = 0;
    wholePeakKb_ = PeakKb(); // what the process held before it opened the file
    ResetPeak();
    return file_ != nullptr;
}

// Steps are recognised by wording alone, so rewording one of these log lines where it is produced
// drops its peak figure.
bool Timing::IsMark(const std::string& channel, const std::string& text) {
    if (channel == "dialog")
        return StartsWith(text, "open ") || StartsWith(text, "close ") ||
               StartsWith(text, "file dialog chose");
    if (channel == "library")
        return StartsWith(text, "create ") || StartsWith(text, "finish ") || StartsWith(text, "copied ");
    if (channel == "attributes")
        return text.find(" created") != std::string::npos;
    if (channel == "host")
        return StartsWith(text, "undoable command") || StartsWith(text, "menu command") ||
               StartsWith(text, "project ") || StartsWith(text, "geographic location") ||
               text.find("mesh ") == 0;
    return false;
}

double Timing::HostSeconds() {
    const std::uint64_t now = Ticks();
    Account(now);
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const auto ticks = static_cast<double>(now - startTicks_);
    return ticks > 0 ? static_cast<double>(host_) * seconds / ticks : 0.0;
}

void Timing::Line(const std::string& channel, const std::string& text) {
    if (file_ == nullptr)
        return;
    const double t = std::chrono::duration<double>(Clock::now() - start_).count();
    const double h = HostSeconds();
    if (IsMark(channel, text)) {
        const long peak = PeakKb();
        wholePeakKb_ = std::max(wholePeakKb_, peak);
        std::fprintf(file_, "%.6f %.6f %ld %s: %s\n", t, h, peak, channel.c_str(), text.c_str());
        ResetPeak();
    } else {
        // Most lines are of this kind: laid out as "%.6f %.6f - %s: %s\n" without the format's
        // parsing.
        std::string line;
        line.reserve(64 + channel.size() + text.size());
        AppendFixed6(line, t);
        line += ' ';
        AppendFixed6(line, h);
        line += " - ";
        line.append(channel.c_str()).append(": ").append(text.c_str()).append("\n");
        std::fwrite(line.data(), 1, line.size(), file_);
    }
}

} // namespace HostSim
