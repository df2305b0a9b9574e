// The pieces of the 3D script, each in a file of its own: the fixed header, the material
// manager, the preparation of a mesh and the bodies of one mesh.
#pragma once

#include "gdl/FaceNormals.hpp"
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"

#include "reader3ds/Model3ds.hpp"

#include <string>
#include <vector>

namespace gdl3d {

inline void line(const std::string& text) {
    write_script_line(text);
}
// A single-precision value with six decimals.
inline std::string f(float value) {
    return gdl::fixed6(static_cast<double>(value));
}

// From the rule line of "General Settings" to "if bUseInternalMaterial then".
void write_3d_header();
// Textures, materials, the array uMat for both material modes, and the head of the 3D data.
void write_material_manager(const std::vector<Material3ds>& materials);

// Working data of one mesh.
struct PreparedMesh {
    std::vector<Vertex3ds> scaled; // coordinates times 1000, in single precision
    std::vector<Vec3d> normals;
    std::vector<UInt8> invalid; // faces that are written in no body
};

// Scales the vertices, computes the normals and flags (and counts) the invalid faces.
PreparedMesh prepare_mesh(const Mesh3ds& mesh, Int32* invalid_count);

// The body of material m (-1: faces without material) of one mesh.
void write_body(const Mesh3ds& mesh, const PreparedMesh& prepared, double smoothing, Int32 m);

} // namespace gdl3d
