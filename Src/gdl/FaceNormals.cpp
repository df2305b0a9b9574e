/*
 * Measures the angle between two normals by arc cosine; a NaN dot product yields 180 degrees.
 */
#include "gdl/FaceNormals.hpp"

#include <algorithm>

double normals_angle(const Vec3d& n, const Vec3d& m) {
    double dot = n.x * m.x + n.y * m.y + n.z * m.z;
    dot = std::isnan(dot) ? -1.0 : std::clamp(dot, -1.0, 1.0);
    return std::acos(dot) * 180.0 / 3.141592653589793;
}
