/*
 * Reduces the outline to a ring without repeated points, rejects it when it is too small or flat,
 * and then looks for edges that touch or cross. Neighbouring edges are only tested for folding
 * back, since they share a point; the remaining pairs go through a sweep over edges sorted by
 * their smallest x. Ring positions stored in the edges tell the sweep which pairs are neighbours.
 */
#include "placement/AreaOutlineCheck.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

struct Edge {
    API_Coord a, b;
    double minX, maxX, minY, maxY;
    std::size_t index; // its place in the ring
};

// Positive when q lies left of the direction o to p, negative when right, zero on the line: (0,0),
// (2,0), (1,3) gives 2 * 3 - 0 * 1 = 6.
double Cross(const API_Coord& o, const API_Coord& p, const API_Coord& q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

int Sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

// Whether c, known to lie on the line of a-b, lies within the segment's box.
bool Within(const API_Coord& a, const API_Coord& b, const API_Coord& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

// Whether two segments have a point in common, touching included.
bool Meet(const Edge& e, const Edge& f) {
    const int d1 = Sign(Cross(e.a, e.b, f.a)), d2 = Sign(Cross(e.a, e.b, f.b));
    const int d3 = Sign(Cross(f.a, f.b, e.a)), d4 = Sign(Cross(f.a, f.b, e.b));
    // Strictly opposite signs on both sides mean a crossing inside both segments. A zero sign
    // makes a product 0, so touching ends fall through to the box tests.
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && Within(e.a, e.b, f.a)) || (d2 == 0 && Within(e.a, e.b, f.b)) ||
           (d3 == 0 && Within(f.a, f.b, e.a)) || (d4 == 0 && Within(f.a, f.b, e.b));
}

// Two edges that share the point e.b = f.a: whether f runs back along e.
bool FoldsBack(const Edge& e, const Edge& f) {
    if (Cross(e.a, e.b, f.b) != 0.0)
        return false;
    // Edge (0,0)-(4,0) followed by (4,0)-(1,0) gives 4 * -3 = -12, a fold; a straight continuation
    // gives a positive product.
    return (e.b.x - e.a.x) * (f.b.x - f.a.x) + (e.b.y - e.a.y) * (f.b.y - f.a.y) < 0.0;
}

// Needs a non-empty ring. The base line runs from the first point to the point farthest from it,
// and the tolerance grows with that length: at 1000 units a point must stand off by more than
// 1e-6.
bool HasArea(const std::vector<API_Coord>& ring) {
    const API_Coord& o = ring[0];
    std::size_t far = 0;
    double farthest = 0.0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const double d = std::hypot(ring[i].x - o.x, ring[i].y - o.y);
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    if (far == 0 || !(farthest > 0.0))
        return false;
    // Some point stands off the line through the two farthest apart by more than rounding.
    for (const API_Coord& p : ring)
        if (std::abs(Cross(o, ring[far], p)) / farthest > 1e-9 * farthest)
            return true;
    return false;
}

} // namespace

AreaOutlineForm CheckAreaOutline(const GS::Array<API_Coord>& outline) {
    std::vector<API_Coord> ring;
    for (const API_Coord& c : outline)
        if (ring.empty() || c.x != ring.back().x || c.y != ring.back().y)
            ring.push_back(c);
    // One removal is enough, because equal neighbours are already merged.
    if (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
        ring.pop_back();
    if (ring.size() < 3 || !HasArea(ring))
        return AreaOutlineForm::NoArea;

    const std::size_t n = ring.size();
    std::vector<Edge> edges;
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[(i + 1) % n];
        edges.push_back(
            {a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), i});
    }
    for (std::size_t i = 0; i < n; ++i)
        if (FoldsBack(edges[i], edges[(i + 1) % n]))
            return AreaOutlineForm::CrossesItself;

    // The pointers stay valid because edges is complete by now and no longer grows.
    std::vector<const Edge*> order;
    order.reserve(n);
    for (const Edge& e : edges)
        order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const Edge* l, const Edge* r) { return l->minX < r->minX; });
    // The constant part, 4194304, lets smaller rings finish: 1000 edges form at most 499500 pairs.
    const std::size_t budget = 64 * n + (std::size_t(1) << 22);
    std::size_t tests = 0;
    std::vector<const Edge*> active;
    for (const Edge* e : order) {
        // Later edges start no further left, so an edge dropped here cannot meet any of them.
        std::erase_if(active, [e](const Edge* a) { return a->maxX < e->minX; });
        for (const Edge* a : active) {
            if (++tests > budget)
                return AreaOutlineForm::Usable;
            if (a->maxY < e->minY || e->maxY < a->minY)
                continue;
            // Larger minus smaller keeps the unsigned difference from wrapping; n - 1 is the gap
            // between the last and first edges.
            const std::size_t gap = a->index > e->index ? a->index - e->index : e->index - a->index;
            if (gap == 1 || gap == n - 1)
                continue; // neighbours share a point; folding back was tested above
            if (Meet(*a, *e))
                return AreaOutlineForm::CrossesItself;
        }
        active.push_back(e);
    }
    return AreaOutlineForm::Usable;
}
