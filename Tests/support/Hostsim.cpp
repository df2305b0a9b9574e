/*
 * Runs hostsim through the shell and gathers what it leaves behind. RunHostsim builds one quoted
 * command line, sends the output streams to files in the home folder, waits for the end and reads
 * those files and the log into a HostsimResult, whose methods search the log line by line.
 */
#include "Hostsim.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace TestSupport {

std::vector<std::string> HostsimResult::Channel(const std::string& channel) const {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    // The colon and space keep "menu" from matching a line of a longer channel name. For "report",
    // the line "report: done" yields "done".
    const std::string prefix = channel + ": ";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// Compares whole lines, so the channel has to be part of the text asked for.
bool HostsimResult::LogHas(const std::string& line) const {
    std::istringstream in(log);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            return true;
    return false;
}

std::string BinDir() {
    return TIBROVA_BIN_DIR;
}
std::string AddOn(int version) {
    return BinDir() + "/TIBROVA_" + std::to_string(version) + "_x64_int.apx";
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q.push_back(c);
    }
    return q + "'";
}

} // namespace

HostsimResult RunHostsim(const TempDir& home, const std::vector<std::string>& args,
                         const std::string& pathPrefix) {
    HostsimResult r;
    const std::string out = home / "stdout.txt";
    const std::string err = home / "stderr.txt";
    const std::string log = home / "log.txt";
    std::string cmd;
    // $PATH stands outside the single quotes so that the shell expands it; the assignment holds
    // for this one command.
    if (!pathPrefix.empty())
        cmd += "PATH=" + Quote(pathPrefix) + ":\"$PATH\" ";
    cmd += Quote(BinDir() + "/hostsim") + " --home " + Quote(home.Path().string()) + " --log " + Quote(log);
    for (const auto& a : args)
        cmd += " " + Quote(a);
    // With /dev/null as input, a read ends at once instead of waiting for the terminal.
    cmd += " </dev/null >" + Quote(out) + " 2>" + Quote(err);
    const int raw = std::system(cmd.c_str());
    // The raw value packs the exit code with other bits; -1 stands for a shell that did not exit
    // normally or could not be started.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    r.log = ReadFile(log);
    return r;
}

} // namespace TestSupport
