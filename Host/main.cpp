// hostsim: the simulated host program.
#include "attributes/AttributesModule.hpp"
#include "core/Host.hpp"
#include "dialogs/DialogModule.hpp"
#include "elements/ElementModule.hpp"
#include "geo/GeoModule.hpp"
#include "library/LibraryModule.hpp"
#include "scene/SceneModule.hpp"
#include "shell/ShellModule.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The caller picks the stream: help that was asked for goes to stdout with exit code 0, help after
// a bad command line to stderr with exit code 2.
void Usage(std::FILE* out) {
    std::fprintf(out, "usage: hostsim [--host-version 26|27] [--language CODE[,CODE...]] [--home DIR]\n"
                      "               [--project FILE] [--script FILE] [--log FILE] [--stdout FILE]\n"
                      "               [--timing FILE]\n"
                      "               [--fault OP[@N][#PATH]=CODE[,BYTES]] [--fail-call NAME[@N]=CODE]\n"
                      "               [--blank-slot NAME|NUMBER] [--console-no-utf8] [--console IN,OUT]\n"
                      "               [--call-before-table] [--set KEY=VALUE]\n"
                      "               ADDON.apx COMMAND [ARGS]\n"
                      "commands: menus | run ID | show | import ZIP\n");
}

} // namespace

// Fills Options from the command line, then hands them to Host with the modules. The loop does not
// stop at the first positional argument, so options may stand before, between or after them. Each
// bad command line found here ends with exit code 2.
int main(int argc, char** argv) {
    HostSim::Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves the loop's own i past it, so that the loop
        // does not read it again as an option or a positional. Whatever stands there is taken,
        // even text that starts with "--". Each call uses up one argument, so an option calls it
        // once.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hostsim: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host-version") {
            const std::string v = value("--host-version");
            if (v != "26" && v != "27") {
                std::fprintf(stderr, "hostsim: host version must be 26 or 27\n");
                return 2;
            }
            o.hostVersion = v == "26" ? 26 : 27;
        } else if (a == "--language") {
            o.languages = HostSim::Split(value("--language"), ',');
        } else if (a == "--home") {
            o.home = value("--home");
        } else if (a == "--project") {
            o.project = value("--project");
        } else if (a == "--script") {
            o.script = value("--script");
        } else if (a == "--log") {
            o.logFile = value("--log");
        } else if (a == "--stdout") {
            o.stdoutFile = value("--stdout");
        } else if (a == "--timing") {
            o.timingFile = value("--timing");
        } else if (a == "--fault") {
            // A repeated --fault adds to the list in the order given, as --fail-call, --blank-slot
            // and --set do; a repeated single option such as --home keeps its last value.
            o.faults.push_back(value("--fault"));
        } else if (a == "--fail-call") {
            o.callFails.push_back(value("--fail-call"));
        } else if (a == "--blank-slot") {
            o.blanked.push_back(value("--blank-slot"));
        } else if (a == "--console-no-utf8") {
            o.consoleAcceptsUtf8 = false;
        } else if (a == "--console") {
            auto pages = HostSim::Split(value("--console"), ',');
            if (pages.size() != 2) {
                std::fprintf(stderr, "hostsim: --console takes IN,OUT\n");
                return 2;
            }
            const auto in = HostSim::ParseInteger(pages[0]);
            const auto out = HostSim::ParseInteger(pages[1]);
            // Both results are tested for being there before they are read. The bounds keep the
            // casts below from wrapping: 4294967295 passes, 4294967296 and -1 are refused.
            if (!in || !out || *in < 0 || *out < 0 || *in > 0xFFFFFFFF || *out > 0xFFFFFFFF) {
                std::fprintf(stderr, "hostsim: --console takes two code page numbers IN,OUT\n");
                return 2;
            }
            o.consoleInput = static_cast<unsigned>(*in);
            o.consoleOutput = static_cast<unsigned>(*out);
        } else if (a == "--call-before-table") {
            o.callBeforeTable = true;
        } else if (a == "--set") {
            o.sets.push_back(value("--set"));
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::fprintf(stderr, "hostsim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        } else {
            // A lone "--" and unknown words with a single dash land here too, so "-x" can be
            // handed to the command. An argument that starts with "--" cannot: it is taken as an
            // option or refused above.
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) {
        Usage(stderr);
        return 2;
    }
    o.addon = positional[0];
    o.command = positional[1];
    // The size check above makes begin() + 2 valid; with exactly two positionals the list is
    // empty.
    o.args.assign(positional.begin() + 2, positional.end());
    if (o.home.empty())
        o.home = (std::filesystem::current_path() / "hostsim-home").string();
    // The default project path is built from home, so home has to be absolute before that. A path
    // given with --project stays as typed.
    o.home = std::filesystem::absolute(o.home).lexically_normal().string();
    if (o.project.empty())
        o.project = o.home + "/project.json";
    // The order gives the order of installation and of the parts of `show` (the shell's undoable
    // commands first). The summary of `import` tells what the command did, what it made, what
    // that needs and where it stands.
    HostSim::Host host(o,
                       {HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::DialogModule(),
                        HostSim::ElementModule(), HostSim::GeoModule(), HostSim::LibraryModule(),
                        HostSim::SceneModule()},
                       {"shell", "elements", "libraries", "attributes", "geo"});
    return host.Run();
}
