// Small models built in the tests.
#pragma once

#include "Writer3ds.hpp"

#include "reader3ds/Model3ds.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PlacementTest {

inline Mesh3ds MeshOf(std::vector<Vertex3ds> vertices, std::vector<Face3ds> faces = {}) {
    Mesh3ds m;
    m.vertices = std::move(vertices);
    m.faces = std::move(faces);
    return m;
}

inline Model3ds ModelOf(std::vector<Mesh3ds> meshes) {
    Model3ds m;
    m.meshes = std::move(meshes);
    return m;
}

// One triangle of three vertices: its edges a-b, b-c, c-a.
inline Model3ds Triangle(Vertex3ds a, Vertex3ds b, Vertex3ds c) {
    return ModelOf({MeshOf({a, b, c}, {{0, 1, 2, 0, NoMaterial3ds}})});
}

// A grid terrain of nx x ny vertices with spacing `step` from (x0, y0), heights from `height`,
// cut into meshes of at most `tileRows` rows so that each stays below 65535 vertices.
template <class F>
std::vector<fixture3ds::MeshSpec> GridTerrain(int nx, int ny, double x0, double y0, double step, F height,
                                              int tileRows = 0) {
    std::vector<fixture3ds::MeshSpec> meshes;
    const int rows = tileRows > 0 ? tileRows : std::max(1, 65000 / nx - 1);
    for (int r0 = 0; r0 < ny - 1; r0 += rows) {
        const int r1 = std::min(ny - 1, r0 + rows);
        fixture3ds::MeshSpec m;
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
                m.faces.push_back(
                    {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(j + 1), 7});
                m.faces.push_back({i, static_cast<std::uint16_t>(j + 1), j, 7});
            }
        meshes.push_back(std::move(m));
    }
    return meshes;
}

// Meshes of plain vertices and faces, written as a whole file by the one 3DS writer.
using TestMesh = fixture3ds::MeshSpec;

inline std::vector<UInt8> Write3ds(const std::vector<TestMesh>& meshes) {
    return fixture3ds::make_3ds({}, meshes);
}

inline bool Write3dsFile(const std::string& path, const std::vector<TestMesh>& meshes) {
    return fixture3ds::write_3ds_file(path, Write3ds(meshes));
}

// Writes a whole file, making its folders.
inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A sloping quad of two triangles from (x0, y0, z0) to (x1, y1, z1).
inline TestMesh Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    TestMesh m;
    m.vertices = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z1}, {x0, y1, z1}};
    m.faces = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

// The "3D-modell" folder of a small package as the Import command finds it: terrain, houses and
// roads, an empty drawing, the outline, the local origin and (when asked) the orthophoto.
inline void WritePackageFolder(const std::filesystem::path& root, bool orthophoto = true) {
    std::filesystem::create_directories(root / "3ds");
    Write3dsFile((root / "3ds" / "Terreng.3ds").string(),
                 GridTerrain(6, 6, 0, 0, 20, [](double x, double y) { return 10 + 0.1 * x + 0.05 * y; }));
    Write3dsFile((root / "3ds" / "Bygning.3ds").string(), {Box(20, 20, 12, 40, 30, 40)});
    Write3dsFile((root / "3ds" / "Veg.3ds").string(), {Box(0, 45, 10, 100, 50, 11)});
    WriteAll(root / "Basiskart" / "Alle data.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    WriteAll(root / "Area.json",
             R"({"type":"Polygon","coordinates":[[[0,0],[100,0],[100,100],[0,100],[0,0]]]})");
    WriteAll(root / "Lokalt nullpunkt.txt",
             "Global lat: 59.9\nGlobal lon: 10.7\nGlobalt nullpunkt nord: 6643210.5\n"
             "Globalt nullpunkt \xC3\xB8st: 598765.25\nH\xC3\xB8ydesystem: NN2000\n"
             "Kartprojeksjon: UTM\nSone: 32\n");
    if (orthophoto)
        WriteAll(root / "Ortofoto" / "Ortofoto_scale_x1250mm_y2500mm.jpg", "not really a JPEG");
}

} // namespace PlacementTest
