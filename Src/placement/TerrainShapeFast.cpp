// The fast form: the same steps, each nearness search asked of a grid and each boundary test of an
// index of the outline's vertices and edges. Where the order of the list matters (the first edge
// that holds, the joining of road ends, the outline contact of water ends, the height fill), the
// candidates are taken in list order.
#include "placement/BoundaryIndex.hpp"
#include "placement/TerrainShape.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Adds to the count and does not reset it, so the caller sets it to 0 first. A null model gives
// empty bounds and leaves the count alone.
Bounds2d ModelBounds(const Model3ds* model, const PlacementTransform& placement, std::size_t* count) {
    Bounds2d b;
    if (model == nullptr)
        return b;
    ForEachMeshVertex(*model, placement, [&](const Point3d& v) {
        b.Add(v.x, v.y);
        ++*count;
    });
    return b;
}

Bounds2d PointBounds(const std::vector<Point3d>& points) {
    Bounds2d b;
    for (const Point3d& p : points)
        b.Add(p.x, p.y);
    return b;
}

void InsertOutlinePoints(const TerrainModels& models, const PlacementTransform& placement, TerrainWork& w) {
    Bounds2d bounds = PointBounds(w.boundary);
    if (bounds.empty)
        bounds.Add(0.0, 0.0);
    GrowingBoundary boundary(w.boundary, bounds, static_cast<double>(w.boundary.size()) + 64.0);
    bool grew = false;
    ForEachModelVertex(models, placement, [&](const Point3d& v, bool terrain) {
        Int32 edge = -1;
        if (!boundary.OnBoundary({v.x, v.y}, edge) || edge < 0)
            return;
        if (terrain && boundary.PointNear(v, 0.2))
            return;
        boundary.InsertAfter(edge, v);
        w.inserted.push_back(v);
        grew = true;
    });
    if (grew) {
        w.boundary = boundary.Points();
        w.radii.assign(w.boundary.size(), InitialRadius);
    }
}

// Outline points by place, for the height fill: a k-d tree over every finite point whose nodes
// know the lowest and highest index of their points that hold a height (lie off the base height),
// so that a search passes over the parts of the outline that cannot answer.
class HeightSources {
public:
    explicit HeightSources(const std::vector<Point3d>& points)
        : leafOf_(points.size(), -1), holds_(points.size(), 0) {
        for (std::size_t k = 0; k < points.size(); ++k)
            if (std::isfinite(points[k].x) && std::isfinite(points[k].y))
                order_.push_back({points[k].x, points[k].y, static_cast<Int32>(k)});
        if (!order_.empty())
            Build(0, order_.size(), -1);
    }

    // Point k holds a height from now on.
    void Add(std::size_t k) {
        if (leafOf_[k] == -1 || holds_[k] != 0)
            return;
        holds_[k] = 1;
        const auto id = static_cast<Int32>(k);
        for (Int32 n = leafOf_[k]; n != -1; n = nodes_[static_cast<std::size_t>(n)].parent) {
            Node& node = nodes_[static_cast<std::size_t>(n)];
            node.minHeld = std::min(node.minHeld, id);
            node.maxHeld = std::max(node.maxHeld, id);
        }
    }

    // Whether a point that holds a height, its index in [lo, hi), lies within r of p in x and in y
    // by the height fill's own test.
    bool Any(const Point3d& p, double r, Int32 lo, Int32 hi) const {
        if (nodes_.empty())
            return false;
        auto within = [&](const Entry& q) { return std::abs(p.x - q.x) < r && std::abs(p.y - q.y) < r; };
        return Visit(0, p, r, lo, hi, within);
    }

