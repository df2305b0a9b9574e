// Runs hostsim as a user would, for end-to-end tests: a fresh home folder per test,
// the output streams and the log captured.
#pragma once

#include "TempHome.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct HostsimResult {
    int status = -1;
    std::string out; // standard output
    std::string err; // standard error
    std::string log; // the --log file
    // Lines of the log on a channel ("report", "host", "menu", "console" ...), without the channel.
    std::vector<std::string> Channel(const std::string& channel) const;
    bool LogHas(const std::string& line) const;
};

// The build's add-on folder (hostsim, the add-ons, their resources).
std::string BinDir();
std::string AddOn(int version = 27);

// Runs "hostsim --home HOME --log HOME/log.txt ARGS..." with an optional PATH prefix.
HostsimResult RunHostsim(const TempDir& home, const std::vector<std::string>& args,
                         const std::string& pathPrefix = "");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

} // namespace TestSupport
