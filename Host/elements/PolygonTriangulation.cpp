// Boost.Geometry decides whether an outline is regular; CGAL's constrained Delaunay triangulation,
// with the crossings of constraints made into vertices, gives the pieces of an irregular outline and
// the surface of a mesh.
#include "PolygonTriangulation.hpp"

// Exact predicates without GMP: CGAL's own multiprecision numbers, so nothing is linked.
#define CGAL_DISABLE_GMP 1
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

// Boost.Geometry's validity check trips g++ 12's flow analysis inside its own rescaling policy.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <map>

namespace HostSim {

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgRing = bg::model::ring<BgPoint, false, true>; // counter-clockwise, closed

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// The defaults serve as marks: a vertex that CGAL makes where constraints cross gets them, so
// origin 0 and a NaN height tell it from a given vertex.
struct VertexInfo {
    int origin = 0;                                      // 1-based input vertex, 0 when made
    double z = std::numeric_limits<double>::quiet_NaN(); // surface height
};
// -1 means not visited yet. Its remainder by 2 is -1 in C++, so an unvisited face does not count
// as inside.
struct FaceInfo {
    int nesting = -1;
    bool Inside() const { return nesting % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel, Fbb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using CPoint = Kernel::Point_2;

// Points of the ring without the closing repeat.
std::vector<PlanePoint> OpenRing(const std::vector<PlanePoint>& ring) {
    // The comparison is exact and takes off one closing point at most; a ring of a single point is
    // kept.
    std::vector<PlanePoint> open = ring;
    if (open.size() >= 2 && open.front().x == open.back().x && open.front().y == open.back().y)
        open.pop_back();
    return open;
}

// Marks faces by how many constrained edges separate them from the infinite face: odd is inside.
void MarkNesting(Cdt& cdt) {
    // The flood below treats anything other than -1 as visited, so old marks must go first, those
    // of the infinite faces included.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info().nesting = -1;
    std::list<Cdt::Edge> border;
    // Floods one region bounded by constrained edges with a single level. Edges leading out of it
    // are put aside in border, since the faces behind them belong to another level.
    auto mark = [&](Cdt::Face_handle start, int level) {
        std::list<Cdt::Face_handle> queue{start};
        while (!queue.empty()) {
            Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(Cdt::Edge(f, i)))
                    border.emplace_back(f, i);
                else
                    queue.push_back(n);
            }
        }
    };
    // Starts outside at level 0. Taking the border edges first in, first out finishes lower levels
    // before higher ones. In a five-pointed star drawn in one stroke the tips get 1 and the middle
    // gets 2, so the middle is outside.
    mark(cdt.infinite_face(), 0);
    while (!border.empty()) {
        const Cdt::Edge e = border.front();
        border.pop_front();
        Cdt::Face_handle n = e.first->neighbor(e.second);
        // The face may have been reached through another edge since this one was put aside; its
        // first level stands.
        if (n->info().nesting == -1)
            mark(n, e.first->info().nesting + 1);
    }
}

} // namespace

bool IsIrregularOutline(const std::vector<PlanePoint>& ring) {
    // Looks at the ring as given, before the closing repeat is removed. Writing i + 1 < size()
    // keeps an empty ring from underflowing the unsigned size.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (ring[i].x == ring[i + 1].x && ring[i].y == ring[i + 1].y)
            return true;
    const std::vector<PlanePoint> open = OpenRing(ring);
    if (open.size() < 3)
        return true;
    BgRing r;
    for (const PlanePoint& p : open)
        bg::append(r, BgPoint(p.x, p.y));
    // The ring type is declared closed, so Boost expects the first point again at the end.
    bg::append(r, BgPoint(open.front().x, open.front().y));
    // A clockwise ring has a negative area in this counter-clockwise type. It is turned round
    // first so that its direction does not hide a real failure.
    if (bg::area(r) < 0.0)
        bg::reverse(r);
    // Crossing or touching edges, spikes, or no area at all; the orientation is no matter.
    bg::validity_failure_type failure = bg::no_failure;
    return !bg::is_valid(r, failure) && failure != bg::failure_wrong_orientation;
}

