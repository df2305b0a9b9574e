/*
 * Builds the whole area in the constructor and afterwards answers height, shade, outline and lake
 * queries about it. Hills and waves define a natural height as a formula; roads and lakes claim
 * cells of a 2 m occupancy grid, and the formula, lowered around the lakes, is then sampled into
 * the height grid. Buildings and trees look for free cells, and they and the lamps take their
 * ground level from the sampled grid. The order of the steps matters, since later ones read what
 * earlier ones stored. The random steps share one generator, so an added or moved draw changes
 * what is drawn after it.
 */
#include "Scene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace package {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double occ_cell = 2.0;

const char* const road_names[] = {"Storgata",       "Kjærlighetsstien", "Økernveien",    "Åsveien",
                                  "Bjørnstadvegen", "Fjellstøvegen",    "Sønstebyvegen", "Kløverveien",
                                  "Gårdsvegen",     "Ærfuglveien",      "Bråtenvegen",   "Høgåsen",
                                  "Løvstien",       "Myrvollveien",     "Nordre Ål vei", "Skjærgårdsvegen"};

// The curve passes through its middle points: t = 0 gives p1 and t = 1 gives p2, while p0 and p3
// just steer the direction there. Neighbouring segments therefore join without a gap.
Point2 catmull_rom(Point2 p0, Point2 p1, Point2 p2, Point2 p3, double t) {
    const double t2 = t * t, t3 = t2 * t;
    auto f = [&](double a, double b, double c, double d) {
        return 0.5 *
               (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
    };
    return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

// Even-odd rule: each edge crossed by a ray from p towards +x flips the answer. An empty ring
// gives false, because the wrapped j is never used.
bool inside_polygon(const std::vector<Point2>& ring, Point2 p) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point2 a = ring[i], b = ring[j];
        // The first test is false for a horizontal edge, so the division by b.y - a.y never sees
        // zero. It also makes the repeated last point of a closed ring harmless.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

} // namespace

// On an unknown name spec is left untouched and the result is false.
bool size_by_name(const std::string& name, SizeSpec& spec) {
    if (name == "sample") {
        // The values follow the field order of SizeSpec. The side length is cells times spacing:
        // 100 * 10 m = 1000 m here, 789 * 5 m = 3945 m for "large" and 240 m for "tiny".
        spec = {"sample", 100, 10.0, 50, 8, 2, 4, 160, 400, 5.0, 1.0};
        return true;
    }
    if (name == "large") {
        spec = {"large", 789, 5.0, 128, 90, 10, 20, 20000, 9000, 2.0, 2.0};
        return true;
    }
    if (name == "tiny") { // for the tests of the tool: a few of everything
        spec = {"tiny", 24, 10.0, 12, 3, 1, 2, 12, 30, 5.0, 2.0};
        return true;
    }
    return false;
}

double Lake::shore_radius(double angle) const {
    // The two waves change the radius by at most 0.15 + 0.08 = 23 %. The 1.3 * radius limits in
    // make_lakes and lake_at rely on this, so larger amplitudes need larger limits. The
    // whole-number factors 3 and 5 make the shore close after a full turn.
    return radius * (1.0 + 0.15 * std::sin(3 * angle + phase[0]) + 0.08 * std::sin(5 * angle + phase[1]));
}

std::array<Point2, 4> Building::corners(double grow) const {
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = width / 2 + grow, hd = depth / 2 + grow;
    // The corners run counter-clockwise from (-, -), and the rotation keeps that order.
    // for_quad_cells needs it to tell inside from outside.
    const double u[4] = {-hw, hw, hw, -hw}, v[4] = {-hd, -hd, hd, hd};
    std::array<Point2, 4> out;
    for (int k = 0; k < 4; ++k)
        out[k] = {centre.x + u[k] * c - v[k] * s, centre.y + u[k] * s + v[k] * c};
    return out;
}

Scene::Scene(const SizeSpec& spec, std::uint64_t seed) : spec_(spec), seed_(seed) {
    Random r(seed * 0x2545F4914F6CDD1DULL + 0x1234567ULL);
    // One spare cell per side keeps points on the far edge within the grid: a width of 240 m gives
    // 120 + 1 = 121 cells.
    occ_side_ = static_cast<int>(std::ceil(width() / occ_cell)) + 1;
    occupied_.assign(static_cast<std::size_t>(occ_side_) * static_cast<std::size_t>(occ_side_), 0);
    make_hills(r);
    make_outline();
    make_roads(r);
    make_lakes(r);
    make_heights();
    make_buildings(r);
    make_trees(r);
    make_lamps();
}

void Scene::make_hills(Random& r) {
    const double w = width();
    for (int k = 0; k < spec_.hills; ++k) {
        Hill h;
        // Centres may lie up to a tenth of the width outside the area, so slopes can also run in
        // across its edges. Braces fix the order of the two draws as x, then y; plain function
        // arguments would leave it to the compiler.
        h.at = {r.between(-0.1 * w, 1.1 * w), r.between(-0.1 * w, 1.1 * w)};
        h.radius = r.between(70.0, 260.0);
        // A negative height makes a hollow.
        h.height = r.between(-12.0, 45.0);
        hills_.push_back(h);
    }
    for (double& p : waves_)
        p = r.between(0.0, 2 * pi);
}

void Scene::make_outline() {
    // A ring of a map order: cut corners and a notch, so no rectangle.
    static const double f[][2] = {{0.02, 0.05}, {0.55, 0.0},  {0.97, 0.12}, {1.0, 0.6}, {0.9, 0.98},
                                  {0.45, 1.0},  {0.38, 0.82}, {0.05, 0.9},  {0.0, 0.45}};
    const double w = width(), d = depth();
    for (const auto& p : f)
        outline_.push_back({p[0] * w, p[1] * d});
    // make_outline closes the ring for users of outline(); inside_polygon would work without the
    // repeated point.
    outline_.push_back(outline_.front());
}

bool Scene::inside_outline(Point2 p) const {
    return inside_polygon(outline_, p);
}

double Scene::natural_height(double x, double y) const {
    double h = 110.0 + 5.0 * std::sin(x / 173.0 + waves_[0]) * std::cos(y / 211.0 + waves_[1]) +
               2.5 * std::sin((x + y) / 67.0 + waves_[2]);
    for (const Hill& hill : hills_) {
        const double dx = x - hill.at.x, dy = y - hill.at.y;
        const double d2 = dx * dx + dy * dy, r2 = hill.radius * hill.radius;
        // Beyond four radii a hill is skipped to save time. Its share there is height * exp(-8),
        // about 1.5 cm for a 45 m hill, so the cut leaves no visible step.
        if (d2 < 16 * r2)
            h += hill.height * std::exp(-d2 / (2 * r2));
    }
    return h;
}

double Scene::lake_shaped(double x, double y, double h) const {
    for (const Lake& lake : lakes_) {
        const double dx = x - lake.centre.x, dy = y - lake.centre.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 3 * lake.radius)
            continue;
        const double r = lake.shore_radius(std::atan2(dy, dx));
        const double s = d / r;
        // Inside the shore the bed is a bowl, 4 m below the level at the centre and 3 m below it
        // halfway out (s = 0.5). Outside, the limit rises 0.6 m per metre from the shore, so 10 m
        // away the ground may stand at most 6 m above the water. Both parts meet at the level
        // where s = 1.
        const double f = s < 1.0 ? lake.level - 4.0 * (1.0 - s * s) : lake.level + (s - 1.0) * r * 0.6;
        // Taking the minimum means a lake can lower the ground but never raise it.
        h = std::min(h, f);
    }
    return h;
}

