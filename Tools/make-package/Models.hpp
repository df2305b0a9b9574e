// The seven 3DS models of a package, written from its scene.
#pragma once

#include "Scene.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

enum class Category { terrain, houses, roads, fences, objects, water, vegetation };
constexpr int category_count = 7;

// What one model file holds.
struct ModelStats {
    std::size_t meshes = 0;
    std::size_t vertices = 0;
    std::size_t faces = 0;
    std::vector<std::string> materials;
    std::array<double, 6> box{}; // minimum x, y, z, maximum x, y, z of the vertices
};

// The model file of one category; the terrain's material names `orthophoto` as its texture.
std::vector<std::uint8_t> model_file(const Scene& scene, Category category, const std::string& orthophoto,
                                     ModelStats* stats = nullptr);
// "Terreng.3ds", "Bygning.3ds", ...
const char* model_file_name(Category category);

} // namespace package
