// Uniform grids that find candidates for the terrain's nearness tests without walking whole lists.
// A grid only narrows the search: every candidate is then tested with the same exact test as the
// plain search, so the answers are the same.
#pragma once

#include "placement/Geometry.hpp"

#include <cmath>
#include <vector>

// The cells over a rectangle: their size and count, and the cell of a coordinate; coordinates outside
// the rectangle fall into the border cells.
class GridFrame {
public:
    GridFrame() = default;
    // About `cellsWanted` cells over the rectangle (at least 1, at most 4 million), never smaller
    // than `minCell` on a side.
    GridFrame(double minX, double minY, double maxX, double maxY, double cellsWanted, double minCell);

    // The cell of a coordinate: the whole part of its distance from the minimum in cells, within the
    // grid. Below 1 (and NaN) that is the first cell; from 1 on, the whole part is the truncation.
    int CellX(double x) const { return Cell((x - minX_) / size_, columns_); }
    int CellY(double y) const { return Cell((y - minY_) / size_, rows_); }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    std::size_t CellCount() const { return static_cast<std::size_t>(columns_) * rows_; }
    std::size_t Index(int cx, int cy) const { return static_cast<std::size_t>(cy) * columns_ + cx; }
    double CellSize() const { return size_; }
    double ColumnMin(int cx) const { return minX_ + cx * size_; }
    double ColumnMax(int cx) const { return minX_ + (cx + 1) * size_; }

private:
    static int Cell(double c, int count) {
        if (!(c >= 1.0))
            return 0; // also NaN
        return c >= count - 1 ? count - 1 : static_cast<int>(c);
    }

    double minX_ = 0.0, minY_ = 0.0, size_ = 1.0;
    int columns_ = 1, rows_ = 1;
};

// Cells over a rectangle, each with its list of ids.
class CellGrid : public GridFrame {
public:
    CellGrid() = default;
    CellGrid(double minX, double minY, double maxX, double maxY, double cellsWanted, double minCell)
        : GridFrame(minX, minY, maxX, maxY, cellsWanted, minCell), cells_(CellCount()) {}

    std::vector<Int32>& At(int cx, int cy) { return cells_[Index(cx, cy)]; }
    const std::vector<Int32>& At(int cx, int cy) const { return cells_[Index(cx, cy)]; }

private:
    std::vector<std::vector<Int32>> cells_;
};

// Bounds of a set of points in x and y.
struct Bounds2d {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool empty = true;
    void Add(double x, double y);
    void Add(const Bounds2d& other);
};

// Points by id, for "within d in x and in y" questions.
class PointGrid {
public:
    PointGrid(const Bounds2d& bounds, double expectedCount, double minCell);
    void Insert(Int32 id, double x, double y);
    // The cells that hold every point within d of (x, y) in x and in y, for a place that is asked
    // about more than once.
    struct Cells {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    };
    Cells CellsNear(double x, double y, double d) const {
        const double m = d + 1e-9 * (std::abs(x) + std::abs(y) + d); // rounding of x - d and x + d
        return {grid_.CellX(x - m), grid_.CellX(x + m), grid_.CellY(y - m), grid_.CellY(y + m)};
    }
    // Calls f(id) for every point of the cells, each cell's in the order they were inserted.
    template <class F> void In(const Cells& c, F&& f) const {
        for (int cy = c.y0; cy <= c.y1; ++cy)
            for (int cx = c.x0; cx <= c.x1; ++cx)
                for (Int32 e = first_[grid_.Index(cx, cy)]; e != -1;
                     e = entries_[static_cast<std::size_t>(e)].next)
                    f(entries_[static_cast<std::size_t>(e)].id);
    }
    // Calls f(id) for every point that may lie within d of (x, y) in x and in y; a superset.
    template <class F> void Near(double x, double y, double d, F&& f) const { In(CellsNear(x, y, d), f); }

private:
    // The points of one cell are a chain of entries, from the cell's first to its last.
    struct Entry {
        Int32 id;
        Int32 next; // -1: the cell's last
    };
    GridFrame grid_;
    std::vector<Int32> first_, last_; // per cell; -1: none
    std::vector<Entry> entries_;
};

// Segments by id, each registered in the cells that a band around it touches; the band's half-width
// at x is `c0 + c1 * |x2 - x|` (x2 the segment's second end), so the wedge of the boundary's
// slope test fits in it.
class SegmentGrid {
public:
    SegmentGrid(const Bounds2d& bounds, double expectedCount);
    void Insert(Int32 id, const Point3d& a, const Point3d& b, double c0, double c1);
    // Takes the segment out of the cells that Insert gave it, with the same ends and band.
    void Remove(Int32 id, const Point3d& a, const Point3d& b, double c0, double c1);
    // The candidates of the cell that holds (x, y).
    const std::vector<Int32>& At(double x, double y) const {
        return grid_.At(grid_.CellX(x), grid_.CellY(y));
    }

private:
    // Calls f(cell) for every cell that the band around the segment touches.
    template <class F> void ForEachCell(const Point3d& a, const Point3d& b, double c0, double c1, F&& f);

    CellGrid grid_;
};
