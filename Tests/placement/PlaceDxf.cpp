// placedxf FILE...: places each DXF drawing as the add-on does, into a fresh project of the
// simulated host inside this process, and prints for each a line of the elements made by kind and
// the number of reports:
//   FILE: line=N polyline=N circle=N arc=N text=N reports=N
// The exit status is 1 when a placement leaked or released a handle twice.
#include "placement/DrawingPlacement.hpp"

#include "InProcessHost.hpp"
#include "attributes/AttributesModule.hpp"
#include "elements/ElementModule.hpp"
#include "shell/ShellModule.hpp"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Places one drawing; false when its placement leaked or released a handle twice.
bool PlaceOne(const char* path) {
    TestSupport::InProcessHost host(
        {HostSim::ShellModule(), HostSim::AttributesModule(), HostSim::ElementModule()});
    PlaceDxfDrawing(IO::Location(GS::UniString::FromUtf8(path)), 1);
    std::map<std::string, int> counts;
    const auto& doc = host.Host().TheProject().Doc();
    if (const auto it = doc.find("elements"); it != doc.end() && it->is_array())
        for (const auto& e : *it)
            if (e.contains("kind"))
                ++counts[e.at("kind").get<std::string>()];
    std::printf("%s: line=%d polyline=%d circle=%d arc=%d text=%d reports=%zu\n", path, counts["line"],
                counts["polyline"], counts["circle"], counts["arc"], counts["text"], host.Reports().size());
    const auto problems = host.MemoryProblems();
    for (const auto& p : problems)
        std::fprintf(stderr, "%s: memory: %s\n", path, p.c_str());
    return problems.empty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: placedxf FILE...\n");
        return 2;
    }
    bool clean = true;
    for (int i = 1; i < argc; ++i)
        clean = PlaceOne(argv[i]) && clean;
    return clean ? 0 : 1;
}
