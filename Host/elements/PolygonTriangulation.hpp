// The host's geometry of mesh outlines: the regularity test, the split of an irregular outline into
// regular pieces, and the constrained triangulation of a mesh's surface.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace HostSim {

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

// Whether every point is finite and at least three of them do not lie on one line (exactly): the
// least an outline needs to enclose anything. The host makes no mesh and no piece of any other.
bool SpansAPlane(const std::vector<PlanePoint>& ring);

// Irregular: a ring (first point repeated at the end or not) with two equal consecutive points, or
// one whose edges cross or touch other than at their shared ends.
bool IsIrregularOutline(const std::vector<PlanePoint>& ring);

// One vertex of a piece: its place and the 1-based number of the input vertex it came from
// (0 for a vertex the split made).
struct PieceVertex {
    PlanePoint p;
    int origin = 0;
};

// The even-odd regions of the ring as regular counter-clockwise pieces, each closed (its first
// vertex repeated at the end), in a fixed order (by their lowest, then leftmost vertex); none for a
// ring that does not span a plane.
std::vector<std::vector<PieceVertex>> SplitOutline(const std::vector<PlanePoint>& ring);

// The surface of a mesh: the constrained triangulation of its outline, level points and level lines,
// kept to the inside of the outline. An edge of a level line that crosses or runs along the outline
// or an earlier level line's edge is left out, so the surface has only the vertices it is given
// (only an outline that crosses itself gets vertices at its crossings).
struct SurfacePoint {
    double x = 0.0, y = 0.0, z = 0.0;
};
class MeshSurface {
public:
    // outline: closed ring with heights; lines: runs of level vertices (a single vertex is a point).
    // An outline that does not span a plane, or any point that is not finite, gives no surface.
    MeshSurface(const std::vector<SurfacePoint>& outline,
                const std::vector<std::vector<SurfacePoint>>& lines);
    ~MeshSurface();
    MeshSurface(const MeshSurface&) = delete;
    MeshSurface& operator=(const MeshSurface&) = delete;

    // The height of the surface at (x, y); none outside it.
    std::optional<double> HeightAt(double x, double y) const;
    const std::vector<SurfacePoint>& Vertices() const { return vertices_; }
    const std::vector<std::array<int, 3>>& Triangles() const { return triangles_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<SurfacePoint> vertices_;
    std::vector<std::array<int, 3>> triangles_;
};

} // namespace HostSim
