/*
 * Writes one stored mesh as an SVG plan or as an OBJ surface. The plan uses the mesh's own
 * heights, only to shade level points, while the surface is built by SurfaceOf with heights lifted
 * to the story. Both writers return false with no message for a mesh with too few outline points,
 * and with a message when the file cannot be opened.
 */
#include "MeshFiles.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace HostSim {

namespace {

// Closes the file on every path.
struct OutFile {
    std::FILE* f;
    // Mode "w" empties an existing file and does not create folders.
    explicit OutFile(const std::string& path) : f(std::fopen(path.c_str(), "w")) {}
    ~OutFile() {
        if (f != nullptr)
            std::fclose(f);
    }
    // A copy would close the same file twice.
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
};

// Starts inside out so that the first Add sets every bound. Its differences mean nothing before
// that, so an empty outline must be turned away first.
struct Frame {
    double minX = std::numeric_limits<double>::max(), minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest(), maxY = std::numeric_limits<double>::lowest();
    double minZ = std::numeric_limits<double>::max(), maxZ = std::numeric_limits<double>::lowest();
    void Add(double x, double y, double z) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
};

// Width of the picture in pixels.
constexpr double PictureSize = 1000.0;

} // namespace

// Raises copies of the outline and level lines by story level plus base level; the mesh stays as
// it is. A point at 0.5 with story level 3.0 and base level 0.2 ends at 3.7.
std::unique_ptr<MeshSurface> SurfaceOf(const MeshData& mesh) {
    const double lift = mesh.storyLevel + mesh.part.baseLevel;
    std::vector<SurfacePoint> outline = mesh.outline;
    for (SurfacePoint& p : outline)
        p.z += lift;
    auto lines = mesh.LevelLines();
    for (auto& line : lines)
        for (SurfacePoint& p : line)
            p.z += lift;
    return std::make_unique<MeshSurface>(outline, lines);
}

bool WriteMeshPicture(const MeshData& mesh, const std::string& path, std::string* error) {
    Frame frame;
    for (const SurfacePoint& p : mesh.outline)
        frame.Add(p.x, p.y, p.z);
    for (const API::MeshLevelVertex& v : mesh.levelVertices)
        frame.Add(v.x, v.y, v.z);
    // Leaves before the file is opened, so no empty picture appears.
    if (mesh.outline.empty())
        return false;
    OutFile out(path);
    if (out.f == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    // The longer side takes 1000 pixels: 20 by 10 gives a scale of 50 and, with margins, a picture
    // of 1020 by 520. The 1e-9 prevents a division by zero.
    const double span = std::max({frame.maxX - frame.minX, frame.maxY - frame.minY, 1e-9});
    const double scale = PictureSize / span;
    const double zSpan = std::max(frame.maxZ - frame.minZ, 1e-9);
    auto px = [&](double x) { return (x - frame.minX) * scale + 10.0; };
    // SVG counts y downwards, so the plan is flipped: maxY lands on the upper margin at 10.
    auto py = [&](double y) { return (frame.maxY - y) * scale + 10.0; };
    std::fprintf(out.f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\">\n",
                 (frame.maxX - frame.minX) * scale + 20.0, (frame.maxY - frame.minY) * scale + 20.0);
    std::fprintf(out.f, "<title>mesh %u, base level %.3f</title>\n", mesh.serial, mesh.part.baseLevel);
    std::fprintf(out.f, "<polygon fill=\"#eef5e8\" stroke=\"#2a5a1a\" stroke-width=\"1.5\" points=\"");
    for (const SurfacePoint& p : mesh.outline)
        std::fprintf(out.f, "%.2f,%.2f ", px(p.x), py(p.y));
    std::fprintf(out.f, "\"/>\n");
    for (const auto& line : mesh.LevelLines()) {
        // The shade runs from 40 at the lowest height to 240 at the highest, with 140 halfway; the
        // frame covers the outline too. On a flat mesh every point gets 40.
        if (line.size() == 1) {
            // Level points shaded from low (dark) to high (light).
            const int shade = static_cast<int>(40.0 + 200.0 * (line[0].z - frame.minZ) / zSpan);
            std::fprintf(out.f, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"1.2\" fill=\"rgb(%d,%d,%d)\"/>\n",
                         px(line[0].x), py(line[0].y), shade, shade / 2, 0);
        } else if (line.size() > 1) {
            std::fprintf(out.f, "<polyline fill=\"none\" stroke=\"#1f4fd0\" stroke-width=\"1\" points=\"");
            for (const SurfacePoint& p : line)
                std::fprintf(out.f, "%.2f,%.2f ", px(p.x), py(p.y));
            std::fprintf(out.f, "\"/>\n");
        }
    }
    std::fprintf(out.f, "</svg>\n");
    return true;
}

bool WriteMeshSurface(const MeshData& mesh, const std::string& path, std::string* error) {
    if (mesh.outline.size() < 3)
        return false;
    // Built before the file is opened, so an exception here does not empty an existing file.
    const auto surface = SurfaceOf(mesh);
    OutFile out(path);
    if (out.f == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    std::fprintf(out.f, "# mesh %u: constrained triangulation of outline, level points and level lines\n",
                 mesh.serial);
    std::fprintf(out.f, "o mesh_%u\n", mesh.serial);
    for (const SurfacePoint& v : surface->Vertices())
        std::fprintf(out.f, "v %.6f %.6f %.6f\n", v.x, v.y, v.z);
    // OBJ numbers vertices from 1 in the order written above, so triangle 0, 1, 2 becomes "f 1 2
    // 3".
    for (const auto& t : surface->Triangles())
        std::fprintf(out.f, "f %d %d %d\n", t[0] + 1, t[1] + 1, t[2] + 1);
    return true;
}

} // namespace HostSim
