// The package's orthophoto: an aerial picture of the scene (shaded terrain, water, roads, roofs and
// tree crowns) covering the terrain's square, north up, one pixel per `metres_per_pixel`.
#pragma once

#include "Scene.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct Orthophoto {
    int width = 0; // pixels
    int height = 0;
    std::vector<std::uint8_t> jpeg;
};

Orthophoto orthophoto(const Scene& scene);
// "Ortofoto_scale_x<width in mm>mm_y<height in mm>mm.jpg": the ground the picture covers.
std::string orthophoto_name(const Scene& scene);

} // namespace package
