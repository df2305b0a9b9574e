// The 3D script: header with hotspots, the material manager, and per mesh one body per material
// with its vertices, edges, face normals and polygons.
#include "gdl/Script3dParts.hpp"

#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

using gdl3d::line;

// Each mesh gets one body for the faces without material (m = -1) and one per material, so 2
// meshes and 3 materials make 8 write_body calls. The cast of n to Int32 is needed: compared as
// unsigned, -1 would be a huge number and the loop would not run.
void gdl_object_builder::write_3d_model(const Model3ds& model, UInt32* material_count) {
    gdl3d::write_material_manager(model.materials);
    const auto n = static_cast<UInt32>(model.materials.size());
    if (material_count != nullptr)
        *material_count = n;
    // Summed over the meshes by prepare_mesh, so the line can only be written after the loop.
    Int32 invalid = 0;
    for (const Mesh3ds& mesh : model.meshes) {
        const gdl3d::PreparedMesh pm = gdl3d::prepare_mesh(mesh, &invalid);
        for (Int32 m = -1; m < static_cast<Int32>(n); ++m)
            gdl3d::write_body(mesh, pm, static_cast<double>(smoothing_angle_), m);
    }
    line("!! there were " + std::to_string(invalid) + " invalid faces");
}

Int32 gdl_object_builder::write_3d_script(UInt32* material_count) {
    open_section(API::SectionScript3D);
    gdl3d::write_3d_header();
    const std::string shown = location_.ToDisplayText().ToCStr().Get();
    if (parsed_ != nullptr) {
        // Read and parsed before: the trace comes where the parse would have written it.
        StreamTraceSink3ds(stdout).lines(parsed_->trace);
        if (!parsed_->parsed) {
            ReportMessage("Error while parsing 3DS File (%s)!", shown.c_str());
            return GdlFailure;
        }
        write_3d_model(parsed_->model, material_count);
        close_section();
        return NoError;
    }
    std::vector<UInt8> bytes;
    if (load_3ds_file(bytes, location_) != NoError) {
        ReportMessage("Error: 3DS File (%s) not found!", shown.c_str());
        return GdlFailure;
    }
    Model3ds model;
    if (!parse_3ds(model, bytes)) {
        ReportMessage("Error while parsing 3DS File (%s)!", shown.c_str());
        return GdlFailure;
    }
    write_3d_model(model, material_count);
    close_section();
    return NoError;
}
