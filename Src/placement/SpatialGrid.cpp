/*
 * Lays uniform grids over a rectangle, so that nearness searches look at a few cells instead of
 * whole lists. GridFrame fixes cell size and counts once, from bounds that Bounds2d gathers
 * beforehand; the grids do not grow later. PointGrid puts a point into one cell, whereas
 * SegmentGrid puts a segment into each cell its band may touch, so a query there reads a single
 * cell.
 */
#include "placement/SpatialGrid.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Bound on the cells of one grid: memory stays below a few hundred megabytes.
constexpr double MaxCells = 4.0e6;

} // namespace

GridFrame::GridFrame(double minX, double minY, double maxX, double maxY, double cellsWanted, double minCell) {
    // The floor keeps points on one line, or a single point, from giving a zero area and with it a
    // cell size of 0.
    const double w = std::max(maxX - minX, 1e-9);
    const double h = std::max(maxY - minY, 1e-9);
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(w) || !std::isfinite(h) ||
        !std::isfinite(w * h)) {
        // An extent beyond a double has no cells to speak of: one cell holds everything.
        return;
    }
    const double wanted = std::clamp(cellsWanted, 1.0, MaxCells);
    // Square cells that share the area out: 100 by 25 with 10000 cells wanted gives sqrt(2500 /
    // 10000) = 0.5, hence 200 columns and 50 rows.
    size_ = std::max(std::sqrt(w * h / wanted), minCell);
    // A long thin rectangle must not ask for more cells than wanted along its long side.
    size_ = std::max(size_, std::max(w, h) / std::sqrt(MaxCells));
    minX_ = minX;
    minY_ = minY;
    columns_ = static_cast<int>(std::clamp(std::ceil(w / size_), 1.0, MaxCells));
    // Dividing the bound by the columns keeps the product of both counts within MaxCells; clamping
    // comes before the cast so that the value fits an int.
    rows_ = static_cast<int>(std::clamp(std::ceil(h / size_), 1.0, MaxCells / columns_));
}

void Bounds2d::Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // The first point sets both ends; compared with the initial zeros, a point at (100, 200) would
    // stretch the bounds to the origin.
    if (empty) {
        minX = maxX = x;
        minY = maxY = y;
        empty = false;
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

void Bounds2d::Add(const Bounds2d& other) {
    if (other.empty)
        return;
    Add(other.minX, other.minY);
    Add(other.maxX, other.maxY);
}

PointGrid::PointGrid(const Bounds2d& bounds, double expectedCount, double minCell)
    : grid_(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, expectedCount, minCell),
      first_(grid_.CellCount(), -1), last_(grid_.CellCount(), -1) {}

// Entries are linked by index, which stays valid when `entries_` grows. Ids 7 and 9 in one cell
// become entries 0 and 1, with first 0, last 1 and entry 0 pointing to 1.
void PointGrid::Insert(Int32 id, double x, double y) {
    const std::size_t cell = grid_.Index(grid_.CellX(x), grid_.CellY(y));
    const auto e = static_cast<Int32>(entries_.size());
    entries_.push_back({id, -1});
    if (last_[cell] == -1)
        first_[cell] = e;
    else
        entries_[static_cast<std::size_t>(last_[cell])].next = e;
    last_[cell] = e;
}

SegmentGrid::SegmentGrid(const Bounds2d& bounds, double expectedCount)
    : grid_(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, std::max(16384.0, 4.0 * expectedCount),
            1e-6) {}

void SegmentGrid::Insert(Int32 id, const Point3d& a, const Point3d& b, double c0, double c1) {
    ForEachCell(a, b, c0, c1, [id](std::vector<Int32>& cell) { cell.push_back(id); });
}

// The same ends in the same order and the same band are needed to reach the cells Insert used,
// because the band's width is measured from `b`.
void SegmentGrid::Remove(Int32 id, const Point3d& a, const Point3d& b, double c0, double c1) {
    ForEachCell(a, b, c0, c1, [id](std::vector<Int32>& cell) {
        const auto at = std::find(cell.begin(), cell.end(), id);
        if (at != cell.end())
            cell.erase(at);
    });
}

template <class F>
void SegmentGrid::ForEachCell(const Point3d& a, const Point3d& b, double c0, double c1, F&& f) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    // Rounding of the tests against the band.
    const double slack = 1e-7 * (1.0 + std::abs(a.x) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y));
    // The band's greatest half-width, found at `a`; it bounds the columns to visit.
    const double wMax = c0 + c1 * std::abs(b.x - a.x) + slack;
    const double lo = std::min(a.x, b.x) - wMax, hi = std::max(a.x, b.x) + wMax;
    const double dx = b.x - a.x;
    for (int cx = grid_.CellX(lo), last = grid_.CellX(hi); cx <= last; ++cx) {
        // The part of the segment over this column (widened by the band), clipped to the segment.
        double xa = std::max(std::min(a.x, b.x), grid_.ColumnMin(cx) - wMax);
        double xb = std::min(std::max(a.x, b.x), grid_.ColumnMax(cx) + wMax);
        // Border columns also take everything outside the rectangle, so their part runs to the
        // segment's own end.
        if (cx == 0)
            xa = std::min(a.x, b.x);
        if (cx == grid_.Columns() - 1)
            xb = std::max(a.x, b.x);
        if (xa > xb)
            xa = xb = std::clamp(grid_.ColumnMin(cx), std::min(a.x, b.x), std::max(a.x, b.x));
        double ya, yb;
        // A nearly vertical segment would divide by almost 0, so its whole y range is taken.
        if (std::abs(dx) < 1e-12) {
            ya = std::min(a.y, b.y);
            yb = std::max(a.y, b.y);
        } else {
            const double t0 = (xa - a.x) / dx, t1 = (xb - a.x) / dx;
            const double y0 = a.y + t0 * (b.y - a.y), y1 = a.y + t1 * (b.y - a.y);
            ya = std::min(y0, y1);
            yb = std::max(y0, y1);
        }
        // The half-width grows with the distance from `b`, so the larger of the two ends covers
        // the stretch. With b.x 10, c0 1 and c1 0.5, a stretch from 8 to 10 needs 2 plus slack.
        const double w = c0 + c1 * std::max(std::abs(b.x - xa), std::abs(b.x - xb)) + slack;
        for (int cy = grid_.CellY(ya - w), top = grid_.CellY(yb + w); cy <= top; ++cy)
            f(grid_.At(cx, cy));
    }
}
