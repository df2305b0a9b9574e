/*
 * Draws a Scene as an R12 DXF and returns its bytes. base_map writes header, tables, blocks and
 * entities in that order; the blocks must precede the entities because counting an INSERT looks up
 * the element kinds recorded while its block was written. The drawing methods of Dxf tally an
 * entity, then write its group codes through the DxfPairs base. Contours are computed from the
 * height grid level by level, joined into chains of points and, like the road edges, cut to the
 * outline.
 */
#include "BaseMap.hpp"

#include "DxfPairs.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>

namespace package {
namespace {

constexpr double pi = std::numbers::pi;

// Layers of the drawing in the LAYER table. "DEFAULT" is the exporter's own layer.
const writers::DxfPairs::Layer layers[] = {
    {"0", 7},       {"DEFAULT", 7},     {"Bygning", 1},  {"Mønelinje", 9},  {"Veg", 8},
    {"Vegnavn", 7}, {"Hoydekurve", 32}, {"Vann", 5},     {"Vegetasjon", 3}, {"Lys", 2},
    {"Gjerde", 30}, {"Kum", 6},         {"Stedsnavn", 7}};

const char* const place_names[] = {"Bjørkelia",    "Kjærnes gård", "Søndre Åsen", "Ørretjern",
                                   "Blåbærhaugen", "Ævestad",      "Tømmerås",    "Fjøsbakken"};

// The R12 drawing's entities, each counted as it is written.
class Dxf : public writers::DxfPairs {
public:
    Dxf() : DxfPairs(Version::R12) {}
    BaseMapCounts* counts = nullptr;
    // Set after begin_block and cleared after the last block. A name left here would send later
    // lines, circles, arcs, texts and polylines to block_contents_ and out of the tally.
    std::string block; // the block being written, empty in the entities section

    // One entity: what it is in the drawing and what an import makes of it (lines, polylines, circles,
    // arcs and texts; nothing for layer "DEFAULT"; an INSERT its block's elements).
    void count(std::string_view layer, const char* kind, const char* placed) {
        // A block's element is not in model space by itself, so it is only remembered here and
        // counted once for each INSERT of the block. This happens even when counts is null.
        if (!block.empty()) {
            block_contents_[block].push_back(placed);
            return;
        }
        if (!counts)
            return;
        ++counts->written[std::string(layer)][kind];
        if (layer == "DEFAULT")
            return;
        ++counts->placed[std::string(layer)][placed];
    }
    // The INSERT is tallied on its own layer, its elements on "0": an INSERT of TRE adds one
    // circle and two lines to placed. A name without recorded contents adds nothing there.
    void count_insert(std::string_view layer, std::string_view name) {
        if (!counts)
            return;
        ++counts->written[std::string(layer)]["INSERT"];
        // Block elements name layer "0" themselves.
        for (const char* placed : block_contents_[std::string(name)])
            ++counts->placed["0"][placed];
    }

