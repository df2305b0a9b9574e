// The geometric core of the terrain generator: from the area polygon and the loaded models to the
// mesh outline with heights, the level points and the break lines, all relative to the base height.
// Two forms give the same answer: the plain one walks whole lists; the fast one asks grids.
#pragma once

#include "API/ElementRecords.hpp"
#include "placement/BreakLines.hpp"

#include <cmath>
#include <vector>

struct TerrainShape {
    std::vector<Point3d> boundary;
    std::vector<Point3d> levelPoints;
    std::vector<BreakLine> breakLines;
    double baseHeight = 0.0;
};

struct TerrainModels {
    const Model3ds* terrain = nullptr; // required
    const Model3ds* road = nullptr;    // optional
    const Model3ds* water = nullptr;   // optional
};

enum class SearchForm { Plain, Fast };

// The lowest z of all usable vertices of the models under the placement; 0 when they have none.
double LowestHeight(const TerrainModels& models, const PlacementTransform& placement);

// Beyond this distance from the origin the outline tests' 0.01 tolerance comes close to the
// resolution of a double; no map lies anywhere near it.
constexpr double MaxAreaCoordinate = 1.0e12;
// Whether every point of the area polygon under the placement is finite and within
// MaxAreaCoordinate, so that no extent, product or grid cell of the outline overflows.
bool UsableArea(const std::vector<API_Coord>& area, const PlacementTransform& placement);
// A height equal to the base height within 1e-5.
inline bool IsBaseHeight(double z, double base) {
    return std::abs(z - base) <= 1e-5;
}

TerrainShape ShapeTerrain(const std::vector<API_Coord>& area, const TerrainModels& models,
                          const PlacementTransform& placement, SearchForm form);
