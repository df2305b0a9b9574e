// A small writer of 3DS files for the terrain tests: named meshes of vertices and faces in the
// chunk layout that the reader expects (main, editor, object, triangle mesh, vertices, faces).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace PlacementTest {

struct TestVertex {
    float x, y, z;
};
struct TestFace {
    std::uint16_t a, b, c;
};
struct TestMesh {
    std::string name = "mesh";
    std::vector<TestVertex> vertices;
    std::vector<TestFace> faces;
};

std::vector<std::uint8_t> Write3ds(const std::vector<TestMesh>& meshes);
bool Write3dsFile(const std::string& path, const std::vector<TestMesh>& meshes);

// A grid terrain of nx x ny vertices with spacing `step` from (x0, y0), heights from `height`,
// cut into meshes of at most `tile` rows so that each stays below 65535 vertices.
template <class F>
std::vector<TestMesh> GridTerrain(int nx, int ny, double x0, double y0, double step, F height,
                                  int tileRows = 0) {
    std::vector<TestMesh> meshes;
    const int rows = tileRows > 0 ? tileRows : std::max(1, 65000 / nx - 1);
    for (int r0 = 0; r0 < ny - 1; r0 += rows) {
        const int r1 = std::min(ny - 1, r0 + rows);
        TestMesh m;
        m.name = "tile" + std::to_string(meshes.size());
        for (int r = r0; r <= r1; ++r)
            for (int c = 0; c < nx; ++c) {
                const double x = x0 + c * step, y = y0 + r * step;
                m.vertices.push_back(
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(height(x, y))});
            }
        for (int r = 0; r < r1 - r0; ++r)
            for (int c = 0; c + 1 < nx; ++c) {
                const auto i = static_cast<std::uint16_t>(r * nx + c);
                const auto j = static_cast<std::uint16_t>(i + nx);
                m.faces.push_back({i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(j + 1)});
                m.faces.push_back({i, static_cast<std::uint16_t>(j + 1), j});
            }
        meshes.push_back(std::move(m));
    }
    return meshes;
}

} // namespace PlacementTest