    void line(std::string_view layer, Point2 a, Point2 b) {
        count(layer, "LINE", "line");
        entity("LINE", layer);
        xyz(10, a.x, a.y, 0);
        xyz(11, b.x, b.y, 0);
    }
    void circle(std::string_view layer, Point2 c, double r) {
        count(layer, "CIRCLE", "circle");
        entity("CIRCLE", layer);
        xyz(10, c.x, c.y, 0);
        real(40, r);
    }
    void arc(std::string_view layer, Point2 c, double r, double start_deg, double end_deg) {
        count(layer, "ARC", "arc");
        entity("ARC", layer);
        xyz(10, c.x, c.y, 0);
        real(40, r);
        real(50, start_deg);
        real(51, end_deg);
    }
    void text(std::string_view layer, Point2 at, double height, std::string_view value, double angle_deg) {
        count(layer, "TEXT", "text");
        entity("TEXT", layer);
        xyz(10, at.x, at.y, 0);
        real(40, height);
        pair(1, value);
        real(50, angle_deg);
        pair(7, "STANDARD");
    }
    void insert(std::string_view layer, std::string_view name, Point2 at, double z) {
        count_insert(layer, name);
        entity("INSERT", layer);
        pair(2, name);
        xyz(10, at.x, at.y, z);
        real(41, 1.0);
        real(42, 1.0);
        real(43, 1.0);
        real(50, 0.0);
    }
    // R12 knows no LWPOLYLINE: every polyline is a POLYLINE with its VERTEXes and SEQEND.
    template <class Points>
    void polyline(std::string_view layer, const Points& pts, bool closed, double elevation = 0.0) {
        // Two points are tallied as a placed line, whatever the closed flag. The VERTEX and SEQEND
        // entities below belong to the polyline and are not counted.
        count(layer, "POLYLINE", pts.size() == 2 ? "line" : "polyline");
        entity("POLYLINE", layer);
        pair(66, 1);
        xyz(10, 0, 0, elevation);
        pair(70, closed ? 1 : 0);
        for (const Point2& p : pts) {
            entity("VERTEX", layer);
            xyz(10, p.x, p.y, elevation);
        }
        entity("SEQEND", layer);
    }

private:
    // Element kinds by block name, in the order written. Only pointers are kept, so the names
    // passed to count must outlive this object, as string literals do.
    std::map<std::string, std::vector<const char*>> block_contents_;
};

void header(Dxf& d, const Scene& s) {
    d.begin_header();
    d.header_point("$INSBASE", 0, 0, 0);
    d.header_point("$EXTMIN", 0, 0, 0);
    d.header_point("$EXTMAX", s.width(), s.depth(), 0);
    d.end_section();
}

void tables(Dxf& d) {
    d.begin_section("TABLES");
    d.linetype_table();
    d.layer_table(layers);
    d.begin_table("STYLE", 1);
    d.pair(0, "STYLE");
    d.pair(2, "STANDARD");
    d.pair(70, 0);
    d.real(40, 0.0);
    d.real(41, 1.0);
    d.real(50, 0.0);
    d.pair(71, 0);
    d.real(42, 2.5);
    d.pair(3, "txt");
    d.end_table();
    d.end_section();
}

void blocks(Dxf& d) {
    d.begin_section("BLOCKS");
    // A tree: its crown's circle and a cross at the trunk.
    d.begin_block("TRE");
    d.block = "TRE";
    d.circle("0", {0, 0}, 2.0);
    d.line("0", {-0.5, 0}, {0.5, 0});
    d.line("0", {0, -0.5}, {0, 0.5});
    d.end_block();
    // A street lamp: the pole's circle and the arm with its light's arc.
    d.begin_block("LYKT");
    d.block = "LYKT";
    d.circle("0", {0, 0}, 0.3);
    d.line("0", {0, 0}, {1.2, 0});
    // DXF arcs run counter-clockwise, so 270 to 90 passes through 0: the half circle faces away
    // from the pole and reaches x = 1.6.
    d.arc("0", {1.2, 0}, 0.4, 270.0, 90.0);
    d.end_block();
    d.block.clear();
    d.end_section();
}

// Runs of points inside the outline.
std::vector<std::vector<Point2>> clipped_runs(const Scene& s, const std::vector<Point2>& pts) {
    // One empty run to begin with keeps back() valid. No crossing with the outline is computed: a
    // run simply ends at its last inside point.
    std::vector<std::vector<Point2>> runs(1);
    for (const Point2& p : pts) {
        if (s.inside_outline(p)) {
            runs.back().push_back(p);
        } else if (!runs.back().empty()) {
            runs.emplace_back();
        }
    }
    // Removes lone points and an empty last run: inside, inside, outside, inside gives runs of 2
    // and 1, and only the first stays.
    std::erase_if(runs, [](const std::vector<Point2>& r) { return r.size() < 2; });
    return runs;
}

// Only the two edges are cut to the outline; end arcs, names and circles are not. Each centre line
// needs at least two points, since the first end arc reads c[1].
void road_edges(Dxf& d, const Scene& s) {
    for (const Road& road : s.roads()) {
        const auto& c = road.centre;
        for (const double side : {1.0, -1.0}) {
            std::vector<Point2> edge;
            for (std::size_t k = 0; k < c.size(); ++k) {
                // The direction comes from the two neighbours, with the point itself standing in
                // for a missing one at either end. The floor on len avoids a division by zero when
                // they coincide.
                const Point2 a = c[k == 0 ? 0 : k - 1], b = c[std::min(k + 1, c.size() - 1)];
                const double len = std::max(1e-9, std::hypot(b.x - a.x, b.y - a.y));
                const double h = side * road.width / 2;
                // Shifts along the left normal (-dy, dx). On a road of width 6 running east, h is
                // 3 for side 1 and the edge lies 3 to the north; side -1 gives the south edge.
                edge.push_back({c[k].x - (b.y - a.y) / len * h, c[k].y + (b.x - a.x) / len * h});
            }
            for (const auto& run : clipped_runs(s, edge))
                d.polyline("Veg", run, false, 0.0);
        }
        // Turning circles close the ends of each run.
        for (const std::size_t at : {std::size_t{0}, c.size() - 1}) {
            const Point2 a = c[at == 0 ? 0 : at - 1], b = c[at == 0 ? 1 : at];
            const double dir = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / pi;
            // The half circle on the outer side of the end. For a road running east, the first arc
            // goes from 90 to 270 and the last from 270 to 90. Adding 360 before fmod keeps the
            // angles from being negative.
            const double start = at == 0 ? dir + 90.0 : dir - 90.0;
            d.arc("Veg", c[at], road.width / 2, std::fmod(start + 360.0, 360.0),
                  std::fmod(start + 180.0 + 360.0, 360.0));
        }
        const Point2 mid = c[c.size() / 2], next = c[std::min(c.size() / 2 + 1, c.size() - 1)];
        double angle = std::atan2(next.y - mid.y, next.x - mid.x) * 180.0 / pi;
        // Names that would read upside down are turned by half a turn: 135 becomes -45, and -120
        // becomes 60.
        if (angle > 90.0)
            angle -= 180.0;
        if (angle < -90.0)
            angle += 180.0;
        d.text("Vegnavn", {mid.x, mid.y + road.width}, 3.0, road.name, angle);
        for (std::size_t k = 10; k < c.size(); k += 20)
            d.circle("Kum", c[k], 0.6);
    }
}

} // namespace

// Marching squares, once per level: find the grid edges the level crosses in each cell, chain
// segments that share an edge, then cut the chains to the outline. step must be above zero, as it
// divides and advances the level.
std::vector<Contour> contours(const Scene& s, double step) {
    const int n = s.vertices_per_side(), cells = s.spec().cells;
    const double sp = s.spec().spacing;
    double lo = 1e9, hi = -1e9;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            lo = std::min(lo, s.grid_height(i, j)), hi = std::max(hi, s.grid_height(i, j));
    // Edge ids: horizontal edge (i, j)-(i+1, j) is j·n + i, vertical edge (i, j)-(i, j+1) is n·n + j·n + i.
    const long nn = static_cast<long>(n) * n;
    std::vector<Contour> out;
    // Starts at the lowest multiple of step not below the lowest vertex: lo = 101.3 with step 5
    // gives ceil(20.26) = 21, so 105.
    for (double level = std::ceil(lo / step) * step; level <= hi; level += step) {
        auto above = [&](int i, int j) { return s.grid_height(i, j) >= level; };
        auto cross = [&](long edge) {
            const bool vertical = edge >= nn;
            const long e = vertical ? edge - nn : edge;
            const int i = static_cast<int>(e % n), j = static_cast<int>(e / n);
            const int i2 = vertical ? i : i + 1, j2 = vertical ? j + 1 : j;
            const double ha = s.grid_height(i, j), hb = s.grid_height(i2, j2);
            // Used only for crossed edges, whose ends lie on different sides of the level, so the
            // divisor is not zero. Heights 98 and 103 at level 100 give t = 0.4.
            const double t = (level - ha) / (hb - ha);
            return Point2{(i + (i2 - i) * t) * sp, (j + (j2 - j) * t) * sp};
        };
        std::vector<std::array<long, 2>> segs;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // One bit per corner, counter-clockwise from (i, j). 0 and 15 put all four on one
                // side, so nothing is crossed; code 1 crosses the bottom and left edges.
                const int code = (above(i, j) ? 1 : 0) | (above(i + 1, j) ? 2 : 0) |
                                 (above(i + 1, j + 1) ? 4 : 0) | (above(i, j + 1) ? 8 : 0);
                if (code == 0 || code == 15)
                    continue;
                // The top id is the bottom id of the cell above, and the right id is the left id
                // of the next cell. Chaining relies on neighbours naming a shared edge alike.
                const long bottom = static_cast<long>(j) * n + i, top = static_cast<long>(j + 1) * n + i;
                const long left = nn + static_cast<long>(j) * n + i, right = left + 1;
                // Edges crossed, in the order bottom, right, top, left.
                long crossed[4];
                int k = 0;
                if (((code >> 0) & 1) != ((code >> 1) & 1))
                    crossed[k++] = bottom;
                if (((code >> 1) & 1) != ((code >> 2) & 1))
                    crossed[k++] = right;
                if (((code >> 2) & 1) != ((code >> 3) & 1))
                    crossed[k++] = top;
                if (((code >> 3) & 1) != ((code >> 0) & 1))
                    crossed[k++] = left;
                if (k == 2) {
                    segs.push_back({crossed[0], crossed[1]});
                } else if (k == 4) {
                    // A saddle: the centre's height decides which corners join.
                    const double centre = (s.grid_height(i, j) + s.grid_height(i + 1, j) +
                                           s.grid_height(i + 1, j + 1) + s.grid_height(i, j + 1)) /
                                          4;
                    const bool centre_above = centre >= level;
                    if (centre_above == ((code & 1) != 0)) {
                        segs.push_back({bottom, left});
                        segs.push_back({right, top});
                    } else {
                        segs.push_back({bottom, right});
                        segs.push_back({top, left});
                    }
                }
            }
        // Chain the segments through their shared edges.
        std::vector<std::pair<long, std::size_t>> by_edge;
        // Lists each segment under both of its edges. An edge borders at most two cells and so has
        // at most two segments, which is why a chain never branches.
        by_edge.reserve(segs.size() * 2);
        for (std::size_t k = 0; k < segs.size(); ++k) {
            by_edge.push_back({segs[k][0], k});
            by_edge.push_back({segs[k][1], k});
        }
        std::sort(by_edge.begin(), by_edge.end());
        // Finds the segment that meets seg at this edge, or -1 when the edge is on the border of
        // the grid and the chain ends there.
        auto other = [&](long edge, std::size_t seg) -> long {
            auto it = std::lower_bound(by_edge.begin(), by_edge.end(), std::pair<long, std::size_t>{edge, 0});
            for (; it != by_edge.end() && it->first == edge; ++it)
                if (it->second != seg)
                    return static_cast<long>(it->second);
            return -1;
        };
        std::vector<char> used(segs.size(), 0);
        for (std::size_t k = 0; k < segs.size(); ++k) {
            if (used[k])
                continue;
            used[k] = 1;
            std::vector<long> forward{segs[k][0], segs[k][1]};
            bool closed = false;
            // Extends the chain from its last edge. Without branches, a used segment can only be
            // segment k again: the line is closed and its first edge now also stands last.
            for (std::size_t seg = k;;) {
                const long next = other(forward.back(), seg);
                if (next < 0)
                    break;
                if (used[static_cast<std::size_t>(next)]) {
                    closed = true;
                    break;
                }
                seg = static_cast<std::size_t>(next);
                used[seg] = 1;
                forward.push_back(segs[seg][0] == forward.back() ? segs[seg][1] : segs[seg][0]);
            }
            std::vector<long> backward;
            if (!closed) {
                long edge = forward.front();
                for (std::size_t seg = k;;) {
                    const long next = other(edge, seg);
                    if (next < 0 || used[static_cast<std::size_t>(next)])
                        break;
                    seg = static_cast<std::size_t>(next);
                    used[seg] = 1;
                    edge = segs[seg][0] == edge ? segs[seg][1] : segs[seg][0];
                    backward.push_back(edge);
                }
            }
            std::vector<Point2> pts;
            // An open chain may have been entered in its middle. Its backward edges were gathered
            // outwards from the start, so they are read in reverse: forward A, B, C with backward
            // Z, Y gives Y, Z, A, B, C.
            for (auto it = backward.rbegin(); it != backward.rend(); ++it)
                pts.push_back(cross(*it));
            for (std::size_t e = 0; e < forward.size(); ++e)
                if (!(closed && e + 1 == forward.size() && forward[e] == forward.front()))
                    pts.push_back(cross(forward[e]));
            bool all_inside = true;
            for (const Point2& p : pts)
                all_inside = all_inside && s.inside_outline(p);
            // Only a ring wholly inside stays closed. Its points are moved out here, so the
            // continue must skip the clipping below, which turns any other line into open runs and
            // drops those under three points.
            if (closed && all_inside) {
                out.push_back({level, true, std::move(pts)});
                continue;
            }
            for (auto& run : clipped_runs(s, pts))
                if (run.size() >= 3)
                    out.push_back({level, false, std::move(run)});
        }
    }
    return out;
}

