#include "OpenRecorder.hpp"

#include "Hostsim.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace TestSupport {

OpenRecorder::OpenRecorder(const TempDir& folder) : bin_(folder / "bin"), record_(folder / "opened.txt") {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    fs::create_directories(bin_);
    // Each value on a line of its own after the stand-in's process id, which tells the order.
    WriteFile(bin_ + "/xdg-open",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s %s\\n' $$ \"$a\" >> '" + record_ + "'; done\n");
    fs::permissions(bin_ + "/xdg-open", fs::perms::owner_all);
}

void WaitForStartedProcesses() {
    int status = 0;
    while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
}

std::string OpenRecorder::Opened() const {
    WaitForStartedProcesses();
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(ReadFile(record_));
    for (std::string line; std::getline(in, line);) {
        const auto blank = line.find(' ');
        lines.emplace_back(std::stol(line.substr(0, blank)), line.substr(blank + 1));
    }
    // Process ids grow with each new process and wrap around at the system's limit.
    long limit = 1L << 22;
    std::ifstream("/proc/sys/kernel/pid_max") >> limit;
    long low = limit, high = 0;
    for (const auto& l : lines) {
        low = std::min(low, l.first);
        high = std::max(high, l.first);
    }
    if (high - low > limit / 2) // wrapped: the small ids came last
        for (auto& l : lines)
            l.first += l.first < limit / 2 ? limit : 0;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& l : lines)
        out += l.second + "\n";
    return out;
}

} // namespace TestSupport
