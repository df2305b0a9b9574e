#include "placement/BoundaryIndex.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Widths of the band in which PointOnEdge can hold: 0.01 across vertical and horizontal edges and
// 0.01 times the distance from the second end along sloped ones, with a little room for rounding.
constexpr double WedgeC0 = 0.0101;
constexpr double WedgeC1 = 0.0101;
// Coordinates beyond which the ray walk's rounding is no longer far below 1e-5.
constexpr double FarCoordinates = 1.0e4;

Bounds2d OutlineBounds(const std::vector<Point3d>& outline) {
    Bounds2d b;
    for (const Point3d& p : outline)
        b.Add(p.x, p.y);
    if (b.empty)
        b.Add(0.0, 0.0);
    return b;
}

double MaxAbs(const Bounds2d& b) {
    return std::max({std::abs(b.minX), std::abs(b.maxX), std::abs(b.minY), std::abs(b.maxY)});
}

} // namespace

double SegmentDistance(const Point2d& p, const Point3d& a, const Point3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

BoundaryIndex::BoundaryIndex(const std::vector<Point3d>& outline)
    : outline_(outline), points_(OutlineBounds(outline), static_cast<double>(outline.size()), 0.02),
      wedges_(OutlineBounds(outline), static_cast<double>(outline.size())),
      tubes_(OutlineBounds(outline), static_cast<double>(outline.size())) {
    const Bounds2d bounds = OutlineBounds(outline);
    // Away from the edges by this much, rounding cannot change a ray's crossings.
    nearEdge_ = 1e-3 * (1.0 + MaxAbs(bounds) * 1e-3);
    for (std::size_t i = 0; i < outline.size(); ++i)
        points_.Insert(static_cast<Int32>(i), outline[i].x, outline[i].y);
    const std::size_t edges = outline.size() < 2 ? 0 : outline.size() - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const Point3d& a = outline[i];
        const Point3d& b = outline[i + 1];
        rayEdges_.push_back(
            {a.x, a.y, b.x, b.y, a.x - b.x, a.y - b.y, a.x * b.y - a.y * b.x, NearlyEqual(a.x, b.x, 1e-5)});
    }
    for (std::size_t i = 0; i < edges; ++i) {
        wedges_.Insert(static_cast<Int32>(i), outline[i], outline[i + 1], WedgeC0, WedgeC1);
        tubes_.Insert(static_cast<Int32>(i), outline[i], outline[i + 1], nearEdge_, 0.0);
    }
    closed_ =
        outline.size() >= 2 && outline.front().x == outline.back().x && outline.front().y == outline.back().y;
    // Far from the origin the rounding of a ray's line intersections (about eps times the square
    // of the coordinates) outgrows the walk's own tolerances, so rays are walked there as well.
    walkAlways_ = MaxAbs(bounds) > FarCoordinates;
    for (const Point3d& p : outline)
        walkAlways_ = walkAlways_ || !std::isfinite(p.x) || !std::isfinite(p.y); // no grid holds such edges
    const std::size_t bandCount = std::max<std::size_t>(1, 2 * edges);
    bandMin_ = bounds.minY;
    bandSize_ = std::max((bounds.maxY - bounds.minY) / static_cast<double>(bandCount), 1e-9);
    bands_.assign(bandCount, {});
    auto band = [&](double y) {
        const double c = std::floor((y - bandMin_) / bandSize_);
        return !(c > 0.0) ? std::size_t{0} : std::min(static_cast<std::size_t>(c), bandCount - 1);
    };
    for (std::size_t i = 0; i < edges; ++i) {
        const double y0 = std::min(outline[i].y, outline[i + 1].y),
                     y1 = std::max(outline[i].y, outline[i + 1].y);
        if (!std::isfinite(y0) || !std::isfinite(y1))
            continue;
        for (std::size_t k = band(y0), last = band(y1); k <= last; ++k)
            bands_[k].push_back(static_cast<Int32>(i));
    }
}

bool BoundaryIndex::OnBoundary(const Point2d& p, Int32& edgeIndex) const {
    bool vertex = false;
    points_.Near(p.x, p.y, 0.01, [&](Int32 i) { vertex = vertex || NearVertex(p, outline_[i]); });
    if (vertex) {
        edgeIndex = -1;
        return true;
    }
    Int32 first = std::numeric_limits<Int32>::max();
    for (Int32 i : wedges_.At(p.x, p.y))
        if (i < first && PointOnEdge(p, outline_[i], outline_[i + 1]))
            first = i;
    if (first == std::numeric_limits<Int32>::max())
        return false;
    edgeIndex = first;
    return true;
}

namespace {

bool Between(double v, double a, double b) {
    return (a < v && v < b) || (b < v && v < a);
}

} // namespace