    // Appends every point that holds a height, its index in [lo, hi), that may lie within r of p in
    // x and in y: a superset of those within r.
    void Gather(const Point3d& p, double r, Int32 lo, Int32 hi, std::vector<Int32>& out) const {
        if (nodes_.empty())
            return;
        auto keep = [&](const Entry& q) {
            out.push_back(q.k);
            return false;
        };
        Visit(0, p, r, lo, hi, keep);
    }

private:
    struct Entry {
        double x, y;
        Int32 k; // the point's index
    };
    struct Node {
        double minX, minY, maxX, maxY;
        Int32 minHeld, maxHeld;    // indices of the points that hold a height; none: max, -1
        Int32 parent, left, right; // -1: none
        std::size_t begin, end;    // the node's entries in order_
    };
    static constexpr std::size_t LeafSize = 8;

    Int32 Build(std::size_t begin, std::size_t end, Int32 parent) {
        const auto id = static_cast<Int32>(nodes_.size());
        const Entry& first = order_[begin];
        Node node{first.x, first.y, first.x, first.y, std::numeric_limits<Int32>::max(), -1, parent,
                  -1,      -1,      begin,   end};
        for (std::size_t j = begin; j < end; ++j) {
            const Entry& q = order_[j];
            node.minX = std::min(node.minX, q.x);
            node.minY = std::min(node.minY, q.y);
            node.maxX = std::max(node.maxX, q.x);
            node.maxY = std::max(node.maxY, q.y);
        }
        nodes_.push_back(node);
        if (end - begin <= LeafSize) {
            for (std::size_t j = begin; j < end; ++j)
                leafOf_[static_cast<std::size_t>(order_[j].k)] = id;
            return id;
        }
        const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
        const auto first_it = order_.begin() + static_cast<std::ptrdiff_t>(begin);
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(first_it, order_.begin() + static_cast<std::ptrdiff_t>(mid),
                         order_.begin() + static_cast<std::ptrdiff_t>(end),
                         [alongX](const Entry& a, const Entry& b) { return alongX ? a.x < b.x : a.y < b.y; });
        const Int32 left = Build(begin, mid, id);
        const Int32 right = Build(mid, end, id);
        nodes_[static_cast<std::size_t>(id)].left = left;
        nodes_[static_cast<std::size_t>(id)].right = right;
        return id;
    }

    // Calls f(entry) for the points that hold a height, index in [lo, hi), in the nodes that reach
    // within r of p (widened by the rounding of the test), until f answers true.
    template <class F> bool Visit(Int32 n, const Point3d& p, double r, Int32 lo, Int32 hi, F& f) const {
        const Node& node = nodes_[static_cast<std::size_t>(n)];
        if (node.maxHeld < lo || node.minHeld >= hi)
            return false;
        const double m = r + 1e-9 * (std::abs(p.x) + std::abs(p.y) + r);
        if (node.minX - p.x > m || p.x - node.maxX > m || node.minY - p.y > m || p.y - node.maxY > m)
            return false;
        if (node.left != -1)
            return Visit(node.left, p, r, lo, hi, f) || Visit(node.right, p, r, lo, hi, f);
        for (std::size_t j = node.begin; j < node.end; ++j) {
            const Entry& q = order_[j];
            if (q.k < lo || q.k >= hi || holds_[static_cast<std::size_t>(q.k)] == 0)
                continue;
            if (std::abs(p.x - q.x) <= m && std::abs(p.y - q.y) <= m && f(q))
                return true;
        }
        return false;
    }

    std::vector<Entry> order_;
    std::vector<Int32> leafOf_;
    std::vector<UInt8> holds_;
    std::vector<Node> nodes_;
};

// Whether every difference of two outline coordinates squares without underflow or overflow, so
// that the distance of two points is never less than their distance in x or in y alone.
bool PlainDistances(const std::vector<Point3d>& points) {
    for (const Point3d& p : points)
        for (double c : {p.x, p.y})
            if (std::isfinite(c) && c != 0.0 && (std::abs(c) < 1e-100 || std::abs(c) > 1e100))
                return false;
    return true;
}