void Scene::make_roads(Random& r) {
    const double w = width(), d = depth();
    for (int k = 0; k < spec_.roads; ++k) {
        // From one side of the area to another, bending through a few control points.
        const bool east_west = (k % 2) == 0;
        const double along0 = r.between(0.1, 0.9), along1 = r.between(0.1, 0.9);
        // The ends lie 5 % outside the area, so the line crosses the outline instead of stopping
        // short of it; the run splitting below trims the rest.
        Point2 a = east_west ? Point2{-0.05 * w, along0 * d} : Point2{along0 * w, -0.05 * d};
        Point2 b = east_west ? Point2{1.05 * w, along1 * d} : Point2{along1 * w, 1.05 * d};
        std::vector<Point2> ctrl{a};
        const int inner = 4;
        for (int c = 1; c <= inner; ++c) {
            const double t = static_cast<double>(c) / (inner + 1);
            Point2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            // Inner points shift across the direction of travel by up to 8 % of the width, which
            // gives the bends.
            const double off = r.between(-0.08, 0.08) * w;
            if (east_west)
                p.y += off;
            else
                p.x += off;
            ctrl.push_back(p);
        }
        ctrl.push_back(b);
        std::vector<Point2> line;
        for (std::size_t s = 0; s + 1 < ctrl.size(); ++s) {
            // The first and last control points stand in for their missing neighbours, so the end
            // segments need no special case.
            const Point2 p0 = ctrl[s == 0 ? 0 : s - 1], p1 = ctrl[s], p2 = ctrl[s + 1];
            const Point2 p3 = ctrl[std::min(s + 2, ctrl.size() - 1)];
            const double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
            // The count is rounded down, so steps are about 4 m or a little longer: a chord of 220
            // m gives 55 steps. At least one step keeps the start of a very short segment.
            const int steps = std::max(1, static_cast<int>(len / 4.0));
            // t stops before 1, because the next segment starts at that same point; the very last
            // point is added after the loop.
            for (int t = 0; t < steps; ++t)
                line.push_back(catmull_rom(p0, p1, p2, p3, static_cast<double>(t) / steps));
        }
        line.push_back(b);
        const double width_m = k == 0 ? 8.0 : 6.0;
        // The names repeat after sixteen roads, so a name does not identify one road.
        const std::string name = road_names[k % 16];
        // Only the runs inside the outline belong to the package.
        Road run{name, width_m, {}};
        for (std::size_t at = 0; at < line.size(); ++at) {
            const Point2 p = line[at];
            // Both edges of the road lie inside the outline.
            const Point2 prev = line[at == 0 ? 0 : at - 1], next = line[std::min(at + 1, line.size() - 1)];
            // The direction comes from both neighbours, and the lower bound prevents a division by
            // zero when they coincide. The normal is half the width plus 1 m long, 5 m for the 8 m
            // road.
            const double len = std::max(1e-9, std::hypot(next.x - prev.x, next.y - prev.y));
            const double nx = -(next.y - prev.y) / len * (width_m / 2 + 1);
            const double ny = (next.x - prev.x) / len * (width_m / 2 + 1);
            if (inside_outline(p) && inside_outline({p.x + nx, p.y + ny}) &&
                inside_outline({p.x - nx, p.y - ny})) {
                run.centre.push_back(p);
                continue;
            }
            // A point outside ends the current run, so one road can yield several entries with the
            // same name and width, for example on both sides of the notch. A run of a single point
            // has no direction and is dropped.
            if (run.centre.size() >= 2)
                roads_.push_back(run);
            run.centre.clear();
        }
        if (run.centre.size() >= 2)
            roads_.push_back(run);
    }
    // Roads are marked after all of them are made and are not tested against each other, so they
    // may cross. The 3 m margin keeps lakes, houses and trees off the roadside, and the discs
    // overlap because the points are about 4 m apart.
    for (const Road& road : roads_)
        for (const Point2& p : road.centre)
            mark_disc(p, road.width / 2 + 3.0);
}

