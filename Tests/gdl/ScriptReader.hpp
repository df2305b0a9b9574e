// A small reader of a generated 3D script: it rebuilds the triangles of every body from the
// VERT / TEVE, EDGE, VECT and PGON lines, the way GDL itself numbers them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace gdltest {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

struct ReadTriangle {
    std::array<Point3, 3> corners; // in the order the polygon's edges run
    std::array<std::array<double, 2>, 3> uv{};
    Point3 normal;
};

struct ReadBody {
    std::string material; // the argument of the "material" line
    std::vector<ReadTriangle> triangles;
};

struct ReadScript {
    std::vector<ReadBody> bodies;
    int invalid_faces = -1;            // from the last line
    std::vector<std::string> problems; // edges that do not chain, unknown numbers, bad lines
};

ReadScript read_3d_script(const std::string& text);

} // namespace gdltest