// A bow-tie (0,0), (2,2), (2,0), (0,2) crosses itself at (1,1). The result is two closed triangles
// with origins 1, 0, 4, 1 and 3, 2, 0, 3, where 0 is the crossing. A ring with fewer than three
// points gives no pieces.
std::vector<std::vector<PieceVertex>> SplitOutline(const std::vector<PlanePoint>& ring) {
    const std::vector<PlanePoint> open = OpenRing(ring);
    std::vector<std::vector<PieceVertex>> pieces;
    if (open.size() < 3)
        return pieces;
    Cdt cdt;
    std::vector<Cdt::Vertex_handle> handles;
    for (std::size_t i = 0; i < open.size(); ++i) {
        Cdt::Vertex_handle v = cdt.insert(CPoint(open[i].x, open[i].y));
        // Inserting a point that is already there returns the existing vertex, so a place visited
        // twice keeps the number of its first visit.
        if (v->info().origin == 0)
            v->info().origin = static_cast<int>(i + 1);
        handles.push_back(v);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        // The remainder joins the last vertex to the first, since the ring was opened above.
        // Neighbours at the same place are skipped because a constraint needs two different ends.
        Cdt::Vertex_handle a = handles[i], b = handles[(i + 1) % handles.size()];
        if (a != b)
            cdt.insert_constraint(a, b);
    }
    // Must follow the last constraint: inserting constraints changes the faces, and the marks
    // belong to the finished triangulation.
    MarkNesting(cdt);
    // Pieces: groups of inside faces joined across unconstrained edges; each group's border is
    // walked counter-clockwise along its constrained edges.
    std::map<Cdt::Face_handle, int> group;
    int groups = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->info().Inside() || group.count(f) != 0)
            continue;
        std::list<Cdt::Face_handle> queue{f};
        group[f] = groups;
        std::map<Cdt::Vertex_handle, Cdt::Vertex_handle> nextOnBorder;
        while (!queue.empty()) {
            Cdt::Face_handle g = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle n = g->neighbor(i);
                // Two inside regions that meet only at a vertex, like the halves of a bow-tie,
                // share no edge and so become separate pieces.
                const bool joined = !cdt.is_constrained(Cdt::Edge(g, i)) && n->info().Inside();
                if (joined) {
                    if (group.count(n) == 0) {
                        group[n] = groups;
                        queue.push_back(n);
                    }
                    continue;
                }
                // The edge opposite vertex i runs ccw from vertex i+1 to vertex i+2 of this face.
                nextOnBorder[g->vertex(Cdt::ccw(i))] = g->vertex(Cdt::cw(i));
            }
        }
        ++groups;
        if (nextOnBorder.empty())
            continue;
        // Start at the lowest, then leftmost border vertex so that the order is fixed.
        Cdt::Vertex_handle start = nextOnBorder.begin()->first;
        // The map is ordered by vertex handle, which says nothing about position, so the start is
        // found by comparing coordinates.
        for (const auto& [v, next] : nextOnBorder) {
            const auto& p = v->point();
            const auto& s = start->point();
            if (p.y() < s.y() || (p.y() == s.y() && p.x() < s.x()))
                start = v;
        }
        std::vector<PieceVertex> piece;
        Cdt::Vertex_handle v = start;
        // The walk normally ends on returning to the start. The guard bounds it by the number of
        // border vertices, so a chain that misses the start cannot loop for ever.
        for (std::size_t guard = 0; guard <= nextOnBorder.size(); ++guard) {
            piece.push_back({{v->point().x(), v->point().y()}, v->info().origin});
            auto it = nextOnBorder.find(v);
            if (it == nextOnBorder.end())
                break;
            v = it->second;
            if (v == start)
                break;
        }
        // Three vertices are the least that enclose an area. The first is repeated only after this
        // test, so it does not count towards the three.
        if (piece.size() >= 3) {
            piece.push_back(piece.front());
            pieces.push_back(std::move(piece));
        }
    }
    // The front of each piece is its lowest, then leftmost vertex, so comparing fronts orders the
    // pieces by place and not by the order in which the faces were met.
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return a.front().p.y != b.front().p.y ? a.front().p.y < b.front().p.y : a.front().p.x < b.front().p.x;
    });
    return pieces;
}

// Keeps the CGAL types out of the header; the constructor fills the triangulation and HeightAt
// searches it.
struct MeshSurface::Impl {
    Cdt cdt;
};

