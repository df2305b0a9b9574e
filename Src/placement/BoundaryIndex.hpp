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
    // PointInPolygon's rays, each edge's share of the line intersection computed once.
    bool WalkRays(const Point2d& p) const;
    // One walk from p through r over all edges: the crossings, or -1 when the ray is given up.
    int Walk(const Point2d& p, const Point2d& r) const;
    // The same answer from the edges that can change it (below).
    int WalkNear(const Point2d& p, const Point2d& r) const;

    // The terms of LinesParallel and LineIntersection that depend on the edge alone.
    struct RayEdge {
        double ax, ay, bx, by;
        double ex, ey; // A - B
        double c;      // A.x B.y - A.y B.x
        bool vertical;
    };

    // A walk's answer is the same whatever the order of its edges: the ray is given up when any
    // edge gives it up, and otherwise the crossings add up. An edge that is not nearly parallel to
    // the ray can give it up or count only when the ray's line meets the edge's line close to the
    // edge: within the rounding of the intersection, which is bounded for each edge. So a walk needs
    // only the edges nearly parallel to the ray (found by direction), the edges too short or not
    // finite for the bound (always walked), and the edges whose stretch of line (the edge lengthened
    // by the bound) the ray's line meets. All rays of a try pass through their end r, so those are
    // found in a fan of directions around r, made once per ray end.
    struct Fan {
        Point2d r;
        double refX = 1.0, refY = 0.0;                   // the fan's zero direction
        double tMin = 0.0, tMax = 0.0, bucketSize = 1.0; // the directions any stretch is seen in
        std::vector<Int32> offsets;                      // per bucket of directions, into items
        std::vector<Int32> items;
        std::vector<Int32> always; // edges whose stretch r lies on or that most directions meet
    };
    void PrepareNearWalk(double extent);
    const Fan& FanAt(const Point2d& r) const;
    double FanAngle(const Fan& fan, double dx, double dy) const;

    struct Stretch {
        double ax, ay, bx, by; // the edge lengthened by its rounding bound
    };
    std::vector<Stretch> stretches_;
    std::vector<Int32> alwaysWalked_;
    std::vector<std::pair<double, Int32>> directions_; // by direction modulo pi
    double queryBound_ = 0.0;                          // points beyond this in x or y walk all edges
    bool walkNear_ = false;
    mutable std::vector<Fan> fans_; // the latest ray ends first
    mutable std::vector<UInt32> stamps_;
    mutable UInt32 stamp_ = 0;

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
    std::vector<Int32> edgeFrom_; // per point: the edge that starts at it, -1: none
    PointGrid vertices_;
    SegmentGrid wedges_;
};

// Distance from p to the segment a-b in x and y.
double SegmentDistance(const Point2d& p, const Point3d& a, const Point3d& b);
