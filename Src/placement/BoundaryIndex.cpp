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

constexpr double Pi = 3.14159265358979323846;
// Unit roundoff of a double.
constexpr double Unit = 1.1102230246251565e-16;
// Rays nearer than this (as the sine of the angle) to an edge's direction walk that edge always.
constexpr double NearParallel = 0.02;
// Ray ends lie in [0, 10) in x and y.
constexpr double RayEndBound = 10.0;

// An angle brought into [-pi/2, pi/2): directions of a line.
double LineAngle(double t) {
    t -= Pi * std::floor((t + Pi / 2) / Pi);
    return t < Pi / 2 ? t : t - Pi;
}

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
    PrepareNearWalk(MaxAbs(bounds));
}

void BoundaryIndex::PrepareNearWalk(double extent) {
    // Products of coordinates must stay far from overflowing for the bounds below.
    walkNear_ = rayEdges_.size() > 1 && std::isfinite(extent) && extent < 1e100;
    if (!walkNear_)
        return;
    queryBound_ = 4.0 * extent + 1000.0;
    stamps_.assign(rayEdges_.size(), 0);
    stretches_.resize(rayEdges_.size());
    // Shorter edges could be parallel to a ray that is not nearly parallel to them.
    const double shortest = 2e-5 / NearParallel * 1.01;
    for (std::size_t i = 0; i < rayEdges_.size(); ++i) {
        const RayEdge& e = rayEdges_[i];
        const double length = std::hypot(e.ex, e.ey);
        const double me = std::max({std::abs(e.ax), std::abs(e.ay), std::abs(e.bx), std::abs(e.by)});
        if (!std::isfinite(length) || !std::isfinite(e.c) || !(length > shortest)) {
            alwaysWalked_.push_back(static_cast<Int32>(i));
            stretches_[i] = {e.ax, e.ay, e.bx, e.by};
            continue;
        }
        directions_.emplace_back(LineAngle(std::atan2(e.ey, e.ex)) + Pi / 2, static_cast<Int32>(i));
        // How far the computed intersection of a ray's line with this edge's line can lie from the
        // true one, for rays that are not nearly parallel (sine at least NearParallel), from p with
        // |x|, |y| up to queryBound_ through r in [0, 10): the rounding of the ray's terms, of the
        // edge's cross product c and of the quotient, twice over. A point X on the edge's line adds
        // its own share (|X| times a few units of roundoff per NearParallel).
        const double roundC = Unit * (std::abs(e.ax * e.by) + std::abs(e.ay * e.bx) + std::abs(e.c));
        const double fixed = 2.0 * (6.0 * Unit * RayEndBound * queryBound_ / NearParallel +
                                    (roundC + 2.0 * Unit * std::abs(e.c)) / (length * NearParallel));
        const double perSize = 2.0 * (12.0 * Unit / NearParallel + Unit);
        // The walk's tests: the intersection within 1e-5 of an end gives the ray up; x (y for a
        // vertical edge) strictly between the ends counts it.
        const double span = e.vertical ? std::abs(e.ey) : std::abs(e.ex);
        double bound = fixed + perSize * 2.0 * me + 2e-5 + 1e-9 * (1.0 + me);
        double lengthen = bound / span; // as a share of the edge
        bound += perSize * 1.01 * lengthen * length;
        lengthen = bound / span;
        stretches_[i] = {e.ax + lengthen * (e.ax - e.bx), e.ay + lengthen * (e.ay - e.by),
                         e.bx - lengthen * (e.ax - e.bx), e.by - lengthen * (e.ay - e.by)};
        if (!std::isfinite(lengthen) || !std::isfinite(stretches_[i].ax) ||
            !std::isfinite(stretches_[i].ay) || !std::isfinite(stretches_[i].bx) ||
            !std::isfinite(stretches_[i].by))
            alwaysWalked_.push_back(static_cast<Int32>(i));
    }
    std::sort(directions_.begin(), directions_.end());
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

// One edge of the walk of PointInPolygon with the same operations in the same order: -1 when the
// ray is given up, 1 when the edge counts, 0 otherwise. LinesParallel's cross product of p - r and
// B - A equals (r - p) x (A - B) exactly, which is LineIntersection's divisor.
template <class Edge> inline int WalkStep(const Edge& e, const Point2d& p, double rx, double ry, double a) {
    const double d = rx * e.ey - ry * e.ex;
    if (std::abs(d) < 1e-5)
        return -1;
    const double cx = (a * e.ex - rx * e.c) / d;
    const double cy = (a * e.ey - ry * e.c) / d;
    if ((NearlyEqual(cx, e.ax, 1e-5) && NearlyEqual(cy, e.ay, 1e-5)) ||
        (NearlyEqual(cx, e.bx, 1e-5) && NearlyEqual(cy, e.by, 1e-5)))
        return -1;
    if (e.vertical)
        return Between(cy, e.ay, e.by) && (cy - p.y) / ry > 0 ? 1 : 0;
    return Between(cx, e.ax, e.bx) && (cx - p.x) / rx > 0 ? 1 : 0;
}

} // namespace

