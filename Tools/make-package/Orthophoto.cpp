/*
 * Paints an aerial picture of the scene into an RGB buffer and compresses it to JPEG. The layers
 * go on in the order ground, roads, roofs, tree crowns, and later ones overwrite earlier ones, so
 * a crown hides the roof below it. For each shape, Canvas::box() walks the pixels around its
 * bounding box and the callback makes the exact test before it sets a colour.
 */
#include "Orthophoto.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace package {
namespace {

struct Rgb {
    double r, g, b;
};

class Canvas {
public:
    // Three bytes per pixel with no row padding, the layout the compressor call expects. The
    // size_t cast keeps the product out of int.
    Canvas(int w, int h, double mpp) : w_(w), h_(h), mpp_(mpp), px_(static_cast<std::size_t>(w) * h * 3) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // The ground point at the centre of pixel (col, row); row 0 is the north edge.
    Point2 ground(int col, int row) const { return {(col + 0.5) * mpp_, (h_ - row - 0.5) * mpp_}; }
    // No bounds are checked, so col and row must lie inside the picture. Clamping precedes the
    // cast because converting an out-of-range double to a byte is undefined.
    void set(int col, int row, Rgb c) {
        std::uint8_t* p = &px_[(static_cast<std::size_t>(row) * w_ + col) * 3];
        p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
    }
    // Visits the pixels whose centres lie in the ground box [x0, x1] × [y0, y1].
    template <class F> void box(double x0, double y0, double x1, double y1, F f) {
        const int c0 = std::max(0, static_cast<int>(x0 / mpp_)),
                  c1 = std::min(w_ - 1, static_cast<int>(x1 / mpp_));
        // Rows count down from the north, so the larger y gives the first row: with 100 rows of
        // 0.5 m, y1 = 10 gives row 80.
        const int r0 = std::max(0, static_cast<int>(h_ - y1 / mpp_)),
                  r1 = std::min(h_ - 1, static_cast<int>(h_ - y0 / mpp_));
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                f(col, row, ground(col, row));
    }
    const std::vector<std::uint8_t>& pixels() const { return px_; }

private:
    int w_, h_;
    double mpp_;
    std::vector<std::uint8_t> px_;
};

// A little deterministic speckle, so the picture does not look flat.
double speckle(int col, int row) {
    std::uint32_t v =
        static_cast<std::uint32_t>(col) * 73856093u ^ static_cast<std::uint32_t>(row) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<double>(v & 0xFF) / 255.0 - 0.5;
}

// A negative cross product puts p to the right of an edge, so the corners must run
// counter-clockwise around a convex shape; a point on an edge counts as inside.
bool in_quad(const std::array<Point2, 4>& q, Point2 p) {
    for (int k = 0; k < 4; ++k) {
        const Point2 a = q[k], b = q[(k + 1) % 4];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0)
            return false;
    }
    return true;
}

// Indexed by Building::roof_material, which must therefore be 0, 1 or 2.
const Rgb roof_colours[] = {{52, 52, 56}, {168, 78, 54}, {118, 120, 122}};

} // namespace

std::string orthophoto_name(const Scene& s) {
    // The same rounding as in orthophoto(), so name and picture agree: 1000 m at 0.25 m per pixel
    // gives 4000 pixels times 250 mm, or x1000000mm.
    const long px_w = std::lround(s.width() / s.spec().metres_per_pixel);
    const long px_h = std::lround(s.depth() / s.spec().metres_per_pixel);
    const long mm = std::lround(s.spec().metres_per_pixel * 1000.0);
    return "Ortofoto_scale_x" + std::to_string(px_w * mm) + "mm_y" + std::to_string(px_h * mm) + "mm.jpg";
}

