/*
 * Computes unit normals of triangles from two edge vectors and their cross product, and measures
 * the angle between two such normals.
 */
#include "gdl/FaceNormals.hpp"

#include <algorithm>
#include <cmath>

Vec3d subtract_points(const Vec3d& p, const Vec3d& q) {
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}

Vec3d cross_product(const Vec3d& u, const Vec3d& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

void normalize_vector(Vec3d& v) {
    const auto length = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

void face_normal(Vec3d& normal, const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    normal = cross_product(subtract_points(c, b), subtract_points(a, b));
    normalize_vector(normal);
}

double normals_angle(const Vec3d& n, const Vec3d& m) {
    double dot = n.x * m.x + n.y * m.y + n.z * m.z;
    // Rounding can push the product just past 1, where acos gives NaN. A NaN normal, as from a
    // zero-area triangle, yields 180 degrees.
    dot = std::isnan(dot) ? -1.0 : std::clamp(dot, -1.0, 1.0);
    return std::acos(dot) * 180.0 / 3.141592653589793;
}
