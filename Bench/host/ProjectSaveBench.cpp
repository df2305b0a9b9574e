// bench_project_save [ELEMENTS [GRID]]
// Saves and loads a project shaped as an import leaves it: a terrain mesh of GRID x GRID level
// vertices (default 790) and ELEMENTS 2D elements (default 95000: lines and five-point polylines),
// with their lists packed as the elements module keeps them. Reports the memory the project takes,
// the time of saving it with the project's writer and, beside it, with the library's own dump of
// the same document unpacked, the file's size and the time of loading it and packing it again.
#include "core/Project.hpp"
#include "elements/ElementMesh.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Resident memory of this process at the moment of the call, in kB as the kernel reports it, or 0
// when the line is not found.
long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Builds an n x n grid inside a closed square outline whose fifth point repeats the first. The
// offsets 0.123 and 0.456 keep even the last row and column, at n - 1, within the border at n. Ids
// run from 1 row by row, so the final id is also the vertex count: 624100 for n = 790.
nlohmann::json Mesh(int n) {
    HostSim::MeshData mesh;
    mesh.serial = 1;
    for (const auto& [x, y] :
         {std::pair{0.0, 0.0}, {n * 1.0, 0.0}, {n * 1.0, n * 1.0}, {0.0, n * 1.0}, {0.0, 0.0}})
        mesh.outline.push_back({x, y, 0.0});
    Int32 id = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            mesh.levelVertices.push_back(
                {c + 0.123, r + 0.456, 12.0 * std::sin(c / 37.0) * std::cos(r / 23.0), ++id, 0});
    mesh.part.levelVertexCount = id;
    return HostSim::MeshToJson(mesh);
}

// Derives everything from i, so equal arguments give equal projects. Every fourth element is a
// polyline: 95000 elements make 23750 polylines and 71250 lines. Serials start at 2 because the
// mesh has 1.
nlohmann::json Element(std::size_t i) {
    const double d = static_cast<double>(i);
    const double x = 1000.0 * std::sin(d * 0.37), y = 1000.0 * std::cos(d * 0.11);
    nlohmann::json e = {{"serial", i + 2},
                        {"layer", 10 + i % 9},
                        {"story", 0},
                        {"undo", 3},
                        {"pen", 1},
                        {"lineType", 1},
                        {"colour", "#008000"},
                        {"command", "Placing TIBROVA elements"}};
    if (i % 4 != 0) {
        e["type"] = 2;
        e["kind"] = "line";
        e["begin"] = {x, y};
        e["end"] = {x + 1.25, y - 3.5};
        return e;
    }
    e["type"] = 3;
    e["kind"] = "polyline";
    // Five rows of two reals, so the loop must make exactly ten Real calls before Take. The shape
    // {2, 0} has to match the one main packs with after loading.
    HostSim::RowPacker points({2, 0}, 5);
    for (int k = 0; k < 5; ++k) {
        points.Real(x + k * 0.731);
        points.Real(y - k * 1.093);
    }
    e["points"] = points.Take();
    e["partEnds"] = {0, 5};
    return e;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0, which leaves a project with the mesh alone.
    const std::size_t elements = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 95000;
    const int grid = argc > 2 ? std::atoi(argv[2]) : 790;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_project_save.json").string();
    // The baseline is taken before any project exists, so the later difference covers the document
    // and whatever else building it left resident.
    const long rss0 = RssKb();
    HostSim::Project project;
    std::string error;
    project.Load(path + ".none", &error);
    auto t = Clock::now();
    auto& area = project.Area("elements") = nlohmann::json::array();
    area.push_back(Mesh(grid));
    for (std::size_t i = 0; i < elements; ++i)
        area.push_back(Element(i));
    const double built = Since(t);
    const long rss1 = RssKb();
    std::printf("project: %d x %d level vertices, %zu 2D elements: built in %.3f s, %.1f MB in memory\n",
                grid, grid, elements, built, static_cast<double>(rss1 - rss0) / 1024.0);

    // A file left by an earlier run must go first, or the Load below would read it. That Load is
    // also where the project learns its path, since Save is given none.
    std::filesystem::remove(path);
    HostSim::Project saving;
    saving.Load(path, &error);
    // Moving avoids holding a second copy of the list; area must not be read after this.
    saving.Area("elements") = std::move(area);
    t = Clock::now();
    if (!saving.Save(&error)) {
        std::fprintf(stderr, "bench_project_save: %s\n", error.c_str());
        return 1;
    }
    const double saved = Since(t);
    const auto bytes = std::filesystem::file_size(path);
    std::printf("save (project writer): %.3f s, %.1f MB written\n", saved, static_cast<double>(bytes) / 1e6);

    {
        // Unpacking happens before the clock restarts, so the library's figure covers only
        // formatting and writing.
        const nlohmann::json plain = HostSim::Unpacked(saving.Doc());
        t = Clock::now();
        std::ofstream out(path + ".dump", std::ios::binary);
        out << std::setw(1) << plain << "\n";
        // Closing inside the timed part makes the stream's buffered output count too.
        out.close();
        std::printf("save (library dump of the unpacked document): %.3f s\n", Since(t));
        std::filesystem::remove(path + ".dump");
    }

    HostSim::Project loaded;
    t = Clock::now();
    if (!loaded.Load(path, &error)) {
        std::fprintf(stderr, "bench_project_save: %s\n", error.c_str());
        return 1;
    }
    // Brings the loaded lists back to the packed form that Mesh and Element produced. Without it
    // the comparison with the saved document would set unpacked lists against packed ones. Lines
    // have no "points" and skip the second step.
    for (auto& e : loaded.Area("elements")) {
        HostSim::PackMeshLists(e);
        if (e.contains("points"))
            HostSim::PackRows(e.at("points"), {2, 0});
    }
    std::printf("load and pack: %.3f s, %s\n", Since(t),
                loaded.Doc() == saving.Doc() ? "the same project" : "A DIFFERENT PROJECT");
    std::filesystem::remove(path);
    // The exit status is 0 only when the whole document survived saving, loading and packing, so
    // the benchmark doubles as a round-trip check.
    return loaded.Doc() == saving.Doc() ? 0 : 1;
}
