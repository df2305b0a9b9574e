// The generated map area of one package: a hilly terrain on a regular grid, lakes, roads, houses,
// fences, street lamps and trees, all in the local plane coordinates of the area's outline
// (x east, y north, metres; the south-west corner of the terrain at the origin). Everything is drawn
// from one seed, so the same seed and size always give the same area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace package {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// splitmix64: small, fast and the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t bits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(bits() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::uint64_t state_;
};

// What a package size holds.
struct SizeSpec {
    std::string name;
    int cells = 0;        // terrain grid cells per side; vertices per side are cells + 1
    double spacing = 0.0; // metres between neighbouring terrain vertices
    int tile_cells = 0;   // cells per side of one terrain mesh object
    int hills = 0;
    int lakes = 0;
    int roads = 0;
    int buildings = 0;
    int trees = 0;
    double contour_step = 0.0;     // metres between contour lines of the base map
    double metres_per_pixel = 0.0; // ground resolution of the orthophoto
};

// "sample" (about 1 km²) and "large" (790 × 790 terrain vertices, 20 000 houses).
bool size_by_name(const std::string& name, SizeSpec& spec);

struct Lake {
    Point2 centre;
    double radius = 0.0;
    double level = 0.0;
    std::vector<Point2> shore; // counter-clockwise, not closed
    double shore_radius(double angle) const;
    std::array<double, 2> phase{};
};

struct Road {
    std::string name;
    double width = 0.0;
    std::vector<Point2> centre; // points about 4 m apart
};

struct Building {
    Point2 centre;
    double width = 0.0; // along the ridge
    double depth = 0.0;
    double angle = 0.0; // of the ridge, radians from the x axis
    double base = 0.0;  // bottom of the walls, a little below the lowest ground
    double eave = 0.0;
    double ridge = 0.0;
    int wall_material = 0;
    int roof_material = 0;
    bool fenced = false;
    // Footprint corners, counter-clockwise.
    std::array<Point2, 4> corners(double grow = 0.0) const;
};

struct Tree {
    Point2 at;
    double base = 0.0;
    double height = 0.0;
    double crown = 0.0; // crown radius
};

struct Lamp {
    Point2 at;
    double base = 0.0;
};

class Scene {
public:
    Scene(const SizeSpec& spec, std::uint64_t seed);

    const SizeSpec& spec() const { return spec_; }
    std::uint64_t seed() const { return seed_; }
    double width() const { return spec_.cells * spec_.spacing; }
    double depth() const { return spec_.cells * spec_.spacing; }
    int vertices_per_side() const { return spec_.cells + 1; }

    // Height of grid vertex (i, j) at (i·spacing, j·spacing).
    double grid_height(int i, int j) const { return heights_[index(i, j)]; }
    // Height of the terrain surface as its triangles give it (each cell split from its south-west to
    // its north-east corner).
    double ground(double x, double y) const;
    // The slope's light for the orthophoto's shading, 0 to 1.
    double shade(double x, double y) const;

    // The area outline: a closed ring (its last point repeats the first), not a rectangle.
    const std::vector<Point2>& outline() const { return outline_; }
    bool inside_outline(Point2 p) const;
    // The lake whose water covers p, or -1.
    int lake_at(Point2 p) const;

    const std::vector<Lake>& lakes() const { return lakes_; }
    const std::vector<Road>& roads() const { return roads_; }
    const std::vector<Building>& buildings() const { return buildings_; }
    const std::vector<Tree>& trees() const { return trees_; }
    const std::vector<Lamp>& lamps() const { return lamps_; }

private:
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(spec_.cells + 1) +
               static_cast<std::size_t>(i);
    }
    double natural_height(double x, double y) const;
    double lake_shaped(double x, double y, double h) const;
    void make_hills(Random& r);
    void make_outline();
    void make_roads(Random& r);
    void make_lakes(Random& r);
    void make_heights();
    void make_buildings(Random& r);
    void make_trees(Random& r);
    void make_lamps();

    // Occupancy of 2 m cells: roads, lakes, houses and their yards are kept apart.
    bool free_disc(Point2 c, double radius) const;
    void mark_disc(Point2 c, double radius);
    bool free_polygon(const std::array<Point2, 4>& corners) const;
    void mark_polygon(const std::array<Point2, 4>& corners);

    struct Hill {
        Point2 at;
        double radius = 0.0;
        double height = 0.0;
    };

    SizeSpec spec_;
    std::uint64_t seed_;
    std::vector<Hill> hills_;
    std::array<double, 4> waves_{};
    std::vector<double> heights_;
    std::vector<Point2> outline_;
    std::vector<Lake> lakes_;
    std::vector<Road> roads_;
    std::vector<Building> buildings_;
    std::vector<Tree> trees_;
    std::vector<Lamp> lamps_;
    int occ_side_ = 0;
    std::vector<std::uint8_t> occupied_;
};

} // namespace package