void Scene::make_lakes(Random& r) {
    const double w = width();
    // k counts accepted lakes and attempts counts tries, so a crowded area ends with fewer lakes
    // than asked for instead of looping forever.
    for (int k = 0, attempts = 0; k < spec_.lakes && attempts < 400; ++attempts) {
        Lake lake;
        lake.radius = r.between(30.0, spec_.cells > 200 ? 90.0 : 65.0);
        lake.centre = {r.between(0.1 * w, 0.9 * w), r.between(0.1 * w, 0.9 * w)};
        lake.phase = {r.between(0, 2 * pi), r.between(0, 2 * pi)};
        const int n = 48;
        // The disc covers the widest possible shore, 1.23 radii, plus a margin. This test needs
        // the roads to be marked already.
        bool ok = free_disc(lake.centre, lake.radius * 1.3 + 8.0);
        for (int i = 0; i < n && ok; ++i) {
            const double a = 2 * pi * i / n, rr = lake.shore_radius(a);
            const Point2 p{lake.centre.x + rr * std::cos(a), lake.centre.y + rr * std::sin(a)};
            ok = inside_outline(p);
            lake.shore.push_back(p);
        }
        if (!ok)
            continue;
        double level = 1e9;
        // The height grid is still empty here, so the level has to come from the formula. Half a
        // metre below the lowest shore point, rounded to decimetres, keeps the water from standing
        // above its bank: 112.34 gives 111.8.
        for (const Point2& p : lake.shore)
            level = std::min(level, natural_height(p.x, p.y));
        lake.level = std::round((level - 0.5) * 10.0) / 10.0;
        mark_disc(lake.centre, lake.radius * 1.3 + 4.0);
        lakes_.push_back(std::move(lake));
        ++k;
    }
}