// Inserts the outline and then the level lines, gives heights to the crossings, and collects the
// inside triangles. The outline must repeat its first point at the end, because neither the
// constraints nor the inside test below closes it.
MeshSurface::MeshSurface(const std::vector<SurfacePoint>& outline,
                         const std::vector<std::vector<SurfacePoint>>& lines)
    : impl_(std::make_unique<Impl>()) {
    Cdt& cdt = impl_->cdt;
    auto insert = [&](const SurfacePoint& p) {
        Cdt::Vertex_handle v = cdt.insert(CPoint(p.x, p.y));
        // The first height given for a place wins. The outline goes in first, so its height holds
        // where a level line touches one of its vertices.
        if (std::isnan(v->info().z))
            v->info().z = p.z;
        v->info().origin = 1; // a given vertex, not a crossing
        return v;
    };
    std::vector<Cdt::Vertex_handle> ring;
    for (const SurfacePoint& p : outline)
        ring.push_back(insert(p));
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (ring[i] != ring[i + 1])
            cdt.insert_constraint(ring[i], ring[i + 1]);
    MarkNesting(cdt); // the outline alone decides what is inside
    std::vector<std::vector<Cdt::Vertex_handle>> runs;
    for (const auto& line : lines) {
        std::vector<Cdt::Vertex_handle> run;
        for (const SurfacePoint& p : line)
            run.push_back(insert(p));
        runs.push_back(std::move(run));
    }
    // A run with a single vertex adds no constraint and stays a level point.
    for (const auto& run : runs)
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            if (run[i] != run[i + 1])
                cdt.insert_constraint(run[i], run[i + 1]);
    // Vertices made where constraints cross take the mean height of their given neighbours.
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        if (!std::isnan(v->info().z))
            continue;
        double sum = 0.0;
        int count = 0;
        // A circulator has no end position: it comes back to where it began, hence the do loop
        // that stops at the starting vertex.
        auto c = cdt.incident_vertices(v), done = c;
        do {
            // The infinite vertex has no place or height and is left out. A crossing filled
            // earlier in this loop already has a height and counts like the others: neighbours at
            // 2, 4 and 6 give 4.
            if (!cdt.is_infinite(c) && !std::isnan(c->info().z)) {
                sum += c->info().z;
                ++count;
            }
        } while (++c != done);
        v->info().z = count > 0 ? sum / count : 0.0;
    }
    // Inside: the centroid of the face lies inside the outline ring (even-odd).
    auto insideOutline = [&](double x, double y) {
        bool inside = false;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            const SurfacePoint& a = outline[i];
            const SurfacePoint& b = outline[i + 1];
            // Counts the edges that a ray to the right of the point crosses; an odd count is
            // inside. Comparing both ends with the same strict test counts a shared vertex once
            // and passes over level edges, so b.y - a.y is not zero in the division.
            if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
                inside = !inside;
        }
        return inside;
    };
    std::map<Cdt::Vertex_handle, int> index;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        const auto &p0 = f->vertex(0)->point(), &p1 = f->vertex(1)->point(), &p2 = f->vertex(2)->point();
        const double cx = (p0.x() + p1.x() + p2.x()) / 3.0, cy = (p0.y() + p1.y() + p2.y()) / 3.0;
        // Level points and lines have changed the faces since MarkNesting ran, so the finite faces
        // are marked again. HeightAt relies on these marks later.
        f->info().nesting = insideOutline(cx, cy) ? 1 : 0;
        if (!f->info().Inside())
            continue;
        std::array<int, 3> tri{};
        for (int i = 0; i < 3; ++i) {
            Cdt::Vertex_handle v = f->vertex(i);
            // A vertex gets its 0-based number when an inside face first uses it, and later faces
            // reuse it: two triangles sharing an edge give 4 vertices, not 6. Vertices used only
            // by outside faces do not appear.
            auto [it, added] = index.emplace(v, static_cast<int>(vertices_.size()));
            if (added)
                vertices_.push_back({v->point().x(), v->point().y(), v->info().z});
            tri[static_cast<std::size_t>(i)] = it->second;
        }
        triangles_.push_back(tri);
    }
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
MeshSurface::~MeshSurface() = default;

// Finds the triangle that holds the point and blends the heights of its corners by barycentric
// weights.
std::optional<double> MeshSurface::HeightAt(double x, double y) const {
    const Cdt& cdt = impl_->cdt;
    // Below dimension 2 the points all lie on one line, or there are too few of them, so there is
    // no face to search.
    if (cdt.dimension() < 2)
        return std::nullopt;
    const CPoint q(x, y);
    Cdt::Face_handle f = cdt.locate(q);
    // The infinite face lies beyond the convex hull; the inside mark also rules out notches of the
    // outline within the hull.
    if (f == nullptr || cdt.is_infinite(f) || !f->info().Inside())
        return std::nullopt;
    const auto &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
    // Twice the signed area of the triangle; zero would make the weights below undefined.
    const double d = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    if (d == 0.0)
        return std::nullopt;
    // For corners (0,0), (4,0), (0,4) and the point (1,1), d is 16 and the weights are 0.5, 0.25
    // and 0.25. Corner heights 10, 20 and 30 then give 17.5.
    const double wa = ((b.y() - c.y()) * (x - c.x()) + (c.x() - b.x()) * (y - c.y())) / d;
    const double wb = ((c.y() - a.y()) * (x - c.x()) + (a.x() - c.x()) * (y - c.y())) / d;
    const double wc = 1.0 - wa - wb;
    return wa * f->vertex(0)->info().z + wb * f->vertex(1)->info().z + wc * f->vertex(2)->info().z;
}

} // namespace HostSim