int BoundaryIndex::Walk(const Point2d& p, const Point2d& r) const {
    const double rx = r.x - p.x, ry = r.y - p.y;
    // The bounds of the near walk hold for what PointInPolygon walks: ray ends in [0, 10), at least
    // 1 from p in x or in y, and p near the outline.
    if (walkNear_ && std::abs(p.x) <= queryBound_ && std::abs(p.y) <= queryBound_ && r.x >= 0.0 &&
        r.x <= RayEndBound && r.y >= 0.0 && r.y <= RayEndBound && std::max(std::abs(rx), std::abs(ry)) >= 1.0)
        return WalkNear(p, r);
    const double a = r.x * p.y - r.y * p.x;
    int count = 0;
    for (const RayEdge& e : rayEdges_) {
        const int step = WalkStep(e, p, rx, ry, a);
        if (step < 0)
            return -1;
        count += step;
    }
    return count;
}

double BoundaryIndex::FanAngle(const Fan& fan, double dx, double dy) const {
    return LineAngle(std::atan2(fan.refX * dy - fan.refY * dx, fan.refX * dx + fan.refY * dy));
}

const BoundaryIndex::Fan& BoundaryIndex::FanAt(const Point2d& r) const {
    for (std::size_t i = 0; i < fans_.size(); ++i) {
        if (fans_[i].r.x == r.x && fans_[i].r.y == r.y) {
            if (i != 0)
                std::swap(fans_[0], fans_[i]);
            return fans_[0];
        }
    }
    Fan fan;
    fan.r = r;
    const Bounds2d bounds = OutlineBounds(outline_);
    const double cx = (bounds.minX + bounds.maxX) / 2 - r.x, cy = (bounds.minY + bounds.maxY) / 2 - r.y;
    const double len = std::hypot(cx, cy);
    if (len > 0.0 && std::isfinite(len)) {
        fan.refX = cx / len;
        fan.refY = cy / len;
    }
    struct Interval {
        double lo, hi;
        Int32 edge;
    };
    std::vector<Interval> intervals;
    std::vector<char> walked(stretches_.size(), 0);
    for (Int32 i : alwaysWalked_)
        walked[static_cast<std::size_t>(i)] = 1;
    const double rSize = std::abs(r.x) + std::abs(r.y);
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        if (walked[i] != 0)
            continue;
        const Stretch& st = stretches_[i];
        const double ax = st.ax - r.x, ay = st.ay - r.y, bx = st.bx - r.x, by = st.by - r.y;
        const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        const double size = std::abs(st.ax) + std::abs(st.ay) + std::abs(st.bx) + std::abs(st.by) + rSize;
        const Point2d r0{0.0, 0.0};
        // r on the stretch: every line through r meets it.
        if (SegmentDistance(r0, {ax, ay, 0.0}, {bx, by, 0.0}) <= 1e-9 * (1.0 + size)) {
            fan.always.push_back(static_cast<Int32>(i));
            continue;
        }
        const double ta = std::atan2(fan.refX * ay - fan.refY * ax, fan.refX * ax + fan.refY * ay);
        const double tb = std::atan2(fan.refX * by - fan.refY * bx, fan.refX * bx + fan.refY * by);
        double delta = tb - ta;
        delta -= 2 * Pi * std::floor((delta + Pi) / (2 * Pi));
        if (delta >= Pi)
            delta -= 2 * Pi;
        // Rounding of the differences from r and of the angles themselves.
        const double slack = 1e-12 + 16 * Unit * size * (1.0 / la + 1.0 / lb);
        const double start = (delta >= 0.0 ? ta : tb) - slack;
        const double span = std::abs(delta) + 2 * slack;
        if (!(span < Pi / 4)) {
            fan.always.push_back(static_cast<Int32>(i));
            continue;
        }
        const double s0 = LineAngle(start);
        if (s0 + span <= Pi / 2) {
            intervals.push_back({s0, s0 + span, static_cast<Int32>(i)});
        } else {
            intervals.push_back({s0, Pi / 2, static_cast<Int32>(i)});
            intervals.push_back({-Pi / 2, s0 + span - Pi, static_cast<Int32>(i)});
        }
    }
    double tMin = Pi, tMax = -Pi;
    for (const Interval& v : intervals) {
        tMin = std::min(tMin, v.lo);
        tMax = std::max(tMax, v.hi);
    }
    const std::size_t buckets = std::max<std::size_t>(64, 4 * stretches_.size());
    fan.tMin = tMin;
    fan.tMax = tMax;
    fan.bucketSize = tMax > tMin ? (tMax - tMin) / static_cast<double>(buckets) : 1.0;
    fan.offsets.assign(buckets + 1, 0);
    auto bucket = [&](double t) {
        const double b = std::floor((t - fan.tMin) / fan.bucketSize);
        return !(b > 0.0) ? std::size_t{0} : std::min(static_cast<std::size_t>(b), buckets - 1);
    };
    for (const Interval& v : intervals)
        for (std::size_t b = bucket(v.lo), last = bucket(v.hi); b <= last; ++b)
            ++fan.offsets[b + 1];
    for (std::size_t b = 0; b < buckets; ++b)
        fan.offsets[b + 1] += fan.offsets[b];
    fan.items.resize(static_cast<std::size_t>(fan.offsets[buckets]));
    std::vector<Int32> fill(fan.offsets.begin(), fan.offsets.end() - 1);
    for (const Interval& v : intervals)
        for (std::size_t b = bucket(v.lo), last = bucket(v.hi); b <= last; ++b)
            fan.items[static_cast<std::size_t>(fill[b]++)] = v.edge;
    if (intervals.empty())
        fan.offsets.assign(buckets + 1, 0);
    // A few ray ends serve most walks (every call of one second draws the same ends): the latest
    // are kept, the newest first.
    constexpr std::size_t kept = 4;
    if (fans_.size() < kept)
        fans_.push_back(std::move(fan));
    else
        fans_.back() = std::move(fan);
    std::rotate(fans_.rbegin(), fans_.rbegin() + 1, fans_.rend());
    return fans_[0];
}

