// The fast form: the same steps, each nearness search asked of a grid and each boundary test of an
// index of the outline's vertices and edges. Where the order of the list matters (the first edge
// that holds, the joining of road ends, the outline contact of water ends, the height fill), the
// candidates are taken in list order.
#include "placement/BoundaryIndex.hpp"
#include "placement/TerrainShape.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <cmath>
#include <queue>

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

// Works on a growing copy of the outline, so that each vertex is tested against the edges as
// earlier insertions left them; w.boundary is replaced only after the walk.
void InsertOutlinePoints(const TerrainModels& models, const PlacementTransform& placement, TerrainWork& w) {
    std::size_t count = 0;
    Bounds2d bounds = PointBounds(w.boundary);
    if (bounds.empty)
        bounds.Add(0.0, 0.0);
    ModelBounds(models.terrain, placement, &count);
    GrowingBoundary boundary(w.boundary, bounds, static_cast<double>(w.boundary.size()) + 64.0);
    bool grew = false;
    ForEachModelVertex(models, placement, [&](const Point3d& v, bool terrain) {
        Int32 edge = -1;
        if (!boundary.OnBoundary({v.x, v.y}, edge) || edge < 0)
            return;
        // Only terrain vertices are turned away near an outline point; road and water vertices
        // join the outline even there.
        if (terrain && boundary.PointNear(v, 0.2))
            return;
        boundary.InsertAfter(edge, v);
        w.inserted.push_back(v);
        grew = true;
    });
    if (grew) {
        w.boundary = boundary.Points();
        // Resetting all radii loses nothing, since the height fill that changes them has not run
        // yet. It keeps the list as long as the new boundary.
        w.radii.assign(w.boundary.size(), InitialRadius);
    }
}

// First sets outline points with no inserted point nearby to the base height, then lets points at
// the base height take one from their neighbours. The first pass must be complete before the
// second, which reads the base height as "no height known".
void CornerHeights(TerrainWork& w) {
    Bounds2d bounds = PointBounds(w.inserted);
    bounds.Add(PointBounds(w.boundary));
    PointGrid inserted(bounds, static_cast<double>(w.inserted.size()) + 1.0, 1.0);
    for (std::size_t i = 0; i < w.inserted.size(); ++i)
        inserted.Insert(static_cast<Int32>(i), w.inserted[i].x, w.inserted[i].y);
    for (Point3d& b : w.boundary) {
        bool near = false;
        // The grid may offer points that are too far away, so the exact test decides, and it
        // counts z as well.
        inserted.Near(b.x, b.y, 1.0, [&](Int32 i) { near = near || WithinXYZ(b, w.inserted[i], 1.0); });
        if (!near)
            b.z = w.base;
    }
    PointGrid points(PointBounds(w.boundary), static_cast<double>(w.boundary.size()), InitialRadius);
    for (std::size_t i = 0; i < w.boundary.size(); ++i)
        points.Insert(static_cast<Int32>(i), w.boundary[i].x, w.boundary[i].y);
    std::vector<Int32> candidates;
    // The candidates of point i after index `after` that may lie within `radius` of it, in index order.
    auto gather = [&](std::size_t i, double radius, Int32 after) {
        candidates.clear();
        points.Near(w.boundary[i].x, w.boundary[i].y, radius, [&](Int32 k) {
            if (k > after)
                candidates.push_back(k);
        });
        // The grid hands out points cell by cell; sorting restores the list order in which the
        // plain form tries them.
        std::sort(candidates.begin(), candidates.end());
    };
    // A height given to one point is written back at once, so points later in the list can take it
    // over in turn.
    for (std::size_t i = 0; i < w.boundary.size(); ++i) {
        if (!IsBaseHeight(w.boundary[i].z, w.base))
            continue;
        double searched = InitialRadius;
        gather(i, searched, -1);
        std::size_t c = 0;
        while (c < candidates.size()) {
            const Int32 k = candidates[c++];
            // Tests against the current radius, so candidates gathered for a larger one do no harm
            // after it has shrunk.
            FillHeightFrom(w, i, static_cast<std::size_t>(k));
            // The radius becomes the distance to the point taken, which can be up to the square root
            // of 2 times the radius before: the points after k within the new radius are gathered anew.
            if (w.radii[i] > searched) {
                // With a radius of 15, a point 14 away in x and 14 in y passes the test on each
                // axis, but its distance is about 19.8. Points between 15 and 19.8 were not
                // gathered, hence the new search. It starts after k because the plain walk does
                // not go back either.
                searched = w.radii[i];
                gather(i, searched, k);
                c = 0;
            }
        }
    }
}

// Ends of break lines by line index, for the joining and nearness tests.
class LineEnds {
public:
    LineEnds(const Bounds2d& bounds, double expected) : grid_(bounds, expected, 0.05) {}
    void Add(const std::vector<BreakLine>& lines, std::size_t i) {
        // Both ends carry the index of their line, so a search can report the same line twice; the
        // users of this grid have to bear that.
        grid_.Insert(static_cast<Int32>(i), lines[i].start.x, lines[i].start.y);
        grid_.Insert(static_cast<Int32>(i), lines[i].end.x, lines[i].end.y);
    }
    template <class F> void Near(const Point3d& p, double d, F&& f) const { grid_.Near(p.x, p.y, d, f); }

private:
    PointGrid grid_;
};

