/*
 * Moves model vertices to their place and decides whether a point lies on an outline or inside it.
 * The inside test seeds the ray source, draws a ray end and counts the edges crossed from p
 * through it; an odd count means inside. A walk without a clear count leads to another draw, and
 * the even-odd test answers once the tries are used up. The source is shared by all calls, so one
 * given to SetRaySource must outlive its use.
 */
#include "placement/Geometry.hpp"

#include "reader3ds/Model3ds.hpp"

#include <cmath>
#include <ctime>
#include <random>

Point3d RotateAroundZ(const Point3d& p, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Must agree with VertexPlacement::Apply. With a quarter turn and a shift of (10, 20), vertex (1,
// 0, 5) turns to (0, 1, 5) and lands at (10, 21, 5).
Point3d PlacementTransform::Apply(const Vertex3ds& v) const {
    const Point3d p{static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
    return AddVectors(RotateAroundZ(p, angle), {x, y, 0.0});
}

bool LinesParallel(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double vx = d.x - c.x, vy = d.y - c.y;
    // The raw size of the cross product, not divided by the lengths.
    return std::abs(ux * vy - uy * vx) < 1e-5;
}

Point2d LineIntersection(const Point2d& p1, const Point2d& p2, const Point2d& p3, const Point2d& p4) {
    // The same cross product that LinesParallel measures, so a pair that passed that test does not
    // divide by zero here.
    const double d = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
    const double a = p1.x * p2.y - p1.y * p2.x;
    const double b = p3.x * p4.y - p3.y * p4.x;
    return {(a * (p3.x - p4.x) - (p1.x - p2.x) * b) / d, (a * (p3.y - p4.y) - (p1.y - p2.y) * b) / d};
}

namespace {

bool StrictlyBetween(double v, double a, double b) {
    return (a < v && v < b) || (b < v && v < a);
}

} // namespace

// For a slanted edge the tolerance is on the slope, not the distance. On the edge (0, 0)-(10, 10),
// p = (5, 5.04) gives 4.96 / 5 = 0.992 against 1 and counts; (5, 5.06) gives 0.988 and does not.
// The strict range test comes first and keeps b.x - p.x from being zero.
bool PointOnEdge(const Point2d& p, const Point3d& a, const Point3d& b) {
    const bool vertical = NearlyEqual(a.x, b.x, 1e-5);
    const bool horizontal = NearlyEqual(a.y, b.y, 1e-5);
    if (vertical && horizontal)
        return false; // an edge of (nearly) no length has no inside
    if (vertical)
        return StrictlyBetween(p.y, a.y, b.y) && NearlyEqual(a.x, p.x, 0.01);
    if (horizontal)
        return StrictlyBetween(p.x, a.x, b.x) && NearlyEqual(a.y, p.y, 0.01);
    // The edge's slope against the slope from p to the edge's second point.
    return StrictlyBetween(p.x, a.x, b.x) &&
           NearlyEqual((b.y - a.y) / (b.x - a.x), (b.y - p.y) / (b.x - p.x), 0.01);
}

bool PointOnPolygonBoundary(const Point2d& p, const std::vector<Point3d>& outline, Int32& edgeIndex) {
    // Vertices go first because PointOnEdge leaves out an edge's ends.
    for (const Point3d& v : outline) {
        if (NearVertex(p, v)) {
            edgeIndex = -1;
            return true;
        }
    }
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        if (PointOnEdge(p, outline[i], outline[i + 1])) {
            edgeIndex = static_cast<Int32>(i);
            return true;
        }
    }
    return false;
}

bool IsOnPolygonBoundary(Point3d p, const std::vector<Point3d>& outline) {
    Int32 edge = 0;
    return PointOnPolygonBoundary({p.x, p.y}, outline, edge);
}

bool EvenOddCrossing(const Point2d& p, const Point3d& a, const Point3d& b) {
    // An end exactly at p's height counts as not above it, so an outline passing upward through
    // such a vertex is counted once, not twice. Level edges leave here too, before the division by
    // b.y - a.y.
    if ((a.y > p.y) == (b.y > p.y))
        return false;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return x > p.x;
}

bool EvenOddInside(const Point2d& p, const std::vector<Point3d>& outline) {
    bool inside = false;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        if (EvenOddCrossing(p, outline[i], outline[i + 1]))
            inside = !inside;
    return inside;
}

namespace {

class TimeSeededSource final : public RaySource {
public:
    void Seed(UInt32 seed) override { engine_.seed(seed); }
    UInt32 Next() override { return static_cast<UInt32>(engine_()); }

private:
    std::minstd_rand engine_;
};

TimeSeededSource& DefaultSource() {
    static TimeSeededSource source;
    return source;
}

RaySource*& SourceOverride() {
    static RaySource* source = nullptr;
    return source;
}

// One walk along the ray from p through r: the crossing count, or -1 when the ray met a vertex or ran
// parallel to an edge and is given up.
int WalkRay(const Point2d& p, const Point2d& r, const std::vector<Point3d>& outline) {
    int count = 0;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const Point2d a{outline[i].x, outline[i].y};
        const Point2d b{outline[i + 1].x, outline[i + 1].y};
        if (LinesParallel(r, p, a, b))
            return -1;
        // This meets the whole line through p and r, so a vertex hit behind p also gives the ray
        // up.
        const Point2d c = LineIntersection(r, p, a, b);
        if ((NearlyEqual(c.x, a.x, 1e-5) && NearlyEqual(c.y, a.y, 1e-5)) ||
            (NearlyEqual(c.x, b.x, 1e-5) && NearlyEqual(c.y, b.y, 1e-5)))
            return -1;
        // A vertical edge has no x range to lie within, so y is used. The positive ratio keeps
        // crossings on r's side of p, including those beyond r; RejectedRayEnd has ruled out a
        // zero divisor.
        if (NearlyEqual(a.x, b.x, 1e-5)) {
            if (StrictlyBetween(c.y, a.y, b.y) && (c.y - p.y) / (r.y - p.y) > 0)
                ++count;
        } else if (StrictlyBetween(c.x, a.x, b.x) && (c.x - p.x) / (r.x - p.x) > 0) {
            ++count;
        }
    }
    return count;
}

} // namespace

Point2d DrawRayEnd(RaySource& source) {
    // A drawn 12345 leaves 2345 and gives 2.345.
    const double e = static_cast<double>(source.Next() % 10000) / 1000.0;
    const double f = static_cast<double>(source.Next() % 10000) / 1000.0;
    return {e, f};
}

bool RejectedRayEnd(const Point2d& p, const Point2d& r) {
    const bool close = std::abs(r.x - p.x) < 1.0 && std::abs(r.y - p.y) < 1.0;
    return close || NearlyEqual(r.x, p.x, 1e-5) || NearlyEqual(r.y, p.y, 1e-5);
}

RaySource& CurrentRaySource() {
    return SourceOverride() != nullptr ? *SourceOverride() : DefaultSource();
}

void SetRaySource(RaySource* source) {
    SourceOverride() = source;
}

bool PointInPolygon(const Point2d& p, const std::vector<Point3d>& outline) {
    if (outline.size() < 2)
        return false;
    RaySource& source = CurrentRaySource();
    source.Seed(static_cast<UInt32>(std::time(nullptr)));
    // The boundary question is asked of the ray end r, not of p; a caller that cares whether p is
    // on the outline asks IsOnPolygonBoundary itself.
    return PointInPolygonBy(
        p, source,
        [&](const Point2d& r) {
            return IsOnPolygonBoundary({r.x, r.y, 0.0}, outline);
        },
        [&](const Point2d& r) { return WalkRay(p, r, outline); }, [&] { return EvenOddInside(p, outline); });
}
