/*
 * Builds the 3DS model of one category of a Scene. model_file picks the builder; each builder
 * fills a material list and meshes whose faces refer to that list by position, then hands both to
 * finish, which fills the optional statistics and serialises. Buildings, fences, lamps, lakes and
 * trees go through grouped, which spreads items over numbered meshes, while terrain is split into
 * tiles and roads into strips. Mesh indices are 16 bits wide, so the group and tile sizes have to
 * keep each mesh within that range.
 */
#include "Models.hpp"

#include "ModelWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace package {
namespace {

constexpr double pi = std::numbers::pi;

// stats may be null. When given, its fields are overwritten rather than added to, so one object
// can be used again for another model.
std::vector<std::uint8_t> finish(const std::vector<Material>& materials, const std::vector<Mesh>& meshes,
                                 ModelStats* stats) {
    if (stats) {
        stats->meshes = meshes.size();
        ModelWriter::measure(meshes, stats->vertices, stats->faces, stats->box);
        stats->materials.clear();
        for (const Material& m : materials)
            stats->materials.push_back(m.name);
    }
    return ModelWriter::write(materials, meshes);
}

// Pads to at least four digits: "Veg" and 7 give Veg_0007. snprintf cuts a name that would not fit
// the buffer.
std::string numbered(const char* stem, std::size_t n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s_%04zu", stem, n);
    return buf;
}

// Appends meshes of at most `per_mesh` items each, named stem_0001, stem_0002, ...
template <class Item, class Add>
void grouped(std::vector<Mesh>& meshes, const char* stem, const std::vector<Item>& items,
             std::size_t per_mesh, Add add) {
    // The first item always opens a mesh, so back() is valid. 60 buildings at 25 per mesh give
    // meshes of 25, 25 and 10. per_mesh must not be zero, and add does not check has_room, so
    // per_mesh times the vertices of an item must stay within a mesh's limit.
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k % per_mesh == 0)
            meshes.emplace_back(numbered(stem, meshes.size() + 1));
        add(meshes.back(), items[k]);
    }
}

// An upright box (a post, a pole, a trunk) standing at (x, y) from z0 to z1.
void box(Mesh& m, double x, double y, double half_x, double half_y, double z0, double z1, int material) {
    std::uint16_t v[8];
    const double dx[4] = {-half_x, half_x, half_x, -half_x}, dy[4] = {-half_y, -half_y, half_y, half_y};
    for (int k = 0; k < 4; ++k) {
        // 0 to 3 are the bottom corners, counter-clockwise seen from above, and 4 to 7 the top
        // corners over them. The side, top and bottom quads below depend on this numbering to face
        // outwards.
        v[k] = m.vertex(x + dx[k], y + dy[k], z0);
        v[k + 4] = m.vertex(x + dx[k], y + dy[k], z1);
    }
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        m.quad(v[k], v[n], v[n + 4], v[k + 4], material);
    }
    m.quad(v[4], v[5], v[6], v[7], material);
    // The bottom is listed in reverse so that it faces down.
    m.quad(v[3], v[2], v[1], v[0], material);
}