// Needs the finished lakes, and must run before the first call of ground().
void Scene::make_heights() {
    const int n = spec_.cells + 1;
    heights_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = i * spec_.spacing, y = j * spec_.spacing;
            // Heights in centimetres, as survey data stores them.
            heights_[index(i, j)] = std::round(lake_shaped(x, y, natural_height(x, y)) * 100.0) / 100.0;
        }
}

double Scene::ground(double x, double y) const {
    const double s = spec_.spacing;
    // Points outside the terrain take the height of the nearest edge.
    double gx = std::clamp(x / s, 0.0, static_cast<double>(spec_.cells));
    double gy = std::clamp(y / s, 0.0, static_cast<double>(spec_.cells));
    // On the far edge the last cell is used with a fraction of 1: for 100 cells gx = 100 gives i =
    // 99 and fx = 1, so i + 1 stays within the grid.
    int i = std::min(static_cast<int>(gx), spec_.cells - 1);
    int j = std::min(static_cast<int>(gy), spec_.cells - 1);
    const double fx = gx - i, fy = gy - j;
    const double h00 = grid_height(i, j), h10 = grid_height(i + 1, j);
    const double h01 = grid_height(i, j + 1), h11 = grid_height(i + 1, j + 1);
    // South-east of the diagonal the height follows h00, h10 and h11, otherwise h00, h01 and h11.
    // With 100, 102 and 103 at fx = 0.5, fy = 0.25 the result is 100 + 1 + 0.25 = 101.25. Both
    // forms agree on the diagonal, so the surface has no crack; a mesh split the other way would
    // not match it.
    if (fx >= fy)
        return h00 + fx * (h10 - h00) + fy * (h11 - h10);
    return h00 + fy * (h01 - h00) + fx * (h11 - h01);
}

double Scene::shade(double x, double y) const {
    const double e = spec_.spacing;
    // Slopes are taken over two grid spacings, which softens the facets. At the border ground()
    // clamps one of the samples, so slopes there come out flatter.
    const double dzdx = (ground(x + e, y) - ground(x - e, y)) / (2 * e);
    const double dzdy = (ground(x, y + e) - ground(x, y - e)) / (2 * e);
    const double nx = -dzdx, ny = -dzdy, nz = 1.0;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Light from the north-west, 45 degrees above the horizon.
    const double l = (nx * -0.5 + ny * 0.5 + nz * 0.7071) / len;
    return std::clamp(l, 0.0, 1.0);
}

