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

// The lowest z of all vertices of the models; 0 when they have none.
double LowestHeight(const TerrainModels& models);
// A height equal to the base height within 1e-5.
inline bool IsBaseHeight(double z, double base) {
    return std::abs(z - base) <= 1e-5;
}

TerrainShape ShapeTerrain(const std::vector<API_Coord>& area, const TerrainModels& models,
                          const PlacementTransform& placement, SearchForm form);