// The height fill of point i walks the points k in index order and takes k's height when k holds
// one and lies within the radius r in x and in y; r then becomes k's distance. Over the points of an
// index range that hold a height, with d(k) the distance and e(k) the larger of the distances in x
// and in y, the walk
//   - takes at least one point exactly when some point lies within the starting radius, and
//   - then ends on the first point t of the range for which no later point has e(k) < d(t):
// a point t of that kind is never passed over (a later point taken would have e(k) < r <= e(t)
// <= d(t)), and once it is taken no later point can be.
// That point is found among the points within a box of half-width R: the box holds every point
// that could stop a t with d(t) <= R, so such a t is known for certain, and no earlier t with
// d(t) > R can exist; R doubles until one is found. Gives -1 when nothing is taken.
Int32 LastTaken(const TerrainWork& w, const HeightSources& sources, std::size_t i, Int32 lo, Int32 hi,
                double start, std::vector<Int32>& gathered) {
    const Point3d& p = w.boundary[i];
    const double r0 = w.radii[i];
    if (!sources.Any(p, r0, lo, hi))
        return -1;
    double R = start > 0.0 ? start : r0 / 1024.0;
    for (int round = 0; round < 4096 && std::isfinite(R) && R > 0.0; ++round, R *= 2.0) {
        gathered.clear();
        sources.Gather(p, R, lo, hi, gathered);
        std::sort(gathered.begin(), gathered.end());
        double later = std::numeric_limits<double>::infinity();
        Int32 taken = -1;
        for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) {
            const Point3d& q = w.boundary[static_cast<std::size_t>(*it)];
            const double d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            if (d <= R && !(later < d))
                taken = *it;
            later = std::min(later, std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)));
        }
        if (taken != -1)
            return taken;
    }
    return -2; // not found: the caller walks the whole outline
}

// Ends of break lines by line index, for the joining and nearness tests.
class LineEnds {
public:
    LineEnds(const Bounds2d& bounds, double expected) : grid_(bounds, expected, 0.05) {}
    void Add(const std::vector<BreakLine>& lines, std::size_t i) {
        grid_.Insert(static_cast<Int32>(i), lines[i].start.x, lines[i].start.y);
        grid_.Insert(static_cast<Int32>(i), lines[i].end.x, lines[i].end.y);
    }
    template <class F> void Near(const Point3d& p, double d, F&& f) const { grid_.Near(p.x, p.y, d, f); }
    PointGrid::Cells CellsNear(const Point3d& p, double d) const { return grid_.CellsNear(p.x, p.y, d); }
    template <class F> void In(const PointGrid::Cells& cells, F&& f) const { grid_.In(cells, f); }

private:
    PointGrid grid_;
};

// The line ends near the ends of edges within one distance; the cells of a place are found once
// per vertex, for every end that still stands where its vertex is.
class EndsNearVertices {
public:
    EndsNearVertices(const LineEnds& ends, double d, std::size_t vertices)
        : ends_(ends), d_(d), cells_(vertices), known_(vertices, 0) {}
    template <class F> void Near(const Point3d& p, const EdgeEnd& end, F&& f) {
        if (p.x != end.at.x || p.y != end.at.y || end.vertex >= known_.size()) {
            ends_.Near(p, d_, f);
            return;
        }
        if (known_[end.vertex] == 0) {
            cells_[end.vertex] = ends_.CellsNear(p, d_);
            known_[end.vertex] = 1;
        }
        ends_.In(cells_[end.vertex], f);
    }

private:
    const LineEnds& ends_;
    double d_;
    std::vector<PointGrid::Cells> cells_;
    std::vector<UInt8> known_;
};

