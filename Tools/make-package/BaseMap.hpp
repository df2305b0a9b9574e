// The base map of a package, "Alle data.dxf": an R12 drawing of the scene in named layers, holding
// only what R12 knows (polylines as POLYLINE, VERTEX and SEQEND).
#pragma once

#include "Scene.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace package {

// What the drawing holds in model space, by layer and entity kind ("LINE", "POLYLINE", ...), and the
// 2D elements an import makes of it by layer and element kind ("line", "polyline", "circle", "arc",
// "text"); layer "" stands for the import's own 2D layer.
struct BaseMapCounts {
    std::map<std::string, std::map<std::string, int>> written;
    std::map<std::string, std::map<std::string, int>> placed;
};

std::vector<std::uint8_t> base_map(const Scene& scene, BaseMapCounts* counts = nullptr);

// Contour lines of the terrain at every multiple of `step`, clipped to the outline; each line is a run
// of points and flagged closed when it returns to its start.
struct Contour {
    double level = 0.0;
    bool closed = false;
    std::vector<Point2> points;
};
std::vector<Contour> contours(const Scene& scene, double step);

} // namespace package
