// Preparing a mesh for its bodies: scaled vertices, face normals and the invalid faces.
#include "gdl/Script3dParts.hpp"

#include <cmath>

namespace gdl3d {

namespace {

Vec3d to_vec(const Vertex3ds& v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

// Whether two points differ by less than 1e-6 in each coordinate.
bool nearly_equal(const Vec3d& p, const Vec3d& q) {
    return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6 && std::fabs(p.z - q.z) < 1e-6;
}

bool finite(const Vertex3ds& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool degenerate(const Vertex3ds& a, const Vertex3ds& b, const Vertex3ds& c) {
    // A corner that is not a number (or overflowed in the scaling) cannot be drawn either.
    if (!finite(a) || !finite(b) || !finite(c))
        return true;
    if (equal_point3f(a, b) || equal_point3f(b, c) || equal_point3f(a, c))
        return true;
    const Vec3d pa = to_vec(a), pb = to_vec(b), pc = to_vec(c);
    if (nearly_equal(pa, pb) || nearly_equal(pa, pc) || nearly_equal(pb, pc))
        return true;
    const Vec3d n = cross_product(subtract_points(pa, pc), subtract_points(pb, pc));
    return std::fabs(n.x) < 1e-6 && std::fabs(n.y) < 1e-6 && std::fabs(n.z) < 1e-6;
}

} // namespace

PreparedMesh prepare_mesh(const Mesh3ds& mesh, Int32* invalid_count) {
    PreparedMesh pm;
    // One pass each: the vertices scaled as they are copied, each face's normal and flag as it
    // is looked at.
    pm.scaled.reserve(mesh.vertices.size());
    for (const Vertex3ds& v : mesh.vertices)
        pm.scaled.push_back({v.x * 1000.0f, v.y * 1000.0f, v.z * 1000.0f});
    const std::size_t count = pm.scaled.size();
    pm.normals.reserve(mesh.faces.size());
    pm.invalid.reserve(mesh.faces.size());
    for (const Face3ds& face : mesh.faces) {
        // A face that names a vertex the mesh lacks is invalid like a degenerate one.
        if (face.a >= count || face.b >= count || face.c >= count) {
            pm.normals.emplace_back();
            pm.invalid.push_back(1);
            ++*invalid_count;
            continue;
        }
        const Vertex3ds& a = pm.scaled[face.a];
        const Vertex3ds& b = pm.scaled[face.b];
        const Vertex3ds& c = pm.scaled[face.c];
        face_normal(pm.normals.emplace_back(), to_vec(a), to_vec(b), to_vec(c));
        const bool bad = degenerate(a, b, c);
        pm.invalid.push_back(bad ? 1 : 0);
        *invalid_count += bad ? 1 : 0;
    }
    return pm;
}

} // namespace gdl3d