// Runs `test(index)` over the candidates near a and b in increasing index, adding the candidates near
// the ends' new places whenever a test moved them; stops when test answers false. `queue` is the
// storage of the candidates still to test, kept from one call to the next.
template <class NearFn, class TestFn>
void InIndexOrder(Point3d& a, Point3d& b, double d, std::vector<UInt32>& stamps, UInt32 stamp,
                  std::vector<Int32>& queue, NearFn near, TestFn test) {
    queue.clear();
    auto add = [&](const Point3d& p, Int32 after) {
        near(p, d, [&](Int32 i) {
            if (i > after && stamps[static_cast<std::size_t>(i)] != stamp) {
                stamps[static_cast<std::size_t>(i)] = stamp;
                queue.push_back(i);
            }
        });
    };
    add(a, -1);
    add(b, -1);
    // The candidates from `next` on, in increasing order; those a move adds are sorted in among them.
    std::sort(queue.begin(), queue.end());
    for (std::size_t next = 0; next < queue.size();) {
        const Int32 i = queue[next++];
        const Point3d oldA = a, oldB = b;
        if (!test(i))
            return;
        const std::size_t known = queue.size();
        if (oldA.x != a.x || oldA.y != a.y)
            add(a, i);
        if (oldB.x != b.x || oldB.y != b.y)
            add(b, i);
        if (queue.size() != known)
            std::sort(queue.begin() + static_cast<std::ptrdiff_t>(next), queue.end());
    }
}

struct FastLines {
    LineEnds ends;
    std::vector<UInt32> stamps;
    UInt32 stamp = 0;
    std::vector<Int32> queue; // of InIndexOrder
    UInt32 NextStamp(std::size_t lines) {
        // New entries get 0 and the first stamp handed out is 1, so a line just added does not
        // look visited. The list must cover every line index in the grid before a search starts.
        stamps.resize(lines, 0);
        return ++stamp;
    }
};

// A test of an edge end that depends on its place alone, found once per vertex: an end that still
// stands where its vertex is takes its vertex's answer.
template <class Test> class PerVertex {
public:
    PerVertex(Test test, std::size_t vertices) : test_(test), known_(vertices, 0) {}
    bool operator()(const Point3d& p, const EdgeEnd& end) {
        if (p.x != end.at.x || p.y != end.at.y || end.vertex >= known_.size())
            return test_(p); // moved onto the end of a line
        UInt8& known = known_[end.vertex];
        if (known == 0)
            known = test_(p) ? 2 : 1;
        return known == 2;
    }

private:
    Test test_;
    std::vector<UInt8> known_; // 0: not asked yet, 1: no, 2: yes
};

// Whether an edge end lies on the outline, and whether it lies inside it, once per vertex.
auto OnOutline(const BoundaryIndex& index, std::size_t vertices) {
    return PerVertex([&index](const Point3d& p) { return index.IsOn(p); }, vertices);
}
auto InsideOutline(const BoundaryIndex& index, std::size_t vertices) {
    return PerVertex([&index](const Point3d& p) { return index.Inside({p.x, p.y}); }, vertices);
}

void AddRoadLinesFast(const Model3ds& road, const PlacementTransform& placement, const BoundaryIndex& index,
                      TerrainWork& w, FastLines& fast) {
    auto onOutline = OnOutline(index, ModelVertexCount(road));
    auto inside = InsideOutline(index, ModelVertexCount(road));
    EndsNearVertices near(fast.ends, 0.001, ModelVertexCount(road));
    ForEachFaceEdgeEnds(road, placement, [&](const EdgeEnd& endA, const EdgeEnd& endB) {
        Point3d a = endA.at, b = endB.at;
        const UInt32 stamp = fast.NextStamp(w.lines.size());
        InIndexOrder(
            a, b, 0.001, fast.stamps, stamp, fast.queue,
            [&](const Point3d& p, double, auto&& f) {
                // An end that is asked about stands at its own vertex, at the other end's, or where
                // a join moved it.
                near.Near(p, p.x == endA.at.x && p.y == endA.at.y ? endA : endB, f);
            },
            [&](Int32 i) {
                JoinRoadEdge(a, b, w.lines[static_cast<std::size_t>(i)]);
                return true;
            });
        if (WithinXY(a, b, 0.1))
            return;
        if (onOutline(a, endA) && onOutline(b, endB))
            return;
        if (inside(a, endA) && inside(b, endB)) {
            w.lines.push_back({a, b});
            fast.ends.Add(w.lines, w.lines.size() - 1);
        }
    });
}