int Scene::lake_at(Point2 p) const {
    for (std::size_t k = 0; k < lakes_.size(); ++k) {
        const Lake& lake = lakes_[k];
        const double dx = p.x - lake.centre.x, dy = p.y - lake.centre.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The cheap distance test comes first and avoids the arctangent for far points. It loses
        // no water, since the shore stays within 1.23 radii.
        if (d < 1.3 * lake.radius && d <= lake.shore_radius(std::atan2(dy, dx)))
            return static_cast<int>(k);
    }
    return -1;
}

// Cells off the grid are not examined and so count as free; callers must test the outline
// themselves.
bool Scene::free_disc(Point2 c, double radius) const {
    const int i0 = std::max(0, static_cast<int>((c.x - radius) / occ_cell));
    const int i1 = std::min(occ_side_ - 1, static_cast<int>((c.x + radius) / occ_cell));
    const int j0 = std::max(0, static_cast<int>((c.y - radius) / occ_cell));
    const int j1 = std::min(occ_side_ - 1, static_cast<int>((c.y + radius) / occ_cell));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double x = (i + 0.5) * occ_cell - c.x, y = (j + 0.5) * occ_cell - c.y;
            // One cell is added to the radius because a cell touched by the disc can have its
            // centre up to 1.41 m beyond it. mark_disc uses the same test, so checking and marking
            // agree.
            if (x * x + y * y <= (radius + occ_cell) * (radius + occ_cell) &&
                occupied_[static_cast<std::size_t>(j) * occ_side_ + i])
                return false;
        }
    return true;
}

void Scene::mark_disc(Point2 c, double radius) {
    const int i0 = std::max(0, static_cast<int>((c.x - radius) / occ_cell));
    const int i1 = std::min(occ_side_ - 1, static_cast<int>((c.x + radius) / occ_cell));
    const int j0 = std::max(0, static_cast<int>((c.y - radius) / occ_cell));
    const int j1 = std::min(occ_side_ - 1, static_cast<int>((c.y + radius) / occ_cell));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double x = (i + 0.5) * occ_cell - c.x, y = (j + 0.5) * occ_cell - c.y;
            if (x * x + y * y <= (radius + occ_cell) * (radius + occ_cell))
                occupied_[static_cast<std::size_t>(j) * occ_side_ + i] = 1;
        }
}

namespace {

// Cells whose centre lies within the convex quad grown by `grow`.
template <class Visit>
bool for_quad_cells(const std::array<Point2, 4>& q, int side, double grow, Visit visit) {
    // The corners must be distinct and counter-clockwise. visit returns false to stop the scan,
    // and that false is passed on to the caller.
    double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (const Point2& p : q) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The box is one cell wider than the quad on each side, to make room for growth by one cell; a
    // larger grow would need a wider box.
    const int i0 = std::max(0, static_cast<int>(x0 / occ_cell) - 1);
    const int i1 = std::min(side - 1, static_cast<int>(x1 / occ_cell) + 1);
    const int j0 = std::max(0, static_cast<int>(y0 / occ_cell) - 1);
    const int j1 = std::min(side - 1, static_cast<int>(y1 / occ_cell) + 1);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const Point2 c{(i + 0.5) * occ_cell, (j + 0.5) * occ_cell};
            bool in = true;
            for (int k = 0; k < 4 && in; ++k) {
                const Point2 a = q[k], b = q[(k + 1) % 4];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // Dividing by the edge length turns the cross product into metres from the edge,
                // positive on the inner side, so it can be compared with grow directly.
                const double cross = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / len;
                in = cross >= -grow;
            }
            if (in && !visit(static_cast<std::size_t>(j) * side + i))
                return false;
        }
    return true;
}

} // namespace

bool Scene::free_polygon(const std::array<Point2, 4>& corners) const {
    // The check reaches one cell further than mark_polygon marks, which leaves a gap between
    // neighbouring yards.
    return for_quad_cells(corners, occ_side_, occ_cell, [&](std::size_t at) { return occupied_[at] == 0; });
}

void Scene::mark_polygon(const std::array<Point2, 4>& corners) {
    for_quad_cells(corners, occ_side_, 0.0, [&](std::size_t at) {
        occupied_[at] = 1;
        return true;
    });
}

