// Small models made in the tests.
#pragma once

#include "reader3ds/Model3ds.hpp"

#include <string>
#include <vector>

namespace gdltest {

inline Vertex3ds V(float x, float y, float z) {
    return {x, y, z};
}
// The corners are zero-based indices into the mesh's vertices, and the edge flags are always 0.
inline Face3ds F(UInt16 a, UInt16 b, UInt16 c, UInt16 material = NoMaterial3ds) {
    return {a, b, c, 0, material};
}

inline Mesh3ds mesh(std::vector<Vertex3ds> vertices, std::vector<Face3ds> faces,
                    std::vector<TexCoord3ds> uv = {}) {
    Mesh3ds m;
    m.vertices = std::move(vertices);
    m.faces = std::move(faces);
    m.tex_coords = std::move(uv);
    return m;
}

// The two scales and the angle differ from each other, so a mix-up between them shows in a script.
// They are set even without a texture name, in which case model_file_bytes leaves them out.
inline Material3ds material(const std::string& name, const std::string& texture = "") {
    Material3ds m;
    m.name = name;
    m.ambient = {0.2f, 0.3f, 0.4f};
    m.diffuse = {0.5f, 0.6f, 0.7f};
    m.specular = {0.1f, 0.1f, 0.1f};
    m.texture_map.file_name = texture;
    m.texture_map.u_scale = 2.0f;
    m.texture_map.v_scale = 3.0f;
    m.texture_map.angle = 0.5f;
    return m;
}

// A unit square in the plane z = 0 as two triangles, counter-clockwise seen from above.
inline Mesh3ds square(UInt16 material_a = NoMaterial3ds, UInt16 material_b = NoMaterial3ds) {
    // Both triangles share the diagonal between vertices 0 and 2, and each can have its own
    // material.
    return mesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)},
                {F(0, 1, 2, material_a), F(0, 2, 3, material_b)});
}

} // namespace gdltest