void TakeLevelPointsFast(const TerrainModels& models, const PlacementTransform& placement,
                         const BoundaryIndex& index, TerrainWork& w, const FastLines& fast) {
    std::size_t count = 0;
    const Bounds2d bounds = ModelBounds(models.terrain, placement, &count);
    // Without a usable terrain vertex the bounds are empty; a unit square then stands in, and the
    // walk below has nothing to put into it.
    PointGrid taken(bounds.empty ? Bounds2d{0, 0, 1, 1, false} : bounds, static_cast<double>(count) + 1.0,
                    0.02);
    ForEachMeshVertex(*models.terrain, placement, [&](const Point3d& v) {
        bool near = false;
        index.NearPoints(v.x, v.y, 0.1, [&](Int32 i) { near = near || WithinXY(w.boundary[i], v, 0.1); });
        if (near || index.IsOn(v) || !index.Inside({v.x, v.y}))
            return;
        // At this point the grid holds only road lines, as the water lines are added after the
        // level points. Just their ends are compared, not the stretch between.
        fast.ends.Near(v, 0.01, [&](Int32 i) {
            const BreakLine& l = w.lines[static_cast<std::size_t>(i)];
            near = near || WithinXYZ(l.start, v, 0.01) || WithinXYZ(l.end, v, 0.01);
        });
        taken.Near(v.x, v.y, 0.01, [&](Int32 i) {
            near = near || WithinXYZ(w.levelPoints[static_cast<std::size_t>(i)], v, 0.01);
        });
        if (near)
            return;
        // The id is the index the point gets in the next line, so the insertion has to come before
        // the push_back. Of several vertices within 0.01 of each other, the first in mesh order
        // stays.
        taken.Insert(static_cast<Int32>(w.levelPoints.size()), v.x, v.y);
        w.levelPoints.push_back(v);
    });
}

void AddWaterLinesFast(const Model3ds& water, const PlacementTransform& placement, const BoundaryIndex& index,
                       TerrainWork& w, FastLines& fast) {
    std::vector<UInt32> pointStamps(w.boundary.size(), 0);
    UInt32 pointStamp = 0;
    auto onOutline = OnOutline(index, ModelVertexCount(water));
    auto inside = InsideOutline(index, ModelVertexCount(water));
    ForEachFaceEdgeEnds(water, placement, [&](const EdgeEnd& endA, const EdgeEnd& endB) {
        Point3d a = endA.at, b = endB.at;
        bool near = false;
        auto nearLine = [&](const Point3d& p) {
            fast.ends.Near(p, 1.0, [&](Int32 i) {
                const BreakLine& l = w.lines[static_cast<std::size_t>(i)];
                near = near || WithinXY(p, l.start, 1.0) || WithinXY(p, l.end, 1.0);
            });
        };
        nearLine(a);
        nearLine(b);
        if (near)
            return;
        int counter = 0;
        InIndexOrder(
            a, b, 1.0, pointStamps, ++pointStamp, fast.queue,
            [&](const Point3d& p, double d, auto&& f) { index.NearPoints(p.x, p.y, d, f); },
            [&](Int32 i) {
                TouchBoundaryPoint(a, b, w.boundary[static_cast<std::size_t>(i)], counter);
                return counter != 1;
            });
        if (counter == 1)
            return;
        if (onOutline(a, endA) || onOutline(b, endB))
            return;
        if (inside(a, endA) && inside(b, endB)) {
            w.lines.push_back({a, b});
            fast.ends.Add(w.lines, w.lines.size() - 1);
        }
    });
}

} // namespace

