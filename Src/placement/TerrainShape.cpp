/*
 * Prepares and closes the shaping of a terrain, and picks the search that does the work between.
 * StartWork places the outline and finds the base height, and FinishWork turns absolute heights
 * into heights above that base. A TerrainWork carries the state from one to the other.
 */
#include "placement/TerrainShape.hpp"
#include "placement/SpatialGrid.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turned about the origin first and shifted second; the other order would turn the shift too.
Point3d AreaPoint(const API_Coord& c, const PlacementTransform& placement) {
    return AddVectors(RotateAroundZ({c.x, c.y, 0.0}, placement.angle), {placement.x, placement.y, 0.0});
}

} // namespace

// The minimum runs over all given models: terrain down to 240 and water down to 238.5 give 238.5.
double LowestHeight(const TerrainModels& models, const PlacementTransform& placement) {
    double lowest = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const Model3ds* m : {models.terrain, models.road, models.water}) {
        if (m == nullptr)
            continue;
        ForEachMeshVertex(*m, placement, [&](const Point3d& v) {
            lowest = std::min(lowest, v.z);
            any = true;
        });
    }
    // Models without any usable vertex give no height; the surface then starts at 0.
    return any ? lowest : 0.0;
}

// Tests the placed points, since placement itself can push a coordinate past the limit. An empty
// area passes; GenerateTerrain refuses fewer than 3 points itself.
bool UsableArea(const std::vector<API_Coord>& area, const PlacementTransform& placement) {
    Bounds2d bounds;
    for (const API_Coord& c : area) {
        const Point3d p = AreaPoint(c, placement);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > MaxAreaCoordinate ||
            std::abs(p.y) > MaxAreaCoordinate)
            return false;
        bounds.Add(p.x, p.y);
    }
    return bounds.empty ||
           (std::isfinite(bounds.maxX - bounds.minX) && std::isfinite(bounds.maxY - bounds.minY));
}

TerrainWork StartWork(const std::vector<API_Coord>& area, const TerrainModels& models,
                      const PlacementTransform& placement) {
    TerrainWork w;
    for (const API_Coord& c : area) {
        w.boundary.push_back(AreaPoint(c, placement));
        // One radius per outline point, at the same index.
        w.radii.push_back(InitialRadius);
    }
    w.base = LowestHeight(models, placement);
    return w;
}

// Only z changes: with base 238.5 a point at 240 ends at 1.5. The lists are moved out, so `w` is
// spent afterwards.
TerrainShape FinishWork(TerrainWork& w) {
    TerrainShape s;
    s.baseHeight = w.base;
    for (Point3d& p : w.boundary)
        p.z -= w.base;
    for (Point3d& p : w.levelPoints)
        p.z -= w.base;
    for (BreakLine& l : w.lines) {
        l.start.z -= w.base;
        l.end.z -= w.base;
    }
    s.boundary = std::move(w.boundary);
    s.levelPoints = std::move(w.levelPoints);
    s.breakLines = std::move(w.lines);
    return s;
}

TerrainShape ShapeTerrain(const std::vector<API_Coord>& area, const TerrainModels& models,
                          const PlacementTransform& placement, SearchForm form) {
    return form == SearchForm::Plain ? ShapeTerrainPlain(area, models, placement)
                                     : ShapeTerrainFast(area, models, placement);
}