std::vector<std::uint8_t> base_map(const Scene& s, BaseMapCounts* counts) {
    Dxf d;
    d.counts = counts;
    header(d, s);
    tables(d);
    blocks(d);
    d.begin_section("ENTITIES");
    for (const Building& b : s.buildings()) {
        d.polyline("Bygning", b.corners(), true);
        const auto c = b.corners();
        d.line("Mønelinje", {(c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2},
               {(c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2});
        if (b.fenced) {
            const auto f = b.corners(3.0);
            // The gate leaves a gap in the middle of the first side.
            const Point2 g0{f[0].x + (f[1].x - f[0].x) * 0.4, f[0].y + (f[1].y - f[0].y) * 0.4};
            // The gap runs from 40 to 60 percent of the side: on a side of 20 it lies between 8
            // and 12.
            const Point2 g1{f[0].x + (f[1].x - f[0].x) * 0.6, f[0].y + (f[1].y - f[0].y) * 0.6};
            d.line("Gjerde", f[0], g0);
            d.line("Gjerde", g1, f[1]);
            d.line("Gjerde", f[1], f[2]);
            d.line("Gjerde", f[2], f[3]);
            d.line("Gjerde", f[3], f[0]);
        }
    }
    road_edges(d, s);
    for (const Contour& c : contours(s, s.spec().contour_step))
        d.polyline("Hoydekurve", c.points, c.closed, c.level);
    for (const Lake& lake : s.lakes())
        d.polyline("Vann", lake.shore, true);
    for (const Tree& t : s.trees())
        d.insert("Vegetasjon", "TRE", t.at, t.base);
    for (const Lamp& l : s.lamps())
        d.insert("Lys", "LYKT", l.at, l.base);
    Random r(s.seed() ^ 0xD1F5ULL);
    for (const char* name : place_names) {
        // Both numbers are drawn before the outline is tested, so a name moved to the middle does
        // not shift the names after it. The braces fix the order: x takes the first draw.
        Point2 p{r.between(0.2, 0.8) * s.width(), r.between(0.2, 0.8) * s.depth()};
        if (!s.inside_outline(p))
            p = {0.5 * s.width(), 0.5 * s.depth()};
        d.text("Stedsnavn", p, 5.0, name, 0.0);
    }
    // The exporter's own marks on "DEFAULT", which an import leaves out.
    d.line("DEFAULT", {0, 0}, {s.width(), 0});
    d.line("DEFAULT", {0, 0}, {0, s.depth()});
    d.circle("DEFAULT", {0, 0}, 5.0);
    d.text("DEFAULT", {2, 2}, 2.0, "Eksportert fra kartløsningen", 0.0);
    // The map's boundary, an entity that names no layer.
    d.polyline("", std::vector<Point2>(s.outline().begin(), s.outline().end() - 1), true);
    d.end_section();
    d.end_file();
    return {d.written().begin(), d.written().end()};
}

} // namespace package
