// Files that let a person look at a terrain mesh: a plan picture (SVG: outline, level points,
// level lines) and its surface (OBJ: the host's constrained triangulation).
#pragma once

#include "ElementMesh.hpp"

#include <memory>
#include <string>

namespace HostSim {

bool WriteMeshPicture(const MeshData& mesh, const std::string& path, std::string* error);
bool WriteMeshSurface(const MeshData& mesh, const std::string& path, std::string* error);

} // namespace HostSim