std::vector<std::uint8_t> terrain(const Scene& s, const std::string& texture, ModelStats* stats) {
    const std::vector<Material> materials{{"Terreng", {118, 140, 84}, 0, texture}};
    std::vector<Mesh> meshes;
    const int cells = s.spec().cells, tile = s.spec().tile_cells;
    const double w = s.width(), d = s.depth(), step = s.spec().spacing;
    for (int tj = 0; tj < cells; tj += tile) {
        for (int ti = 0; ti < cells; ti += tile) {
            char name[32];
            std::snprintf(name, sizeof name, "Terreng_%02d_%02d", tj / tile + 1, ti / tile + 1);
            Mesh& m = meshes.emplace_back(name);
            // Tiles at the far edges may be smaller: 100 cells in tiles of 32 give 32, 32, 32 and
            // 4. Points on a border are stored in both tiles, so the surfaces meet. A full tile
            // has 2 · tile² faces, so 181 cells a side is the most that fits: 182 would give
            // 66248.
            const int ni = std::min(tile, cells - ti), nj = std::min(tile, cells - tj);
            for (int j = 0; j <= nj; ++j)
                for (int i = 0; i <= ni; ++i) {
                    const double x = (ti + i) * step, y = (tj + j) * step;
                    m.vertex(x, y, s.grid_height(ti + i, tj + j));
                    // Texture coordinates run over the whole scene and not over the tile, so one
                    // image spans all the tiles.
                    m.tex(x / w, y / d);
                }
            // Turns a grid position into the index given by the loop above, row by row with ni + 1
            // points each: with ni = 32, at(1, 2) is 2 · 33 + 1 = 67. Changing the order of that
            // loop breaks it.
            auto at = [&](int i, int j) { return static_cast<std::uint16_t>(j * (ni + 1) + i); };
            for (int j = 0; j < nj; ++j)
                for (int i = 0; i < ni; ++i) {
                    // Split from the south-west to the north-east corner, as Scene::ground does.
                    m.face(at(i, j), at(i + 1, j), at(i + 1, j + 1), 0);
                    m.face(at(i, j), at(i + 1, j + 1), at(i, j + 1), 0);
                }
        }
    }
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> houses(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{
        {"Vegg_hvit", {226, 222, 210}, 0, {}}, {"Vegg_rod", {150, 46, 36}, 0, {}},
        {"Vegg_gul", {214, 180, 96}, 0, {}},   {"Tak_svart", {44, 44, 48}, 0, {}},
        {"Tak_tegl", {170, 74, 48}, 0, {}},    {"Tak_gra", {108, 110, 112}, 0, {}}};
    std::vector<Mesh> meshes;
    grouped(meshes, "Bygning", s.buildings(), 25, [](Mesh& m, const Building& b) {
        const auto c = b.corners();
        // The three roof materials follow the three wall materials in the list, so roof_material 1
        // becomes index 4. Both numbers must lie within 0 to 2; adding a wall material means
        // changing the 3.
        const int wall = b.wall_material, roof = 3 + b.roof_material;
        std::uint16_t lo[4], hi[4];
        for (int k = 0; k < 4; ++k) {
            lo[k] = m.vertex(c[k].x, c[k].y, b.base);
            hi[k] = m.vertex(c[k].x, c[k].y, b.eave);
        }
        // The ridge runs along the width, over the middle of the two short walls.
        const std::uint16_t r0 = m.vertex((c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2, b.ridge);
        const std::uint16_t r1 = m.vertex((c[1].x + c[2].x) / 2, (c[1].y + c[2].y) / 2, b.ridge);
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            m.quad(lo[k], lo[n], hi[n], hi[k], wall);
        }
        m.face(hi[1], hi[2], r1, wall); // gables
        m.face(hi[3], hi[0], r0, wall);
        // Each slope runs from one long eave up to the ridge. The second lists the ridge ends the
        // other way round so that it too faces outwards.
        m.quad(hi[0], hi[1], r1, r0, roof);
        m.quad(hi[2], hi[3], r0, r1, roof);
        m.quad(lo[3], lo[2], lo[1], lo[0], wall); // floor
    });
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> roads(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{{"Asfalt", {72, 72, 76}, 0, {}},
                                          {"Vegmerking", {236, 236, 230}, 0, {}}};
    std::vector<Mesh> meshes;
    for (const Road& road : s.roads()) {
        const auto& c = road.centre;
        // A road gets at least one mesh of its own, and one with fewer than two centre points gets
        // none.
        for (std::size_t k = 0; k + 1 < c.size();) {
            Mesh& m = meshes.emplace_back(numbered("Veg", meshes.size() + 1));
            std::uint16_t prev_l = 0, prev_r = 0;
            const std::size_t first = k;
            // Each cross-section adds two vertices and, after the first, two faces. A mesh is full
            // after 32767 cross-sections, and the outer loop then opens another.
            for (; k < c.size() && m.has_room(2, 2); ++k) {
                const Point2 a = c[k == 0 ? 0 : k - 1], b = c[std::min(k + 1, c.size() - 1)];
                const double len = std::max(1e-9, std::hypot(b.x - a.x, b.y - a.y));
                const double nx = -(b.y - a.y) / len * road.width / 2,
                             ny = (b.x - a.x) / len * road.width / 2;
                const Point2 l{c[k].x + nx, c[k].y + ny}, r{c[k].x - nx, c[k].y - ny};
                // Draped: each edge point 5 cm above the ground under it.
                const std::uint16_t vl = m.vertex(l.x, l.y, s.ground(l.x, l.y) + 0.05);
                const std::uint16_t vr = m.vertex(r.x, r.y, s.ground(r.x, r.y) + 0.05);
                // The first cross-section of a mesh has nothing before it to join, and prev_l and
                // prev_r hold no index of this mesh yet.
                if (k > first)
                    m.quad(prev_r, vr, vl, prev_l, 0);
                prev_l = vl, prev_r = vr;
            }
            // Without the step back, the strip between the two meshes would be missing.
            if (k < c.size())
                --k; // the next mesh starts at the last cross-section of this one
        }
    }
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> fences(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{{"Gjerde_tre", {128, 96, 60}, 0, {}}};
    std::vector<Building> fenced;
    for (const Building& b : s.buildings())
        if (b.fenced)
            fenced.push_back(b);
    std::vector<Mesh> meshes;
    grouped(meshes, "Gjerde", fenced, 20, [&](Mesh& m, const Building& b) {
        const auto ring = b.corners(3.0);
        for (int k = 0; k < 4; ++k) {
            const Point2 a = ring[k], e = ring[(k + 1) % 4];
            const double len = std::hypot(e.x - a.x, e.y - a.y);
            // Pieces are at least 2 long unless the side itself is shorter: 7.5 gives three pieces
            // of 2.5. The minimum of one avoids dividing by zero below.
            const int pieces = std::max(1, static_cast<int>(len / 2.0));
            for (int p = 0; p < pieces; ++p) {
                // On the first side the middle piece is left out: piece 4 of 9. A first side of a
                // single piece is left open altogether.
                if (k == 0 && p == pieces / 2)
                    continue; // the gate
                const double t0 = static_cast<double>(p) / pieces, t1 = static_cast<double>(p + 1) / pieces;
                const Point2 p0{a.x + (e.x - a.x) * t0, a.y + (e.y - a.y) * t0};
                const Point2 p1{a.x + (e.x - a.x) * t1, a.y + (e.y - a.y) * t1};
                // The ground is taken at both ends of the piece, so the fence follows the slope
                // piece by piece.
                const double g0 = s.ground(p0.x, p0.y), g1 = s.ground(p1.x, p1.y);
                const std::uint16_t v0 = m.vertex(p0.x, p0.y, g0), v1 = m.vertex(p1.x, p1.y, g1);
                const std::uint16_t v2 = m.vertex(p1.x, p1.y, g1 + 1.2), v3 = m.vertex(p0.x, p0.y, g0 + 1.2);
                m.quad(v0, v1, v2, v3, 0);
                // The same four vertices in the opposite turn, which makes the panel visible from
                // behind when back faces are culled.
                m.quad(v1, v0, v3, v2, 0); // both faces
            }
        }
    });
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> objects(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{{"Metall", {96, 100, 104}, 0, {}},
                                          {"Lampe", {250, 240, 200}, 0, {}}};
    std::vector<Mesh> meshes;
    grouped(meshes, "Lyktestolpe", s.lamps(), 50, [](Mesh& m, const Lamp& l) {
        box(m, l.at.x, l.at.y, 0.08, 0.08, l.base, l.base + 6.2, 0);
        // The lamp head starts at 6.0 and the pole ends at 6.2, so the pole's top is hidden inside
        // the head.
        box(m, l.at.x, l.at.y, 0.35, 0.18, l.base + 6.0, l.base + 6.25, 1);
    });
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> water(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{{"Vann", {52, 96, 150}, 20, {}}};
    std::vector<Mesh> meshes;
    grouped(meshes, "Vann", s.lakes(), 1, [](Mesh& m, const Lake& lake) {
        // A fan of triangles around the centre. It covers the lake only if each shore point can be
        // seen from the centre, and the shore's points must be consecutive vertices right after
        // it, since the faces compute their indices from first.
        const std::uint16_t c = m.vertex(lake.centre.x, lake.centre.y, lake.level);
        const std::uint16_t first = static_cast<std::uint16_t>(c + 1);
        for (const Point2& p : lake.shore)
            m.vertex(p.x, p.y, lake.level);
        const auto n = static_cast<std::uint16_t>(lake.shore.size());
        // The remainder closes the fan: with 12 shore points the last triangle joins point 11 to
        // point 0.
        for (std::uint16_t k = 0; k < n; ++k)
            m.face(c, static_cast<std::uint16_t>(first + k), static_cast<std::uint16_t>(first + (k + 1) % n),
                   0);
    });
    return finish(materials, meshes, stats);
}

std::vector<std::uint8_t> vegetation(const Scene& s, ModelStats* stats) {
    const std::vector<Material> materials{{"Stamme", {92, 64, 40}, 0, {}}, {"Lauv", {46, 104, 44}, 0, {}}};
    std::vector<Mesh> meshes;
    grouped(meshes, "Tre", s.trees(), 100, [](Mesh& m, const Tree& t) {
        // For a tree of height 10 standing at 0, the crown begins at 3.0, the trunk ends at 3.5
        // and the ring lies at 3.6. The trunk thus runs into the crown and leaves no gap.
        const double crown_base = t.base + t.height * 0.3;
        box(m, t.at.x, t.at.y, 0.15, 0.15, t.base, crown_base + 0.5, 0);
        // The crown: a cone over an eight-sided ring.
        const std::uint16_t top = m.vertex(t.at.x, t.at.y, t.base + t.height);
        const std::uint16_t bottom = m.vertex(t.at.x, t.at.y, crown_base);
        std::uint16_t ring[8];
        for (int k = 0; k < 8; ++k) {
            const double a = 2 * pi * k / 8;
            ring[k] =
                m.vertex(t.at.x + t.crown * std::cos(a), t.at.y + t.crown * std::sin(a), crown_base + 0.6);
        }
        for (int k = 0; k < 8; ++k) {
            // Two cones share the ring, one up to the top and one down to the bottom point. The
            // lower one takes the ring in the opposite order so that both face outwards.
            m.face(ring[k], ring[(k + 1) % 8], top, 1);
            m.face(ring[(k + 1) % 8], ring[k], bottom, 1);
        }
    });
    return finish(materials, meshes, stats);
}

} // namespace

std::vector<std::uint8_t> model_file(const Scene& scene, Category category, const std::string& orthophoto,
                                     ModelStats* stats) {
    // Only the terrain uses orthophoto. A value outside the cases falls through to the empty
    // result and leaves stats untouched.
    switch (category) {
    case Category::terrain:
        return terrain(scene, orthophoto, stats);
    case Category::houses:
        return houses(scene, stats);
    case Category::roads:
        return roads(scene, stats);
    case Category::fences:
        return fences(scene, stats);
    case Category::objects:
        return objects(scene, stats);
    case Category::water:
        return water(scene, stats);
    case Category::vegetation:
        return vegetation(scene, stats);
    }
    return {};
}

const char* model_file_name(Category category) {
    static const char* const names[] = {"Terreng.3ds",  "Bygning.3ds", "Veg.3ds",       "Gjerder.3ds",
                                        "Objekter.3ds", "Vann.3ds",    "Vegetasjon.3ds"};
    // The enum value is the index, so the names must stay in the order of the Category
    // enumerators, counted from zero. A new category needs both a name here and a case in
    // model_file.
    return names[static_cast<int>(category)];
}

} // namespace package
