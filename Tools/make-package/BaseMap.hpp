// The base map of a package, "Alle data.dxf": an R12 drawing of the scene in named layers.
#pragma once

#include "Scene.hpp"

#include <cstdint>
#include <vector>

namespace package {

std::vector<std::uint8_t> base_map(const Scene& scene);

// Contour lines of the terrain at every multiple of `step`, clipped to the outline; each line is a run
// of points and flagged closed when it returns to its start.
struct Contour {
    double level = 0.0;
    bool closed = false;
    std::vector<Point2> points;
};
std::vector<Contour> contours(const Scene& scene, double step);

} // namespace package
