// Vector helpers of the 3D script: face normals and the angle between two of them.
#pragma once

struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec3d subtract_points(const Vec3d& p, const Vec3d& q);
Vec3d cross_product(const Vec3d& u, const Vec3d& v);
// Divides by the length rounded to single precision; a zero length is not tested.
void normalize_vector(Vec3d& v);
// The unit normal of the triangle a, b, c: the normalised (c - b) x (a - b).
void face_normal(Vec3d& normal, const Vec3d& a, const Vec3d& b, const Vec3d& c);
// Degrees between two unit normals; the dot product limited to -1 ... 1, NaN taken as -1.
double normals_angle(const Vec3d& n, const Vec3d& m);
