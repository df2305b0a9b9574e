// Break lines of the terrain: face edges of the road and water models that lie inside the area
// become level lines of the mesh, so that its surface follows them.
#pragma once

#include "placement/Geometry.hpp"
#include "reader3ds/Model3ds.hpp"

#include <functional>
#include <vector>

struct BreakLine {
    Point3d start;
    Point3d end;
};

inline bool operator==(const BreakLine& a, const BreakLine& b) {
    return a.start == b.start && a.end == b.end;
}

// Calls `edge` with the ends of every face edge of the model (first to second vertex, second to
// third, third to first), meshes, faces and edges in model order. A face that names a vertex beyond
// its mesh, or a vertex that is not finite under the placement, is skipped whole.
void ForEachFaceEdge(const Model3ds& model, const PlacementTransform& placement,
                     const std::function<void(Point3d a, Point3d b)>& edge);

// One end of a face edge: its place under the placement and the number of its vertex in the model
// (the vertices of the meshes counted one after another).
struct EdgeEnd {
    Point3d at;
    std::size_t vertex = 0;
};
// The same walk for callers that keep what they found out about a vertex; each vertex is placed
// once.
void ForEachFaceEdgeEnds(const Model3ds& model, const PlacementTransform& placement,
                         const std::function<void(const EdgeEnd& a, const EdgeEnd& b)>& edge);
// The vertices of all meshes of the model.
std::size_t ModelVertexCount(const Model3ds& model);

void AddRoadBreakLines(const Model3ds& road, const PlacementTransform& placement,
                       const std::vector<Point3d>& boundary, std::vector<BreakLine>& lines);
void AddWaterBreakLines(const Model3ds& water, const PlacementTransform& placement,
                        std::vector<Point3d>& boundary, std::vector<BreakLine>& lines);

// The four joining tests of a road edge against one earlier line; true when A or B moved.
bool JoinRoadEdge(Point3d& a, Point3d& b, const BreakLine& line);
// The contact test of a water edge's ends with one boundary point; adds to the counter.
void TouchBoundaryPoint(Point3d& a, Point3d& b, Point3d& point, int& counter);