// Runs `test(index)` over the candidates near a and b in increasing index, adding the candidates near
// the ends' new places whenever a test moved them; stops when test answers false.
template <class NearFn, class TestFn>
void InIndexOrder(Point3d& a, Point3d& b, double d, std::vector<UInt32>& stamps, UInt32 stamp, NearFn near,
                  TestFn test) {
    std::priority_queue<Int32, std::vector<Int32>, std::greater<>> queue;
    auto add = [&](const Point3d& p, Int32 after) {
        near(p, d, [&](Int32 i) {
            // The stamp keeps an index from being queued twice when both ends, or an old and a new
            // place, find it.
            if (i > after && stamps[static_cast<std::size_t>(i)] != stamp) {
                stamps[static_cast<std::size_t>(i)] = stamp;
                queue.push(i);
            }
        });
    };
    add(a, -1);
    add(b, -1);
    while (!queue.empty()) {
        const Int32 i = queue.top();
        queue.pop();
        // The test changes a and b through the caller's variables, so the old places are copied
        // first to notice a move.
        const Point3d oldA = a, oldB = b;
        if (!test(i))
            return;
        if (oldA.x != a.x || oldA.y != a.y)
            add(a, i);
        if (oldB.x != b.x || oldB.y != b.y)
            add(b, i);
    }
}

struct FastLines {
    LineEnds ends;
    std::vector<UInt32> stamps;
    UInt32 stamp = 0;
    UInt32 NextStamp(std::size_t lines) {
        // New entries get 0 and the first stamp handed out is 1, so a line just added does not
        // look visited. The list must cover every line index in the grid before a search starts.
        stamps.resize(lines, 0);
        return ++stamp;
    }
};

void AddRoadLinesFast(const Model3ds& road, const PlacementTransform& placement, const BoundaryIndex& index,
                      TerrainWork& w, FastLines& fast) {
    ForEachFaceEdge(road, placement, [&](Point3d a, Point3d b) {
        // A new stamp for each edge makes all earlier marks stale without clearing the list.
        const UInt32 stamp = fast.NextStamp(w.lines.size());
        InIndexOrder(
            a, b, 0.001, fast.stamps, stamp,
            [&](const Point3d& p, double d, auto&& f) { fast.ends.Near(p, d, f); },
            [&](Int32 i) {
                JoinRoadEdge(a, b, w.lines[static_cast<std::size_t>(i)]);
                return true;
            });
        // Checked after the joining, which can pull the two ends together.
        if (WithinXY(a, b, 0.1))
            return;
        // A road edge is dropped here only if both ends lie on the outline.
        if (index.IsOn(a) && index.IsOn(b))
            return;
        if (index.Inside({a.x, a.y}) && index.Inside({b.x, b.y})) {
            w.lines.push_back({a, b});
            // The line must be in the list before this call, which reads its ends from there by
            // index.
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
    // Sized once, because the outline gets no more points at this stage.
    std::vector<UInt32> pointStamps(w.boundary.size(), 0);
    UInt32 pointStamp = 0;
    ForEachFaceEdge(water, placement, [&](Point3d a, Point3d b) {
        bool near = false;
        auto nearLine = [&](const Point3d& p) {
            // Lines already taken from the water count here as well as the road lines, so which
            // water edges survive depends on their order.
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
            a, b, 1.0, pointStamps, ++pointStamp,
            [&](const Point3d& p, double d, auto&& f) { index.NearPoints(p.x, p.y, d, f); },
            [&](Int32 i) {
                TouchBoundaryPoint(a, b, w.boundary[static_cast<std::size_t>(i)], counter);
                // Stops the walk as soon as the counter reads 1, since the edge is then dropped
                // and further contacts no longer matter.
                return counter != 1;
            });
        if (counter == 1)
            return;
        // Stricter than for roads: a single end on the outline is enough to drop a water edge.
        if (index.IsOn(a) || index.IsOn(b))
            return;
        if (index.Inside({a.x, a.y}) && index.Inside({b.x, b.y})) {
            w.lines.push_back({a, b});
            fast.ends.Add(w.lines, w.lines.size() - 1);
        }
    });
}

} // namespace

// The order of the steps is part of the result. The outline must be complete before the index is
// built from it, and road lines come before level points, which keep away from their ends.
TerrainShape ShapeTerrainFast(const std::vector<API_Coord>& area, const TerrainModels& models,
                              const PlacementTransform& placement) {
    TerrainWork w = StartWork(area, models, placement);
    InsertOutlinePoints(models, placement, w);
    CornerHeights(w);
    // From here on the outline's x and y stay as they are; only heights change.
    const BoundaryIndex index(w.boundary);
    std::size_t roadCount = 0, waterCount = 0;
    Bounds2d lineBounds = PointBounds(w.boundary);
    lineBounds.Add(ModelBounds(models.road, placement, &roadCount));
    lineBounds.Add(ModelBounds(models.water, placement, &waterCount));
    if (lineBounds.empty)
        lineBounds.Add(0.0, 0.0);
    // The vertex counts are only an estimate of how many line ends to expect, used to choose the
    // number of cells.
    FastLines fast{LineEnds(lineBounds, static_cast<double>(roadCount + waterCount) + 1.0), {}, 0};
    if (models.road != nullptr)
        AddRoadLinesFast(*models.road, placement, index, w, fast);
    TakeLevelPointsFast(models, placement, index, w, fast);
    if (models.water != nullptr)
        AddWaterLinesFast(*models.water, placement, index, w, fast);
    return FinishWork(w);
}