int BoundaryIndex::WalkNear(const Point2d& p, const Point2d& r) const {
    const double rx = r.x - p.x, ry = r.y - p.y;
    const double a = r.x * p.y - r.y * p.x;
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    int count = 0;
    bool givenUp = false;
    auto visit = [&](Int32 i) {
        UInt32& seen = stamps_[static_cast<std::size_t>(i)];
        if (seen == stamp_)
            return;
        seen = stamp_;
        const int step = WalkStep(rayEdges_[static_cast<std::size_t>(i)], p, rx, ry, a);
        givenUp = givenUp || step < 0;
        count += step > 0 ? step : 0;
    };
    for (Int32 i : alwaysWalked_)
        visit(i);
    // Edges nearly parallel to the ray.
    const double phi = LineAngle(std::atan2(ry, rx)) + Pi / 2; // in [0, pi)
    const double w = std::asin(NearParallel) + 1e-9;
    auto walkDirections = [&](double lo, double hi) {
        auto it = std::lower_bound(directions_.begin(), directions_.end(), std::make_pair(lo, Int32{-1}));
        for (; it != directions_.end() && it->first <= hi; ++it)
            visit(it->second);
    };
    walkDirections(phi - w, phi + w);
    if (phi - w < 0.0)
        walkDirections(phi - w + Pi, Pi);
    if (phi + w >= Pi)
        walkDirections(0.0, phi + w - Pi);
    // Edges whose stretch the ray's line meets.
    const Fan& fan = FanAt(r);
    for (Int32 i : fan.always)
        visit(i);
    const std::size_t buckets = fan.offsets.size() - 1;
    auto walkBucket = [&](double t) {
        if (!(t >= fan.tMin && t <= fan.tMax))
            return; // no stretch is seen in this direction
        const double b = std::floor((t - fan.tMin) / fan.bucketSize);
        const std::size_t k = !(b > 0.0) ? 0 : std::min(static_cast<std::size_t>(b), buckets - 1);
        for (Int32 j = fan.offsets[k]; j < fan.offsets[k + 1]; ++j)
            visit(fan.items[static_cast<std::size_t>(j)]);
    };
    const double t = FanAngle(fan, -rx, -ry);
    walkBucket(t);
    // Both ends of the range name the same direction of a line.
    if (t < -Pi / 2 + 1e-9)
        walkBucket(Pi / 2 - 1e-12);
    if (t > Pi / 2 - 1e-9)
        walkBucket(-Pi / 2);
    return givenUp ? -1 : count;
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
        edgeFrom_.push_back(-1);
        keys_.push_back((i + 1) * KeyStep);
        vertices_.Insert(static_cast<Int32>(i), outline[i].x, outline[i].y);
    }
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        AddEdge(static_cast<Int32>(i), static_cast<Int32>(i + 1));
}

void GrowingBoundary::AddEdge(Int32 a, Int32 b) {
    const auto id = static_cast<Int32>(edges_.size());
    edges_.emplace_back(a, b);
    edgeFrom_[a] = id;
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
    // The edge that the point splits is no candidate any more: it leaves the cells it was in.
    if (const Int32 split = edgeFrom_[after]; split >= 0)
        wedges_.Remove(split, points_[after], points_[b], WedgeC0, WedgeC1);
    const auto node = static_cast<Int32>(points_.size());
    points_.push_back(p);
    next_.push_back(b);
    edgeFrom_.push_back(-1);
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
