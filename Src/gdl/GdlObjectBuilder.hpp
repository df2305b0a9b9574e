// The library part builder: turns one 3DS model into one GDL library part in the add-on's
// library folder, writing its 3D script, parameter list, 2D, master and parameter scripts.
#pragma once

#include "API/LibraryRecords.hpp"
#include "IO/Location.hpp"
#include "reader3ds/Model3ds.hpp"
#include "reader3ds/ParsedModel3ds.hpp"

#include <array>
#include <string>

// Box of a part: minimum x, y, z, then maximum x, y, z.
using PartBox = std::array<double, 6>;

// Result of the builder and of its writers on failure.
constexpr Int32 GdlFailure = 2;

class gdl_object_builder {
public:
    // The one builder, made on first use and destroyed when the add-on is unloaded.
    static gdl_object_builder& instance();

    // Makes the part named in `record` from the 3DS file; 0 when it was made with all five
    // sections, else 2. On success `record` receives the part's record as the host left it. With
    // `parsed`, the file as an earlier step read and parsed it: the file is not read again, and the
    // parse's trace is given again where the parse would have written it.
    Int32 create_libpart(IO::Location location, API::LibPartRecord& record, const PartBox& box,
                         UInt16 contour_pen, UInt16 fill_pen, UInt16 background_pen, UInt16 fill_type,
                         UInt16 default_material, const ParsedModel3ds* parsed = nullptr);

    // The section writers, in the order create_libpart runs them.
    Int32 write_3d_script(UInt32* material_count);
    Int32 write_parameters(const API::LibPartRecord& record, UInt32 material_count, UInt32 text_labels,
                           const PartBox& box);
    Int32 write_2d_script(const PartBox& box);
    Int32 write_master_script(const PartBox& box);
    Int32 write_parameter_script(UInt32 material_count);

    // The body of the 3D script after its header: material manager, bodies and the count of
    // invalid faces, for a model already read. Gives N once the material manager is written.
    void write_3d_model(const Model3ds& model, UInt32* material_count);

    // Sets the state that create_libpart sets before the writers run (for the writers alone).
    void set_part_state(IO::Location location, UInt16 contour_pen, UInt16 fill_pen, UInt16 background_pen,
                        UInt16 fill_type, UInt16 default_material);

    Int32 smoothing_angle() const { return smoothing_angle_; }
    void set_smoothing_angle(Int32 degrees) { smoothing_angle_ = degrees; }

private:
    gdl_object_builder() = default;
    gdl_object_builder(const gdl_object_builder&) = delete;
    gdl_object_builder& operator=(const gdl_object_builder&) = delete;

    Int16 attribute(std::size_t i) const { return static_cast<Int16>(attributes_[i]); }
    // Section calls that keep track of the open section, so that a failing writer's section is
    // closed before the part is finished.
    GSErrCode open_section(UInt32 type);
    void close_section();

    IO::Location location_;
    const ParsedModel3ds* parsed_ = nullptr; // while create_libpart runs with a model read before
    char text_buffer_[1024] = {};            // the master script formats its text-orientation lines here
    Int32 smoothing_angle_ = 0;              // degrees; edges between faces closer than this are smooth
    // Contour pen, fill pen, background pen, fill type, default material.
    std::array<UInt16, 5> attributes_{};
    bool section_open_ = false;
};

// Positions of the builder's attribute indices.
enum BuilderAttribute : std::size_t {
    ContourPen = 0,
    FillPen = 1,
    BackgroundPen = 2,
    FillType = 3,
    DefaultMaterial = 4
};

// The add-on's library folder "TIBROVA Library" in the library that the host reports; on
// success *folder is a new heap location owned by the caller, on failure nullptr.
GSErrCode get_library_folder(IO::Location** folder);
// Releases a location that get_library_folder gave; nullptr is ignored.
void release_library_folder(IO::Location* folder);

// Hands one line and the end of line to the section that is open. The text is a value, never a
// format; a line longer than the host's bound is cut before the end of line.
void write_script_line(const char* text);
// The same for a line of `length` bytes that holds no zero byte.
void write_script_line(const char* text, std::size_t length);
inline void write_script_line(const std::string& text) {
    write_script_line(text.c_str());
}
// The same for a line of `length` bytes in a buffer with room for the end of line after them
// (ScriptLineEolRoom bytes): the end of line is put there and the line goes to the host uncopied.
void write_script_line_in_place(char* text, std::size_t length);
constexpr std::size_t ScriptLineEolRoom = 2;

// Opens a section of the given type with an otherwise zero descriptor.
GSErrCode open_script_section(UInt32 type);