Orthophoto orthophoto(const Scene& s) {
    const double mpp = s.spec().metres_per_pixel;
    Canvas c(static_cast<int>(std::lround(s.width() / mpp)), static_cast<int>(std::lround(s.depth() / mpp)),
             mpp);
    // Ground: grass and fields shaded by the slope, water where a lake covers it.
    for (int row = 0; row < c.height(); ++row)
        for (int col = 0; col < c.width(); ++col) {
            const Point2 g = c.ground(col, row);
            const double light = 0.55 + 0.6 * s.shade(g.x, g.y);
            const double n = speckle(col, row);
            if (s.lake_at(g) >= 0) {
                c.set(col, row, {38 + 6 * n, 70 + 8 * n, 112 + 10 * n});
                continue;
            }
            // A slow wave between 0 and 1 that repeats about every 565 m eastwards and 440 m
            // northwards.
            const double field = 0.5 + 0.5 * std::sin(g.x / 90.0) * std::cos(g.y / 70.0);
            c.set(col, row,
                  {(92 + 40 * field + 14 * n) * light, (118 + 22 * field + 14 * n) * light,
                   (60 + 10 * n) * light});
        }
    for (const Road& road : s.roads()) {
        const double half = road.width / 2;
        for (std::size_t k = 0; k + 1 < road.centre.size(); ++k) {
            const Point2 a = road.centre[k], b = road.centre[k + 1];
            const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            c.box(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half,
                  std::max(a.y, b.y) + half, [&](int col, int row, Point2 p) {
                      // t is the nearest place on the segment, 0 at a and 1 at b. Clamping it
                      // rounds the ends, which fills the outer side of bends; a zero-length
                      // segment takes t = 0 to avoid dividing by zero.
                      const double t =
                          len2 > 0
                              ? std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len2,
                                           0.0, 1.0)
                              : 0.0;
                      const double dx = p.x - (a.x + t * (b.x - a.x)), dy = p.y - (a.y + t * (b.y - a.y));
                      const double d = std::sqrt(dx * dx + dy * dy);
                      if (d > half)
                          return;
                      const double n = speckle(col, row) * 8;
                      if (d < 0.15 * mpp + 0.1)
                          c.set(col, row, {220 + n, 220 + n, 210 + n}); // centre line
                      else
                          c.set(col, row, {86 + n, 86 + n, 90 + n});
                  });
        }
    }
    for (const Building& b : s.buildings()) {
        const auto q = b.corners();
        const Rgb roof = roof_colours[b.roof_material];
        double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
        for (const Point2& p : q)
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const double ux = std::cos(b.angle), uy = std::sin(b.angle);
        c.box(x0, y0, x1, y1, [&](int col, int row, Point2 p) {
            if (!in_quad(q, p))
                return;
            // The two slopes of the roof: the one facing the light is brighter.
            const double side = -(p.x - b.centre.x) * uy + (p.y - b.centre.y) * ux;
            // side is the signed distance from the ridge through the centre, positive to the left
            // of the building's direction. At angle 0 that is the north half, where a red of 168
            // becomes 193 instead of 134.
            const double k = side > 0 ? 1.15 : 0.8;
            c.set(col, row, {roof.r * k, roof.g * k, roof.b * k});
        });
    }
    for (const Tree& t : s.trees()) {
        c.box(t.at.x - t.crown, t.at.y - t.crown, t.at.x + t.crown, t.at.y + t.crown,
              [&](int col, int row, Point2 p) {
                  const double dx = p.x - t.at.x, dy = p.y - t.at.y;
                  if (dx * dx + dy * dy > t.crown * t.crown)
                      return;
                  // Brightest to the north-west: k is 0.925 at the centre and runs from about 0.68
                  // at the south-east rim to 1.17 at the north-west rim.
                  const double k = 0.75 + 0.35 * ((-dx + dy) / t.crown * 0.5 + 0.5);
                  c.set(col, row, {34 * k, 78 * k, 36 * k});
              });
    }
    Orthophoto out;
    out.width = c.width();
    out.height = c.height();
    tjhandle tj = tjInitCompress();
    if (!tj)
        throw std::runtime_error("turbojpeg: no compressor");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 means tightly packed rows, and the null buffer makes the library allocate one.
    const int rc = tjCompress2(tj, c.pixels().data(), out.width, 0, out.height, TJPF_RGB, &jpeg, &size,
                               TJSAMP_420, 88, TJFLAG_ACCURATEDCT);
    if (rc == 0)
        out.jpeg.assign(jpeg, jpeg + size);
    // Released before rc is tested, so a failed compression frees them too; the bytes were copied
    // above.
    tjFree(jpeg);
    tjDestroy(tj);
    if (rc != 0)
        throw std::runtime_error("turbojpeg: compression failed");
    return out;
}

} // namespace package
