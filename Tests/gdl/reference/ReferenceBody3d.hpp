// The first form of the body writer, for comparisons with the writer the add-on uses.
#pragma once

#include "gdl/Script3dParts.hpp"

namespace gdlref {

// Writes the body of material m of one mesh exactly as gdl3d::write_body did at first.
void write_body_reference(const Mesh3ds& mesh, const gdl3d::PreparedMesh& prepared, double smoothing,
                          Int32 m);

} // namespace gdlref