// The walk of PointInPolygon with the same operations in the same order: LinesParallel's cross
// product of p - r and B - A equals (r - p) x (A - B) exactly, which is LineIntersection's divisor.
int BoundaryIndex::Walk(const Point2d& p, const Point2d& r) const {
    const double rx = r.x - p.x, ry = r.y - p.y;
    const double a = r.x * p.y - r.y * p.x;
    int count = 0;
    for (const RayEdge& e : rayEdges_) {
        const double d = rx * e.ey - ry * e.ex;
        if (std::abs(d) < 1e-5)
            return -1;
        const double cx = (a * e.ex - rx * e.c) / d;
        const double cy = (a * e.ey - ry * e.c) / d;
        if ((NearlyEqual(cx, e.ax, 1e-5) && NearlyEqual(cy, e.ay, 1e-5)) ||
            (NearlyEqual(cx, e.bx, 1e-5) && NearlyEqual(cy, e.by, 1e-5)))
            return -1;
        if (e.vertical) {
            if (Between(cy, e.ay, e.by) && (cy - p.y) / ry > 0)
                ++count;
        } else if (Between(cx, e.ax, e.bx) && (cx - p.x) / rx > 0) {
            ++count;
        }
    }
    return count;
}

bool BoundaryIndex::WalkRays(const Point2d& p) const {
    if (outline_.size() < 2)
        return false;
    RaySource& source = CurrentRaySource();
    source.Seed(static_cast<UInt32>(std::time(nullptr)));
    return PointInPolygonBy(
        p, source,
        [&](const Point2d& r) {
            return IsOn({r.x, r.y, 0.0});
        },
        [&](const Point2d& r) { return Walk(p, r); }, [&] { return EvenOddInside(p, outline_); });
}

bool BoundaryIndex::Inside(const Point2d& p) const {
    if (!closed_ || walkAlways_)
        return WalkRays(p);
    for (Int32 i : tubes_.At(p.x, p.y))
        if (!(SegmentDistance(p, outline_[i], outline_[i + 1]) >= nearEdge_))
            return WalkRays(p);
    if (!(p.y >= bandMin_) || !(p.y <= bandMin_ + bandSize_ * static_cast<double>(bands_.size())))
        return false; // no edge reaches p's height
    const double c = std::floor((p.y - bandMin_) / bandSize_);
    const std::size_t k = !(c > 0.0) ? 0 : std::min(static_cast<std::size_t>(c), bands_.size() - 1);
    bool inside = false;
    for (Int32 i : bands_[k])
        if (EvenOddCrossing(p, outline_[i], outline_[i + 1]))
            inside = !inside;
    return inside;
}

// --- GrowingBoundary ---

namespace {
// Spacing of the order keys; an insertion takes the middle of its neighbours' keys.
constexpr UInt64 KeyStep = UInt64{1} << 24;
} // namespace

GrowingBoundary::GrowingBoundary(const std::vector<Point3d>& outline, const Bounds2d& bounds,
                                 double expectedPoints)
    : vertices_(bounds, expectedPoints, 0.05), wedges_(bounds, expectedPoints) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
        points_.push_back(outline[i]);
        next_.push_back(i + 1 < outline.size() ? static_cast<Int32>(i + 1) : -1);
        keys_.push_back((i + 1) * KeyStep);
        vertices_.Insert(static_cast<Int32>(i), outline[i].x, outline[i].y);
    }
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        AddEdge(static_cast<Int32>(i), static_cast<Int32>(i + 1));
}

void GrowingBoundary::AddEdge(Int32 a, Int32 b) {
    const auto id = static_cast<Int32>(edges_.size());
    edges_.emplace_back(a, b);
    wedges_.Insert(id, points_[a], points_[b], WedgeC0, WedgeC1);
}

bool GrowingBoundary::OnBoundary(const Point2d& p, Int32& edgeNode) const {
    bool vertex = false;
    vertices_.Near(p.x, p.y, 0.01, [&](Int32 i) { vertex = vertex || NearVertex(p, points_[i]); });
    if (vertex) {
        edgeNode = -1;
        return true;
    }
    Int32 best = -1;
    for (Int32 id : wedges_.At(p.x, p.y)) {
        const auto [a, b] = edges_[id];
        if (next_[a] != b)
            continue; // split by an insertion since
        if (best >= 0 && keys_[a] >= keys_[best])
            continue;
        if (PointOnEdge(p, points_[a], points_[b]))
            best = a;
    }
    if (best < 0)
        return false;
    edgeNode = best;
    return true;
}

bool GrowingBoundary::PointNear(const Point3d& p, double d) const {
    bool near = false;
    vertices_.Near(p.x, p.y, d, [&](Int32 i) { near = near || WithinXY(p, points_[i], d); });
    return near;
}

void GrowingBoundary::InsertAfter(Int32 after, const Point3d& p) {
    const Int32 b = next_[after];
    const auto node = static_cast<Int32>(points_.size());
    points_.push_back(p);
    next_.push_back(b);
    next_[after] = node;
    keys_.push_back(0);
    if (keys_[b] - keys_[after] < 2)
        Renumber();
    else
        keys_[node] = keys_[after] + (keys_[b] - keys_[after]) / 2;
    vertices_.Insert(node, p.x, p.y);
    AddEdge(after, node);
    AddEdge(node, b);
}

void GrowingBoundary::Renumber() {
    UInt64 key = KeyStep;
    for (Int32 i = 0; i >= 0 && !points_.empty(); i = next_[i]) {
        keys_[i] = key;
        key += KeyStep;
    }
}

std::vector<Point3d> GrowingBoundary::Points() const {
    std::vector<Point3d> list;
    list.reserve(points_.size());
    for (Int32 i = points_.empty() ? -1 : 0; i >= 0; i = next_[i])
        list.push_back(points_[i]);
    return list;
}