void Scene::make_buildings(Random& r) {
    const double w = width();
    // Forty tries per house bound the time; in a crowded area fewer houses than asked for are
    // placed.
    const long limit = 40L * spec_.buildings;
    for (long attempt = 0; attempt < limit && static_cast<int>(buildings_.size()) < spec_.buildings;
         ++attempt) {
        Building b;
        b.centre = {r.between(0.0, w), r.between(0.0, w)};
        b.width = r.between(8.0, 16.0);
        // The depth never exceeds the width, so the ridge runs along the longer side.
        b.depth = r.between(6.0, std::min(11.0, b.width));
        b.angle = r.between(0.0, pi);
        b.fenced = r.unit() < 0.3;
        const double yard = b.fenced ? 3.5 : 2.0;
        // The yard, not just the house, must be free. It is wider for fenced houses, to hold the
        // fence.
        const auto ring = b.corners(yard);
        bool ok = true;
        for (const Point2& p : ring)
            ok = ok && inside_outline(p) && lake_at(p) < 0;
        if (!ok || !free_polygon(ring))
            continue;
        mark_polygon(ring);
        double lo = 1e9, hi = -1e9;
        for (const Point2& p : b.corners()) {
            // Levels come from the bare footprint. The walls start below its lowest corner, so no
            // gap shows on a slope, and the eave is measured from its highest corner, so the
            // uphill side keeps its full wall height.
            const double g = ground(p.x, p.y);
            lo = std::min(lo, g), hi = std::max(hi, g);
        }
        b.base = lo - 0.3;
        b.eave = hi + r.between(5.5, 8.5);
        // The roof rises over half the depth: a depth of 8 m at 30 degrees puts the ridge 4 *
        // 0.577 = 2.3 m above the eave.
        b.ridge = b.eave + b.depth / 2 * std::tan(r.between(22.0, 40.0) * pi / 180.0);
        b.wall_material = r.below(3);
        b.roof_material = r.below(3);
        buildings_.push_back(b);
    }
}

void Scene::make_trees(Random& r) {
    const double w = width();
    const long limit = 20L * spec_.trees;
    for (long attempt = 0; attempt < limit && static_cast<int>(trees_.size()) < spec_.trees; ++attempt) {
        Tree t;
        t.at = {r.between(0.0, w), r.between(0.0, w)};
        t.height = r.between(6.0, 18.0);
        t.crown = r.between(1.8, 4.5);
        // Earlier trees are marked too, so crowns stay apart as well as clear of roads and houses.
        bool ok = lake_at(t.at) < 0 && free_disc(t.at, t.crown);
        // The centre and four points on the crown's rim stand for the whole crown.
        for (const Point2 d : {Point2{0, 0}, Point2{1, 0}, Point2{-1, 0}, Point2{0, 1}, Point2{0, -1}})
            ok = ok && inside_outline({t.at.x + d.x * t.crown, t.at.y + d.y * t.crown});
        if (!ok)
            continue;
        mark_disc(t.at, t.crown);
        t.base = ground(t.at.x, t.at.y) - 0.2;
        trees_.push_back(t);
    }
}

void Scene::make_lamps() {
    for (const Road& road : roads_) {
        // Lamps stand at every tenth point, about 40 m apart, starting at the sixth. Runs of fewer
        // than seven points get none, since the next point is needed for the direction.
        for (std::size_t k = 5; k + 1 < road.centre.size(); k += 10) {
            const Point2 a = road.centre[k], b = road.centre[k + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0)
                continue;
            // The lamp stands 1.5 m off the left edge, seen along the run. That is inside the 3 m
            // margin marked by make_roads, so houses and trees already keep clear and lamps need
            // no marks of their own.
            const double off = road.width / 2 + 1.5;
            const Point2 p{a.x - (b.y - a.y) / len * off, a.y + (b.x - a.x) / len * off};
            if (inside_outline(p) && lake_at(p) < 0)
                lamps_.push_back({p, ground(p.x, p.y) - 0.2});
        }
    }
}

} // namespace package
