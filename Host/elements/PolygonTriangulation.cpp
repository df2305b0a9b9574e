// Boost.Geometry decides whether an outline is regular; CGAL's constrained Delaunay triangulation,
// with the crossings of constraints made into vertices, gives the pieces of an irregular outline and
// the surface of a mesh.
#include "PolygonTriangulation.hpp"

// Exact predicates without GMP: CGAL's own multiprecision numbers, so nothing is linked.
#define CGAL_DISABLE_GMP 1
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

// Boost.Geometry's validity check trips g++ 12's flow analysis inside its own rescaling policy.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <utility>

namespace HostSim {

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgRing = bg::model::ring<BgPoint, false, true>; // counter-clockwise, closed

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
struct VertexInfo {
    int origin = 0;                                      // 1-based input vertex, 0 when made
    double z = std::numeric_limits<double>::quiet_NaN(); // surface height
    int index = -1;                                      // place in the surface's vertex list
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

// The even-odd test of a point against a closed ring of surface points, asking only the edges
// that reach the point's height (kept in bands of heights), with the same arithmetic per edge as a
// walk over all of them.
class EvenOddBands {
public:
    explicit EvenOddBands(const std::vector<SurfacePoint>& ring) : ring_(ring) {
        const std::size_t edges = ring.size() < 2 ? 0 : ring.size() - 1;
        for (const SurfacePoint& p : ring) {
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        bands_.assign(std::max<std::size_t>(1, 2 * edges), {});
        size_ = maxY_ > minY_ ? (maxY_ - minY_) / static_cast<double>(bands_.size()) : 1.0;
        for (std::size_t i = 0; i < edges; ++i) {
            const double y0 = std::min(ring[i].y, ring[i + 1].y), y1 = std::max(ring[i].y, ring[i + 1].y);
            if (y0 == y1)
                continue; // never crossed by a horizontal ray
            for (std::size_t k = Band(y0), last = Band(y1); k <= last; ++k)
                bands_[k].push_back(i);
        }
    }

    bool Inside(double x, double y) const {
        if (!(y >= minY_ && y <= maxY_))
            return false; // no edge reaches this height
        bool inside = false;
        for (std::size_t i : bands_[Band(y)]) {
            const SurfacePoint& a = ring_[i];
            const SurfacePoint& b = ring_[i + 1];
            if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
                inside = !inside;
        }
        return inside;
    }

private:
    std::size_t Band(double y) const {
        const double k = std::floor((y - minY_) / size_);
        return !(k > 0.0) ? 0 : std::min(static_cast<std::size_t>(k), bands_.size() - 1);
    }

    const std::vector<SurfacePoint>& ring_;
    std::vector<std::vector<std::size_t>> bands_;
    double minY_ = std::numeric_limits<double>::max(), maxY_ = std::numeric_limits<double>::lowest();
    double size_ = 1.0;
};

// A constraint to give the triangulation: its two ends. Ends at one place are one vertex of the
// triangulation, which keeps a point given twice once.
struct Constraint {
    CPoint a, b;
};

bool Compatible(const Constraint& s, const Constraint& t) {
    const CPoint &a = s.a, &b = s.b, &c = t.a, &d = t.b;
    if (!CGAL::do_intersect(Kernel::Segment_2(a, b), Kernel::Segment_2(c, d)))
        return true;
    const bool ac = s.a == t.a, ad = s.a == t.b, bc = s.b == t.a, bd = s.b == t.b;
    if ((ac && bd) || (ad && bc))
        return true; // the same constraint twice
    if (ac || ad || bc || bd) {
        const CPoint& shared = ac || ad ? a : b;
        const CPoint& mine = ac || ad ? b : a;
        const CPoint& theirs = ac || bc ? d : c;
        // Along one line they overlap unless the shared vertex lies between their other ends.
        return CGAL::orientation(shared, mine, theirs) != CGAL::COLLINEAR ||
               CGAL::collinear_are_ordered_along_line(mine, shared, theirs);
    }
    const auto o1 = CGAL::orientation(a, b, c), o2 = CGAL::orientation(a, b, d);
    if (o1 == CGAL::COLLINEAR && o2 == CGAL::COLLINEAR)
        return false; // along one line, overlapping
    return o1 == CGAL::COLLINEAR || o2 == CGAL::COLLINEAR || CGAL::orientation(c, d, a) == CGAL::COLLINEAR ||
           CGAL::orientation(c, d, b) == CGAL::COLLINEAR; // an end on the other: no new vertex
}

// The level lines' constraints that the triangulation takes as they are: each one that crosses or
// overlaps an earlier one it keeps (the outline's edges come first and always stay) is left out,
// so that no vertex is ever constructed at a crossing. Crossings made by constructed points make
// the exact predicates fail over and over, which on a large terrain costs minutes and all memory.
std::vector<bool> Yielding(const std::vector<Constraint>& constraints, std::size_t outlineEdges) {
    using Box = CGAL::Box_intersection_d::Box_with_info_d<double, 2, std::size_t>;
    std::vector<Box> boxes;
    boxes.reserve(constraints.size());
    for (std::size_t i = 0; i < constraints.size(); ++i)
        boxes.emplace_back(constraints[i].a.bbox() + constraints[i].b.bbox(), i);
    std::vector<std::pair<std::size_t, std::size_t>> conflicts; // (later, earlier)
    CGAL::box_self_intersection_d(boxes.begin(), boxes.end(), [&](const Box& x, const Box& y) {
        const std::size_t i = std::min(x.info(), y.info()), j = std::max(x.info(), y.info());
        if (j >= outlineEdges && !Compatible(constraints[i], constraints[j]))
            conflicts.emplace_back(j, i);
    });
    std::sort(conflicts.begin(), conflicts.end());
    std::vector<bool> left(constraints.size(), false);
    for (const auto& [later, earlier] : conflicts)
        if (!left[earlier])
            left[later] = true;
    return left;
}

} // namespace

bool SpansAPlane(const std::vector<PlanePoint>& ring) {
    for (const PlanePoint& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    // A first point, a second one apart from it, and a third one off their line.
    std::size_t second = 1;
    while (second < ring.size() && ring[second].x == ring[0].x && ring[second].y == ring[0].y)
        ++second;
    if (second >= ring.size())
        return false;
    const CPoint a(ring[0].x, ring[0].y), b(ring[second].x, ring[second].y);
    for (std::size_t i = second + 1; i < ring.size(); ++i)
        if (CGAL::orientation(a, b, CPoint(ring[i].x, ring[i].y)) != CGAL::COLLINEAR)
            return true;
    return false;
}

bool IsIrregularOutline(const std::vector<PlanePoint>& ring) {
    if (!SpansAPlane(ring))
        return true;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (ring[i].x == ring[i + 1].x && ring[i].y == ring[i + 1].y)
            return true;
    const std::vector<PlanePoint> open = OpenRing(ring);
    if (open.size() < 3)
        return true;
    BgRing r;
    for (const PlanePoint& p : open)
        bg::append(r, BgPoint(p.x, p.y));
    bg::append(r, BgPoint(open.front().x, open.front().y));
    if (bg::area(r) < 0.0)
        bg::reverse(r);
    // Crossing or touching edges, spikes, or no area at all; the orientation is no matter.
    bg::validity_failure_type failure = bg::no_failure;
    return !bg::is_valid(r, failure) && failure != bg::failure_wrong_orientation;
}

std::vector<std::vector<PieceVertex>> SplitOutline(const std::vector<PlanePoint>& ring) {
    const std::vector<PlanePoint> open = OpenRing(ring);
    std::vector<std::vector<PieceVertex>> pieces;
    if (open.size() < 3 || !SpansAPlane(open))
        return pieces;
    Cdt cdt;
    std::vector<Cdt::Vertex_handle> handles;
    for (std::size_t i = 0; i < open.size(); ++i) {
        Cdt::Vertex_handle v = cdt.insert(CPoint(open[i].x, open[i].y));
        if (v->info().origin == 0)
            v->info().origin = static_cast<int>(i + 1);
        handles.push_back(v);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        Cdt::Vertex_handle a = handles[i], b = handles[(i + 1) % handles.size()];
        if (a != b)
            cdt.insert_constraint(a, b);
    }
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
        for (const auto& [v, next] : nextOnBorder) {
            const auto& p = v->point();
            const auto& s = start->point();
            if (p.y() < s.y() || (p.y() == s.y() && p.x() < s.x()))
                start = v;
        }
        std::vector<PieceVertex> piece;
        Cdt::Vertex_handle v = start;
        for (std::size_t guard = 0; guard <= nextOnBorder.size(); ++guard) {
            piece.push_back({{v->point().x(), v->point().y()}, v->info().origin});
            auto it = nextOnBorder.find(v);
            if (it == nextOnBorder.end())
                break;
            v = it->second;
            if (v == start)
                break;
        }
        if (piece.size() >= 3) {
            piece.push_back(piece.front());
            pieces.push_back(std::move(piece));
        }
    }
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

MeshSurface::MeshSurface(const std::vector<SurfacePoint>& outline,
                         const std::vector<std::vector<SurfacePoint>>& lines)
    : impl_(std::make_unique<Impl>()) {
    std::vector<PlanePoint> plane;
    bool finite = true;
    for (const SurfacePoint& p : outline) {
        plane.push_back({p.x, p.y});
        finite = finite && std::isfinite(p.z);
    }
    for (const auto& line : lines)
        for (const SurfacePoint& p : line)
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (!finite || !SpansAPlane(plane))
        return; // nothing to triangulate: no surface
    Cdt& cdt = impl_->cdt;
    // Every point first, in an order along a space-filling curve, each looked for from the one
    // before: the triangulation then grows by local changes (points given row by row into the
    // outline's long triangles would flip across the whole mesh). A point given twice keeps the
    // height it was first given: outline points before level vertices, each in its order.
    std::vector<CPoint> points;
    for (const SurfacePoint& p : outline)
        points.emplace_back(p.x, p.y);
    for (const auto& line : lines)
        for (const SurfacePoint& p : line)
            points.emplace_back(p.x, p.y);
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    using SortTraits = CGAL::Spatial_sort_traits_adapter_2<Kernel, CGAL::Pointer_property_map<CPoint>::type>;
    CGAL::spatial_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(points)));
    // The level lines' constraints that yield are found from the points alone, beside the
    // insertion: consecutive points of a run at one place make no constraint.
    std::vector<Constraint> constraints;
    std::vector<std::pair<std::size_t, std::size_t>> ends; // the points of each constraint
    const auto addRun = [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i + 1 < first + count; ++i)
            if (points[i] != points[i + 1]) {
                constraints.push_back({points[i], points[i + 1]});
                ends.emplace_back(i, i + 1);
            }
    };
    addRun(0, outline.size());
    const std::size_t outlineEdges = constraints.size();
    for (std::size_t first = outline.size(); const auto& line : lines) {
        addRun(first, line.size());
        first += line.size();
    }
    auto yielding = std::async(std::launch::async, [&] { return Yielding(constraints, outlineEdges); });
    std::vector<Cdt::Vertex_handle> handles(points.size());
    Cdt::Face_handle near;
    for (std::size_t i : order) {
        Cdt::Vertex_handle v = cdt.insert(points[i], near);
        v->info().origin = 1; // a given vertex, not a crossing
        near = v->face();
        handles[i] = v;
    }
    std::size_t next = 0;
    auto given = [&](const SurfacePoint& p) {
        Cdt::Vertex_handle v = handles[next++];
        if (std::isnan(v->info().z))
            v->info().z = p.z;
    };
    for (const SurfacePoint& p : outline)
        given(p);
    for (const auto& line : lines)
        for (const SurfacePoint& p : line)
            given(p);
    const std::vector<bool> left = yielding.get();
    for (std::size_t i = 0; i < constraints.size(); ++i)
        if (!left[i])
            cdt.insert_constraint(handles[ends[i].first], handles[ends[i].second]);
    // Vertices made where constraints cross take the mean height of their given neighbours.
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        if (!std::isnan(v->info().z))
            continue;
        double sum = 0.0;
        int count = 0;
        auto c = cdt.incident_vertices(v), done = c;
        do {
            if (!cdt.is_infinite(c) && !std::isnan(c->info().z)) {
                sum += c->info().z;
                ++count;
            }
        } while (++c != done);
        v->info().z = count > 0 ? sum / count : 0.0;
    }
    // Inside: the centroid of the face lies inside the outline ring (even-odd).
    const EvenOddBands insideOutline(outline);
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        const auto &p0 = f->vertex(0)->point(), &p1 = f->vertex(1)->point(), &p2 = f->vertex(2)->point();
        const double cx = (p0.x() + p1.x() + p2.x()) / 3.0, cy = (p0.y() + p1.y() + p2.y()) / 3.0;
        f->info().nesting = insideOutline.Inside(cx, cy) ? 1 : 0;
        if (!f->info().Inside())
            continue;
        std::array<int, 3> tri{};
        for (int i = 0; i < 3; ++i) {
            Cdt::Vertex_handle v = f->vertex(i);
            if (v->info().index < 0) {
                v->info().index = static_cast<int>(vertices_.size());
                vertices_.push_back({v->point().x(), v->point().y(), v->info().z});
            }
            tri[static_cast<std::size_t>(i)] = v->info().index;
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
