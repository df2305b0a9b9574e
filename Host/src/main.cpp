// hostsim: the simulated host program.
#include "Host.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The caller chooses the stream: stdout when help was asked for, stderr after a mistake.
void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: hostsim [--host-version 26|27] [--language CODE[,CODE...]] [--home DIR]\n"
                 "               [--project FILE] [--script FILE] [--log FILE]\n"
                 "               [--fault OP[@N][#PATH]=CODE[,BYTES]] [--fail-call NAME[@N]=CODE]\n"
                 "               [--blank-slot NAME|NUMBER] [--console-no-utf8] [--console IN,OUT]\n"
                 "               [--call-before-table] [--set KEY=VALUE]\n"
                 "               ADDON.apx COMMAND [ARGS]\n"
                 "commands: menus | run ID | show\n");
}

// Empty pieces are kept: "A,,B" gives three parts and an empty text gives one empty part, so the
// result has at least one element.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // Without a further comma the length comes out far too large, and substr cuts it to the
        // end of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

// Options and positional arguments may be mixed in any order. A repeated option with a single
// value keeps the last one, while --fault, --fail-call, --blank-slot and --set add up.
int main(int argc, char** argv) {
    HostSim::Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so the value is not read again as an option. The next
        // argument is taken as it stands, even when it begins with "--".
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hostsim: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host-version") {
            const std::string v = value("--host-version");
            // Compared as text before atoi, which would accept "26x" as 26.
            if (v != "26" && v != "27") {
                std::fprintf(stderr, "hostsim: host version must be 26 or 27\n");
                return 2;
            }
            o.hostVersion = std::atoi(v.c_str());
        } else if (a == "--language") {
            o.languages = SplitCommas(value("--language"));
        } else if (a == "--home") {
            o.home = value("--home");
        } else if (a == "--project") {
            o.project = value("--project");
        } else if (a == "--script") {
            o.script = value("--script");
        } else if (a == "--log") {
            o.logFile = value("--log");
        } else if (a == "--fault") {
            o.faults.push_back(value("--fault"));
        } else if (a == "--fail-call") {
            o.callFails.push_back(value("--fail-call"));
        } else if (a == "--blank-slot") {
            o.blanked.push_back(value("--blank-slot"));
        } else if (a == "--console-no-utf8") {
            o.consoleAcceptsUtf8 = false;
        } else if (a == "--console") {
            auto pages = SplitCommas(value("--console"));
            if (pages.size() != 2) {
                std::fprintf(stderr, "hostsim: --console takes IN,OUT\n");
                return 2;
            }
            // atoi gives 0 for text that is not a number, so just the count of the two values is
            // checked here.
            o.consoleInput = static_cast<unsigned>(std::atoi(pages[0].c_str()));
            o.consoleOutput = static_cast<unsigned>(std::atoi(pages[1].c_str()));
        } else if (a == "--call-before-table") {
            o.callBeforeTable = true;
        } else if (a == "--set") {
            o.sets.push_back(value("--set"));
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // Reached by names longer than the two dashes. A bare "--" or a short "-x" goes to the
            // positional list instead.
            std::fprintf(stderr, "hostsim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) {
        Usage(stderr);
        return 2;
    }
    o.addon = positional[0];
    o.command = positional[1];
    // What follows the add-on and the command belongs to the command: "X.apx run 5" leaves args
    // with "5". With exactly two positionals it is empty.
    o.args.assign(positional.begin() + 2, positional.end());
    if (o.home.empty())
        o.home = (std::filesystem::current_path() / "hostsim-home").string();
    // Made absolute before the default project path is built from it: in /w, --home h gives /w/h
    // and the project /w/h/project.json. A path given with --project is used unchanged.
    o.home = std::filesystem::absolute(o.home).lexically_normal().string();
    if (o.project.empty())
        o.project = o.home + "/project.json";
    HostSim::Host host(o);
    // The result of Run becomes the exit status of the process.
    return host.Run();
}
