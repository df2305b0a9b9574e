// Vector helpers of the 3D script: face normals and the angle between two of them. The small ones
// are inline: every face of every mesh goes through them.
#pragma once

#include <cmath>

struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3d subtract_points(const Vec3d& p, const Vec3d& q) {
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}

inline Vec3d cross_product(const Vec3d& u, const Vec3d& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// Divides by the length rounded to single precision; a zero length is not tested.
inline void normalize_vector(Vec3d& v) {
    const auto length = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

// The unit normal of the triangle a, b, c: the normalised (c - b) x (a - b).
inline void face_normal(Vec3d& normal, const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    normal = cross_product(subtract_points(c, b), subtract_points(a, b));
    normalize_vector(normal);
}

// Degrees between two unit normals; the dot product limited to -1 ... 1, NaN taken as -1.
double normals_angle(const Vec3d& n, const Vec3d& m);
