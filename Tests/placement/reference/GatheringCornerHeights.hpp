// The heights of the outline points as the fast form first found them: every point at the base
// height gathers and sorts all candidates within its radius, again whenever the radius grows. Kept
// as it was, for the comparison test and the terrain bench.
#pragma once

#include "placement/SpatialGrid.hpp"
#include "placement/TerrainShapeSteps.hpp"

#include <algorithm>
#include <vector>

inline void GatheringCornerHeights(TerrainWork& w) {
    auto pointBounds = [](const std::vector<Point3d>& points) {
        Bounds2d b;
        for (const Point3d& p : points)
            b.Add(p.x, p.y);
        return b;
    };
    Bounds2d bounds = pointBounds(w.inserted);
    bounds.Add(pointBounds(w.boundary));
    PointGrid inserted(bounds, static_cast<double>(w.inserted.size()) + 1.0, 1.0);
    for (std::size_t i = 0; i < w.inserted.size(); ++i)
        inserted.Insert(static_cast<Int32>(i), w.inserted[i].x, w.inserted[i].y);
    for (Point3d& b : w.boundary) {
        bool near = false;
        inserted.Near(b.x, b.y, 1.0, [&](Int32 i) { near = near || WithinXYZ(b, w.inserted[i], 1.0); });
        if (!near)
            b.z = w.base;
    }
    PointGrid points(pointBounds(w.boundary), static_cast<double>(w.boundary.size()), InitialRadius);
    for (std::size_t i = 0; i < w.boundary.size(); ++i)
        points.Insert(static_cast<Int32>(i), w.boundary[i].x, w.boundary[i].y);
    std::vector<Int32> candidates;
    auto gather = [&](std::size_t i, double radius, Int32 after) {
        candidates.clear();
        points.Near(w.boundary[i].x, w.boundary[i].y, radius, [&](Int32 k) {
            if (k > after)
                candidates.push_back(k);
        });
        std::sort(candidates.begin(), candidates.end());
    };
    for (std::size_t i = 0; i < w.boundary.size(); ++i) {
        if (!IsBaseHeight(w.boundary[i].z, w.base))
            continue;
        double searched = InitialRadius;
        gather(i, searched, -1);
        std::size_t c = 0;
        while (c < candidates.size()) {
            const Int32 k = candidates[c++];
            FillHeightFrom(w, i, static_cast<std::size_t>(k));
            if (w.radii[i] > searched) {
                searched = w.radii[i];
                gather(i, searched, k);
                c = 0;
            }
        }
    }
}
