// The host's decoder of the 3D script subset that generated library parts use: it rebuilds the
// triangles of every body from the VERT / TEVE, EDGE, VECT and PGON lines, the way GDL itself
// numbers them. The host draws library parts with it (the 3D scene of the project), and the tests
// of the library part builder read their scripts back with it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace HostSim {

struct ScriptPoint {
    double x = 0, y = 0, z = 0;
};

struct ScriptTriangle {
    std::array<ScriptPoint, 3> corners; // in the order the polygon's edges run
    std::array<std::array<double, 2>, 3> uv{};
    ScriptPoint normal;
};

struct ScriptBody {
    std::string material; // the argument of the "material" line
    std::vector<ScriptTriangle> triangles;
};

// One "DEFINE MATERIAL" of the material manager: its name and the first colour it lists (the
// ambient colour, red, green, blue from 0 to 1). "uMat[k]" of a body is the k-th of them.
struct ScriptMaterial {
    std::string name;
    std::array<double, 3> colour{};
};

struct Script3dContent {
    std::vector<ScriptMaterial> materials;
    std::vector<ScriptBody> bodies;
    int invalid_faces = -1;            // from the last line
    std::vector<std::string> problems; // edges that do not chain, unknown numbers, bad lines
};

Script3dContent Read3dScript(const std::string& text);

} // namespace HostSim
