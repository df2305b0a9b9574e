// Indexed forms of the boundary tests: the same answers as PointOnPolygonBoundary,
// IsOnPolygonBoundary and PointInPolygon, found through grids of the outline's vertices and edges.
#pragma once

#include "placement/SpatialGrid.hpp"

#include <vector>

// A fixed outline.
class BoundaryIndex {
public:
    explicit BoundaryIndex(const std::vector<Point3d>& outline);

    bool OnBoundary(const Point2d& p, Int32& edgeIndex) const;
    bool IsOn(const Point3d& p) const {
        Int32 edge = 0;
        return OnBoundary({p.x, p.y}, edge);
    }
    // PointInPolygon. Away from the edges of a closed outline every complete walk of a ray gives the
    // even-odd answer, so that is counted along a horizontal ray over the edges of p's band; near an
    // edge, for an outline that is not closed, or far from the origin, the rays are walked over all
    // edges.
    bool Inside(const Point2d& p) const;
    // Calls f(i) for every outline point that may lie within d of (x, y) in x and in y.
    template <class F> void NearPoints(double x, double y, double d, F&& f) const {
        points_.Near(x, y, d, f);
    }

private:
    // PointInPolygon's rays over all edges, each edge's share of the line intersection computed once.
    bool WalkRays(const Point2d& p) const;
    int Walk(const Point2d& p, const Point2d& r) const;

    // The terms of LinesParallel and LineIntersection that depend on the edge alone.
    struct RayEdge {
        double ax, ay, bx, by;
        double ex, ey; // A - B
        double c;      // A.x B.y - A.y B.x
        bool vertical;
    };

    const std::vector<Point3d>& outline_;
    std::vector<RayEdge> rayEdges_;
    PointGrid points_;
    SegmentGrid wedges_; // the region where the edge test can hold
    SegmentGrid tubes_;  // the region near each edge where rays are walked
    std::vector<std::vector<Int32>> bands_;
    double bandMin_ = 0.0, bandSize_ = 1.0;
    double nearEdge_ = 1e-3;
    bool closed_ = false;
    bool walkAlways_ = false;
};

// The outline while model vertices are inserted into it (the first outline pass of the generator).
// Points are kept in a list with order keys, so that "the first edge that holds" is still found.
class GrowingBoundary {
public:
    GrowingBoundary(const std::vector<Point3d>& outline, const Bounds2d& bounds, double expectedPoints);

    // PointOnPolygonBoundary; the edge is named by the node of its first point.
    bool OnBoundary(const Point2d& p, Int32& edgeNode) const;
    // Whether some point lies within d of p in x and in y.
    bool PointNear(const Point3d& p, double d) const;
    // Inserts p right after the node `after`.
    void InsertAfter(Int32 after, const Point3d& p);
    std::vector<Point3d> Points() const;

private:
    void AddEdge(Int32 a, Int32 b);
    void Renumber();

    std::vector<Point3d> points_;
    std::vector<Int32> next_;
    std::vector<UInt64> keys_;
    std::vector<std::pair<Int32, Int32>> edges_;
    PointGrid vertices_;
    SegmentGrid wedges_;
};

// Distance from p to the segment a-b in x and y.
double SegmentDistance(const Point2d& p, const Point3d& a, const Point3d& b);
