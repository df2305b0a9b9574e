// The 3DS models of the generated packages, written with the one chunk writer (writers/Chunks3ds.hpp):
// materials with colours and an optional texture map, and named triangle meshes with per-face
// materials and texture coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct Material {
    std::string name;
    std::array<std::uint8_t, 3> colour{};
    int transparency_percent = 0;
    std::string texture; // no texture map when empty
};

class Mesh {
public:
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    std::size_t vertex_count() const { return vertices_.size() / 3; }
    std::size_t face_count() const { return faces_.size(); }
    // A mesh holds at most 65535 vertices and faces; callers start a new one before that.
    bool has_room(std::size_t vertices, std::size_t faces) const {
        return vertex_count() + vertices <= 65535 && face_count() + faces <= 65535;
    }
    std::uint16_t vertex(double x, double y, double z) {
        vertices_.push_back(static_cast<float>(x));
        vertices_.push_back(static_cast<float>(y));
        vertices_.push_back(static_cast<float>(z));
        return static_cast<std::uint16_t>(vertex_count() - 1);
    }
    void tex(double u, double v) {
        tex_.push_back(static_cast<float>(u));
        tex_.push_back(static_cast<float>(v));
    }
    void face(std::uint16_t a, std::uint16_t b, std::uint16_t c, int material) {
        faces_.push_back({a, b, c, static_cast<std::uint16_t>(material)});
    }
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, int material) {
        face(a, b, c, material);
        face(a, c, d, material);
    }

    const std::vector<float>& vertices() const { return vertices_; }                  // x, y, z of each
    const std::vector<float>& tex_coords() const { return tex_; }                     // u, v of each
    const std::vector<std::array<std::uint16_t, 4>>& faces() const { return faces_; } // a, b, c, material

private:
    std::string name_;
    std::vector<float> vertices_;
    std::vector<float> tex_;
    std::vector<std::array<std::uint16_t, 4>> faces_; // a, b, c, material
};

class ModelWriter {
public:
    // The whole file: version, materials, then the meshes as named objects.
    static std::vector<std::uint8_t> write(const std::vector<Material>& materials,
                                           const std::vector<Mesh>& meshes);
    // Vertex and face totals and the box of all vertices (as stored, in single precision).
    static void measure(const std::vector<Mesh>& meshes, std::size_t& vertices, std::size_t& faces,
                        std::array<double, 6>& box);
};

} // namespace package
