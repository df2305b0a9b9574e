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

// The placement transform of model vertices: rotation about z, then the shift.
struct PlacementTransform {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    Point3d Apply(const Vertex3ds& v) const;
};

// Calls `edge` with the ends of every face edge of the model (first to second vertex, second to
// third, third to first), meshes, faces and edges in model order. A face that names a vertex beyond
// its mesh, or a vertex that is not finite under the placement, is skipped whole.
void ForEachFaceEdge(const Model3ds& model, const PlacementTransform& placement,
                     const std::function<void(Point3d a, Point3d b)>& edge);

void AddRoadBreakLines(const Model3ds& road, const PlacementTransform& placement,
                       const std::vector<Point3d>& boundary, std::vector<BreakLine>& lines);
void AddWaterBreakLines(const Model3ds& water, const PlacementTransform& placement,
                        std::vector<Point3d>& boundary, std::vector<BreakLine>& lines);

// The four joining tests of a road edge against one earlier line; true when A or B moved.
bool JoinRoadEdge(Point3d& a, Point3d& b, const BreakLine& line);
// The contact test of a water edge's ends with one boundary point; adds to the counter.
void TouchBoundaryPoint(Point3d& a, Point3d& b, Point3d& point, int& counter);
