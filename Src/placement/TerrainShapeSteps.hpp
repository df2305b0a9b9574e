// Working data and the steps that both forms of the terrain core share.
#pragma once

#include "placement/TerrainShape.hpp"

#include <functional>

// Search radius of the height fill of outline points.
constexpr double InitialRadius = 15.0;

struct TerrainWork {
    std::vector<Point3d> boundary;
    std::vector<double> radii; // parallel to the boundary
    std::vector<Point3d> inserted;
    std::vector<Point3d> levelPoints;
    std::vector<BreakLine> lines;
    double base = 0.0;
};

// The boundary from the area polygon under the placement transform, and the base height.
TerrainWork StartWork(const std::vector<API_Coord>& area, const TerrainModels& models,
                      const PlacementTransform& placement);
// Heights made relative to the base height.
TerrainShape FinishWork(TerrainWork& w);

// Every vertex of one model, meshes and vertices in order, under the placement transform; a vertex
// with a coordinate that is not finite takes no part.
template <class F> void ForEachMeshVertex(const Model3ds& model, const PlacementTransform& placement, F&& f) {
    const VertexPlacement place(placement);
    for (const Mesh3ds& mesh : model.meshes)
        for (const Vertex3ds& v : mesh.vertices) {
            const Point3d p = place.Apply(v);
            if (FinitePoint(p))
                f(p);
        }
}
// The same for the terrain, then the road, then the water; `terrain` tells which.
template <class F>
void ForEachModelVertex(const TerrainModels& models, const PlacementTransform& placement, F&& f) {
    if (models.terrain != nullptr)
        ForEachMeshVertex(*models.terrain, placement, [&](const Point3d& v) { f(v, true); });
    for (const Model3ds* m : {models.road, models.water})
        if (m != nullptr)
            ForEachMeshVertex(*m, placement, [&](const Point3d& v) { f(v, false); });
}

// One step of the height fill of outline point i: boundary point k within the radius of i that
// does not lie at the base height gives i its height and its distance becomes the radius.
inline void FillHeightFrom(TerrainWork& w, std::size_t i, std::size_t k) {
    Point3d& pi = w.boundary[i];
    const Point3d& pk = w.boundary[k];
    const double r = w.radii[i];
    if (std::abs(pi.x - pk.x) < r && std::abs(pi.y - pk.y) < r && !IsBaseHeight(pk.z, w.base)) {
        w.radii[i] = std::sqrt((pi.x - pk.x) * (pi.x - pk.x) + (pi.y - pk.y) * (pi.y - pk.y));
        pi.z = pk.z;
    }
}

// The heights of the outline points in the fast form: a point with no model vertex within 1 takes
// the base height, then each point at the base height takes the height of the fill from the other
// points, walked in index order, as the plain form does, without walking them.
void CornerHeightsFast(TerrainWork& w);

TerrainShape ShapeTerrainPlain(const std::vector<API_Coord>& area, const TerrainModels& models,
                               const PlacementTransform& placement);
TerrainShape ShapeTerrainFast(const std::vector<API_Coord>& area, const TerrainModels& models,
                              const PlacementTransform& placement);