void CornerHeightsFast(TerrainWork& w) {
    Bounds2d bounds = PointBounds(w.inserted);
    bounds.Add(PointBounds(w.boundary));
    PointGrid inserted(bounds, static_cast<double>(w.inserted.size()) + 1.0, 1.0);
    for (std::size_t i = 0; i < w.inserted.size(); ++i)
        inserted.Insert(static_cast<Int32>(i), w.inserted[i].x, w.inserted[i].y);
    for (Point3d& b : w.boundary) {
        bool near = false;
        inserted.Near(b.x, b.y, 1.0, [&](Int32 i) { near = near || WithinXYZ(b, w.inserted[i], 1.0); });
        if (!near)
            b.z = w.base;
    }
    const std::size_t n = w.boundary.size();
    auto walk = [&w, n](std::size_t i) {
        for (std::size_t k = 0; k < n; ++k)
            FillHeightFrom(w, i, k);
    };
    if (!PlainDistances(w.boundary) || n > static_cast<std::size_t>(std::numeric_limits<Int32>::max())) {
        for (std::size_t i = 0; i < n; ++i)
            if (IsBaseHeight(w.boundary[i].z, w.base))
                walk(i);
        return;
    }
    HeightSources sources(w.boundary);
    for (std::size_t k = 0; k < n; ++k)
        if (!IsBaseHeight(w.boundary[k].z, w.base))
            sources.Add(k);
    std::vector<Int32> gathered;
    for (std::size_t i = 0; i < n; ++i) {
        Point3d& p = w.boundary[i];
        if (!IsBaseHeight(p.z, w.base) || !std::isfinite(p.x) || !std::isfinite(p.y))
            continue; // a point off the grid takes nothing: no test with it holds
        const auto at = static_cast<Int32>(i);
        // The walk over the points before i; the first guess of the box is the point just before.
        double start = w.radii[i] / 8.0;
        if (i > 0 && !IsBaseHeight(w.boundary[i - 1].z, w.base)) {
            const Point3d& q = w.boundary[i - 1];
            start = std::min(start, std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y)));
        }
        Int32 taken = LastTaken(w, sources, i, 0, at, start, gathered);
        if (taken >= 0) {
            const Point3d& q = w.boundary[static_cast<std::size_t>(taken)];
            w.radii[i] = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            p.z = q.z;
            FillHeightFrom(w, i, i); // i itself now holds a height: the radius becomes 0
        } else if (taken == -1) {
            // Nothing before i: the walk goes on after it, among the points that held a height from
            // the start.
            taken = LastTaken(w, sources, i, at + 1, static_cast<Int32>(n), w.radii[i] / 8.0, gathered);
            if (taken >= 0) {
                const Point3d& q = w.boundary[static_cast<std::size_t>(taken)];
                w.radii[i] = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
                p.z = q.z;
            }
        }
        if (taken == -2)
            walk(i);
        if (!IsBaseHeight(p.z, w.base))
            sources.Add(i);
    }
}

TerrainShape ShapeTerrainFast(const std::vector<API_Coord>& area, const TerrainModels& models,
                              const PlacementTransform& placement) {
    TerrainWork w = StartWork(area, models, placement);
    InsertOutlinePoints(models, placement, w);
    CornerHeightsFast(w);
    // From here on the outline's x and y stay as they are; only heights change.
    const BoundaryIndex index(w.boundary);
    std::size_t roadCount = 0, waterCount = 0;
    Bounds2d lineBounds = PointBounds(w.boundary);
    lineBounds.Add(ModelBounds(models.road, placement, &roadCount));
    lineBounds.Add(ModelBounds(models.water, placement, &waterCount));
    if (lineBounds.empty)
        lineBounds.Add(0.0, 0.0);
    // Each model vertex is the end of several lines, and the lines run along the roads and the
    // shores: cells much smaller than one per vertex keep the ends met by each search few.
    FastLines fast{LineEnds(lineBounds, 16.0 * static_cast<double>(roadCount + waterCount) + 1.0), {}, 0, {}};
    if (models.road != nullptr)
        AddRoadLinesFast(*models.road, placement, index, w, fast);
    TakeLevelPointsFast(models, placement, index, w, fast);
    if (models.water != nullptr)
        AddWaterLinesFast(*models.water, placement, index, w, fast);
    return FinishWork(w);
}
