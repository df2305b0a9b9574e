// Plane geometry of the terrain: points, the placement transform, tolerance tests, line
// intersection and the tests of a point against the area outline.
// An outline is a list of points of which x and y are read; edge i joins point i and point i + 1,
// and there is no edge from the last point back to the first (a closed outline repeats its first
// point at the end).
#pragma once

#include "GS/Types.hpp"
#include "reader3ds/Model3ds.hpp"

#include <cmath>
#include <vector>

struct Point2d {
    double x = 0.0;
    double y = 0.0;
};

struct Point3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Whether all three coordinates are finite numbers; a model vertex that is not takes no part.
inline bool FinitePoint(const Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool operator==(const Point3d& a, const Point3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The placement transform of model vertices: rotation about z, then the shift.
struct PlacementTransform {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    Point3d Apply(const Vertex3ds& v) const;
};

inline Point3d AddVectors(const Point3d& a, const Point3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3d RotateAroundZ(const Point3d& p, double angle);

// The placement transform for many vertices: the same arithmetic as PlacementTransform::Apply, with
// the cosine and sine of the angle taken once.
class VertexPlacement {
public:
    explicit VertexPlacement(const PlacementTransform& placement)
        : x_(placement.x), y_(placement.y), c_(std::cos(placement.angle)), s_(std::sin(placement.angle)) {}
    Point3d Apply(const Vertex3ds& v) const {
        const Point3d p{static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
        return AddVectors({p.x * c_ - p.y * s_, p.x * s_ + p.y * c_, p.z}, {x_, y_, 0.0});
    }

private:
    double x_, y_, c_, s_;
};

// True when abs(a - b) < tolerance, strictly.
inline bool NearlyEqual(double a, double b, double tolerance) {
    return std::abs(a - b) < tolerance;
}
// True when the raw cross product of b - a and d - c is below 1e-5 in size.
bool LinesParallel(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);
// The intersection of the line p1-p2 with the line p3-p4; the caller rules out parallel lines.
Point2d LineIntersection(const Point2d& p1, const Point2d& p2, const Point2d& p3, const Point2d& p4);
// True when p lies on a vertex (edge index -1) or an edge (its index) of the outline; the edge index
// is left alone otherwise.
bool PointOnPolygonBoundary(const Point2d& p, const std::vector<Point3d>& outline, Int32& edgeIndex);
bool IsOnPolygonBoundary(Point3d p, const std::vector<Point3d>& outline);
// True when p lies inside the outline, by counting crossings of rays of random direction.
bool PointInPolygon(const Point2d& p, const std::vector<Point3d>& outline);

// The one-edge test of PointOnPolygonBoundary: whether p lies on the edge a-b.
bool PointOnEdge(const Point2d& p, const Point3d& a, const Point3d& b);
// Whether a vertex v counts as p itself for the boundary test (within 0.01 in x and y).
inline bool NearVertex(const Point2d& p, const Point3d& v) {
    return NearlyEqual(v.x, p.x, 0.01) && NearlyEqual(v.y, p.y, 0.01);
}
// Whether two points lie within d of each other in x and in y (strictly); z is not compared.
inline bool WithinXY(const Point3d& a, const Point3d& b, double d) {
    return NearlyEqual(a.x, b.x, d) && NearlyEqual(a.y, b.y, d);
}
// The same in x, in y and in z.
inline bool WithinXYZ(const Point3d& a, const Point3d& b, double d) {
    return WithinXY(a, b, d) && NearlyEqual(a.z, b.z, d);
}
// The even-odd test with a horizontal ray to +x: an edge counts when its ends lie on different
// sides of p's height and it crosses that height to the right of p.
bool EvenOddInside(const Point2d& p, const std::vector<Point3d>& outline);
// Whether one edge a-b counts for EvenOddInside.
bool EvenOddCrossing(const Point2d& p, const Point3d& a, const Point3d& b);

// The ray end of PointInPolygon: x then y on the 0.001 grid of [0, 9.999].
class RaySource;
Point2d DrawRayEnd(RaySource& source);
// A ray end too close to p (within 1 in x and y, or level with it in x or y).
bool RejectedRayEnd(const Point2d& p, const Point2d& r);
// Bound on draws of one ray end, so that a source that never gives a usable end cannot hang the walk.
constexpr int MaxRayDraws = 100000;

// The tries of PointInPolygon with their parts given: whether a ray end lies on the boundary, one
// walk from p through r (the crossings, or -1 when the ray is given up), and the even-odd answer
// after five given-up rays. The caller checks the outline's size and seeds the source.
template <class OnBoundary, class Walk, class EvenOdd>
bool PointInPolygonBy(const Point2d& p, RaySource& source, OnBoundary onBoundary, Walk walk,
                      EvenOdd evenOdd) {
    int t = 0;
    while (t < 5) {
        ++t;
        Point2d r{};
        bool found = false;
        for (int draws = 0; draws < MaxRayDraws; ++draws) {
            r = DrawRayEnd(source);
            if (RejectedRayEnd(p, r)) {
                ++t;
                continue;
            }
            if (!onBoundary(r) || t >= 5) {
                found = true;
                break;
            }
            ++t;
        }
        if (!found)
            break;
        const int count = walk(r);
        if (count >= 0)
            return count % 2 == 1;
    }
    // Every ray met a vertex or ran parallel to an edge: the plain even-odd test decides.
    return evenOdd();
}

// Where the random ray ends come from. Every PointInPolygon call seeds the source anew with the
// current time in whole seconds, so calls within one second draw the same numbers.
class RaySource {
public:
    virtual ~RaySource() = default;
    virtual void Seed(UInt32 seed) = 0;
    // A number from 0 up.
    virtual UInt32 Next() = 0;
};

// The source PointInPolygon draws from: the private time-seeded generator unless a test set another.
RaySource& CurrentRaySource();
// Makes `source` the one in use until it is reset with nullptr; the caller keeps ownership.
void SetRaySource(RaySource* source);
