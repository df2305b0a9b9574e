// bench_mesh_surface [SIZE...]
// Writes the OBJ surface of a mesh as the host does after a command (mesh.obj): a square grid of
// SIZE x SIZE level points (default 250, 790 and 1500) inside an outline of one point per grid
// step along its border, and reports the time of each size and how it grows against the vertices.
#include "elements/ElementMesh.hpp"
#include "elements/MeshFiles.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

HostSim::MeshData GridMesh(int n) {
    HostSim::MeshData mesh;
    mesh.serial = 1;
    auto height = [](double x, double y) { return 12.0 * std::sin(x / 37.0) * std::cos(y / 23.0); };
    const double lo = -0.5, hi = n - 0.5;
    // Counter-clockwise along the border, one point per step, closed.
    for (int i = 0; i < n; ++i)
        mesh.outline.push_back({lo + i, lo, height(lo + i, lo)});
    for (int i = 0; i < n; ++i)
        mesh.outline.push_back({hi, lo + i, height(hi, lo + i)});
    for (int i = 0; i < n; ++i)
        mesh.outline.push_back({hi - i, hi, height(hi - i, hi)});
    for (int i = 0; i < n; ++i)
        mesh.outline.push_back({lo, hi - i, height(lo, hi - i)});
    mesh.outline.push_back(mesh.outline.front());
    Int32 id = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            ++id;
            mesh.levelVertices.push_back(
                {static_cast<double>(c), static_cast<double>(r), height(c, r), id, 0});
            mesh.levelLineEnds.push_back(id);
        }
    mesh.part.levelVertexCount = id;
    mesh.part.levelLineCount = id;
    return mesh;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {250, 790, 1500};
    const std::string path = (std::filesystem::temp_directory_path() / "bench_mesh_surface.obj").string();
    double firstTime = 0, firstVertices = 0;
    for (int n : sizes) {
        const HostSim::MeshData mesh = GridMesh(n);
        const auto t = std::chrono::steady_clock::now();
        std::string error;
        const bool written = HostSim::WriteMeshSurface(mesh, path, &error);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        const double vertices = static_cast<double>(n) * n;
        std::printf("mesh %dx%d level points, outline %zu points: OBJ %s in %.3f s", n, n,
                    mesh.outline.size(), written ? "written" : "NOT written", s);
        if (firstTime > 0)
            std::printf(" (vertices x%.2f, time x%.2f)", vertices / firstVertices, s / firstTime);
        else {
            firstTime = s;
            firstVertices = vertices;
        }
        std::printf("\n");
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
