#include "placement/TerrainShape.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

double LowestHeight(const TerrainModels& models) {
    double lowest = std::numeric_limits<double>::infinity();
    for (const Model3ds* m : {models.terrain, models.road, models.water}) {
        if (m == nullptr)
            continue;
        for (const Mesh3ds& mesh : m->meshes)
            for (const Vertex3ds& v : mesh.vertices)
                lowest = std::min(lowest, static_cast<double>(v.z));
    }
    // Models without any vertex give no height; the surface then starts at 0.
    return std::isinf(lowest) ? 0.0 : lowest;
}

TerrainWork StartWork(const std::vector<API_Coord>& area, const TerrainModels& models,
                      const PlacementTransform& placement) {
    TerrainWork w;
    for (const API_Coord& c : area) {
        w.boundary.push_back(
            AddVectors(RotateAroundZ({c.x, c.y, 0.0}, placement.angle), {placement.x, placement.y, 0.0}));
        w.radii.push_back(InitialRadius);
    }
    w.base = LowestHeight(models);
    return w;
}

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

void ForEachMeshVertex(const Model3ds& model, const PlacementTransform& placement,
                       const std::function<void(const Point3d&)>& f) {
    for (const Mesh3ds& mesh : model.meshes)
        for (const Vertex3ds& v : mesh.vertices)
            f(placement.Apply(v));
}

void ForEachModelVertex(const TerrainModels& models, const PlacementTransform& placement,
                        const std::function<void(const Point3d&, bool terrain)>& f) {
    if (models.terrain != nullptr)
        ForEachMeshVertex(*models.terrain, placement, [&](const Point3d& v) { f(v, true); });
    for (const Model3ds* m : {models.road, models.water})
        if (m != nullptr)
            ForEachMeshVertex(*m, placement, [&](const Point3d& v) { f(v, false); });
}

TerrainShape ShapeTerrain(const std::vector<API_Coord>& area, const TerrainModels& models,
                          const PlacementTransform& placement, SearchForm form) {
    return form == SearchForm::Plain ? ShapeTerrainPlain(area, models, placement)
                                     : ShapeTerrainFast(area, models, placement);
}
