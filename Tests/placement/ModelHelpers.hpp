// Small models built in the tests.
#pragma once

#include "reader3ds/Model3ds.hpp"

#include <vector>

namespace PlacementTest {

inline Mesh3ds MeshOf(std::vector<Vertex3ds> vertices, std::vector<Face3ds> faces = {}) {
    Mesh3ds m;
    m.vertices = std::move(vertices);
    m.faces = std::move(faces);
    return m;
}

inline Model3ds ModelOf(std::vector<Mesh3ds> meshes) {
    Model3ds m;
    m.meshes = std::move(meshes);
    return m;
}

// One triangle of three vertices: its edges a-b, b-c, c-a.
inline Model3ds Triangle(Vertex3ds a, Vertex3ds b, Vertex3ds c) {
    return ModelOf({MeshOf({a, b, c}, {{0, 1, 2, 0, NoMaterial3ds}})});
}

} // namespace PlacementTest
