// The plain form: every vertex against the whole boundary, every candidate level point against
// every break line and every level point taken so far.
#include "placement/TerrainShape.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <cmath>

namespace {

// Vertices of the models that lie on an outline edge join the outline.
void InsertOutlinePoints(const TerrainModels& models, const PlacementTransform& placement, TerrainWork& w) {
    // Each insertion changes the outline for the vertices that follow, so the result depends on
    // the order of the walk.
    ForEachModelVertex(models, placement, [&](const Point3d& v, bool terrain) {
        Int32 edge = -1;
        if (!PointOnPolygonBoundary({v.x, v.y}, w.boundary, edge) || edge < 0)
            return;
        if (terrain) {
            for (const Point3d& b : w.boundary)
                if (WithinXY(b, v, 0.2))
                    return; // too close to an outline point to add anything
        }
        // With edge 2 the vertex becomes point 3 and the old point 3 moves to 4; after the last
        // edge it goes to the end of the list. The radius goes in at the same position to keep
        // both lists parallel.
        w.boundary.insert(w.boundary.begin() + edge + 1, v);
        w.radii.insert(w.radii.begin() + edge + 1, InitialRadius);
        w.inserted.push_back(v);
    });
}

// With a base of 100, a corner without an inserted point within 1 is set to 100. The second pass
// then treats it as a point without a height and offers it the heights of the others.
void CornerHeights(TerrainWork& w) {
    for (Point3d& b : w.boundary) {
        bool near = false;
        for (const Point3d& q : w.inserted)
            near = near || WithinXYZ(b, q, 1.0);
        if (!near)
            b.z = w.base;
    }
    for (std::size_t i = 0; i < w.boundary.size(); ++i) {
        if (!IsBaseHeight(w.boundary[i].z, w.base))
            continue;
        // Walks k upwards with a radius that changes on the way, so the order of the points
        // affects which height is kept.
        for (std::size_t k = 0; k < w.boundary.size(); ++k)
            FillHeightFrom(w, i, k);
    }
}

void TakeLevelPoints(const TerrainModels& models, const PlacementTransform& placement, TerrainWork& w) {
    ForEachMeshVertex(*models.terrain, placement, [&](const Point3d& v) {
        for (const Point3d& b : w.boundary)
            if (WithinXY(b, v, 0.1))
                return;
        // The outline itself is ruled out separately from the inside test, so a vertex on an edge
        // does not become a level point.
        if (IsOnPolygonBoundary(v, w.boundary) || !PointInPolygon({v.x, v.y}, w.boundary))
            return;
        for (const BreakLine& l : w.lines)
            if (WithinXYZ(l.start, v, 0.01) || WithinXYZ(l.end, v, 0.01))
                return;
        for (const Point3d& q : w.levelPoints)
            if (WithinXYZ(q, v, 0.01))
                return;
        w.levelPoints.push_back(v);
    });
}

} // namespace

TerrainShape ShapeTerrainPlain(const std::vector<API_Coord>& area, const TerrainModels& models,
                               const PlacementTransform& placement) {
    // The fast form runs the same sequence; a step moved here has to move there too, or the two
    // answers differ.
    TerrainWork w = StartWork(area, models, placement);
    InsertOutlinePoints(models, placement, w);
    CornerHeights(w);
    if (models.road != nullptr)
        AddRoadBreakLines(*models.road, placement, w.boundary, w.lines);
    TakeLevelPoints(models, placement, w);
    if (models.water != nullptr)
        AddWaterBreakLines(*models.water, placement, w.boundary, w.lines);
    return FinishWork(w);
}
