// The fixed header of the 3D script.
#include "gdl/Script3dParts.hpp"

namespace gdl3d {

using gdl::RuleLine;

// Writes the unchanging start of the 3D script into the section that is already open: the test of
// bShow3D, eight hotspots at the corners of the A by B by ZZYZX box, and the start of the material
// block.
void write_3d_header() {
    // The last entry opens an if block that write_material_manager completes with its else and
    // endif, so that call has to come next.
    const char* const lines[] = {
        RuleLine,
        "! General Settings",
        RuleLine,
        "if not(bShow3D) then end",
        "unID = 1",
        "pen pen3D",
        "if not(gs_shadow) then shadow off",
        "",
        "",
        RuleLine,
        "! Hotspots",
        RuleLine,
        "hotspot\t0,\t0, 0,\tunID\t: unID = unID + 1",
        "hotspot\tA,\t0, 0,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, 0,\tunID\t: unID = unID + 1",
        "hotspot\t0,\tB, 0,\tunID\t: unID = unID + 1",
        "",
        "hotspot\t0,\t0, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\tA,\t0, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\t0,\tB, ZZYZX,\tunID\t: unID = unID + 1",
        "",
        "",
        RuleLine,
        "! Material Manager",
        RuleLine,
        "dim uMat[]",
        "if bUseInternalMaterial then",
    };
    for (const char* text : lines)
        write_script_line(text);
}

} // namespace gdl3d
