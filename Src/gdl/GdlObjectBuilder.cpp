/*
 * Creates one library part from a parsed model: it finds the target folder, has the host create
 * the part there, writes the scripts and parameters in turn, then saves the part. The builder is a
 * single shared instance, so the attributes, location, model pointer and section flag set at the
 * start of a creation are state that the writers can share. The first writer to fail stops the
 * later ones, but the section is still closed and the folder released.
 */
#include "gdl/GdlObjectBuilder.hpp"

#include "API/Codes.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"
#include "IO/Folder.hpp"
#include "shell/Report.hpp"

#include <cstring>
#include <new>

namespace {

const char* const ParentIdentifier =
    "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{00000000-0000-0000-0000-000000000000}";
const char* const LibraryFolderName = "TIBROVA Library";
// Degrees below which the edge between two faces is drawn smooth.
constexpr Int32 SmoothingDegrees = 45;

// A fresh record of a generated part with the caller's name, cut to 255 code units.
API::LibPartRecord new_part_record(const API::LibPartRecord& caller) {
    // Zeroing the record first supplies the terminators: the identifier copy leaves the last char
    // alone, and the name loop stops one unit short of the array.
    API::LibPartRecord part;
    std::memset(&part, 0, sizeof part);
    part.typeCode = API::LibPartTypeObject;
    part.firstFlag = 0;
    part.secondFlag = 1;
    std::strncpy(part.parentId, ParentIdentifier, sizeof part.parentId - 1);
    for (UInt32 i = 0; i + 1 < API::LibPartNameUnits && caller.name[i] != 0; ++i)
        part.name[i] = caller.name[i];
    return part;
}

} // namespace

gdl_object_builder& gdl_object_builder::instance() {
    // Made on the first call and destroyed with the add-on's other statics when it is unloaded.
    static gdl_object_builder builder;
    return builder;
}

void gdl_object_builder::set_part_state(IO::Location location, UInt16 contour_pen, UInt16 fill_pen,
                                        UInt16 background_pen, UInt16 fill_type, UInt16 default_material) {
    attributes_ = {contour_pen, fill_pen, background_pen, fill_type, default_material};
    location_ = std::move(location);
}

// Remembers whether the opening succeeded, so that close_section closes only a section that is
// really open and a second call does nothing.
GSErrCode gdl_object_builder::open_section(UInt32 type) {
    const GSErrCode result = open_script_section(type);
    section_open_ = result == NoError;
    return result;
}

void gdl_object_builder::close_section() {
    if (!section_open_)
        return;
    HostApi::CloseSection();
    section_open_ = false;
}

Int32 gdl_object_builder::create_libpart(IO::Location location, API::LibPartRecord& record,
                                         const PartBox& box, UInt16 contour_pen, UInt16 fill_pen,
                                         UInt16 background_pen, UInt16 fill_type, UInt16 default_material,
                                         const ParsedModel3ds* parsed) {
    set_part_state(std::move(location), contour_pen, fill_pen, background_pen, fill_type, default_material);
    parsed_ = parsed;
    // Clears parsed_ on every return path, so the shared instance does not keep the caller's model
    // pointer after the call.
    struct Forget {
        const ParsedModel3ds*& model;
        ~Forget() { model = nullptr; }
    } forget{parsed_};
    API::LibPartRecord part = new_part_record(record);
    smoothing_angle_ = SmoothingDegrees;
    section_open_ = false;
    IO::Location* folder = nullptr;
    if (get_library_folder(&folder) != NoError) {
        ReportMessage("Error in finding GSM location");
        return GdlFailure;
    }
    part.location = folder;
    HostApi::SetLibPartOverwrite(true);
    const GSErrCode created = HostApi::CreateLibPart(&part);
    // Switched off before the result is tested, so a failed creation does not leave overwriting
    // on.
    HostApi::SetLibPartOverwrite(false);
    if (created != NoError) {
        release_library_folder(folder);
        ReportMessage("Error creating libpart");
        return GdlFailure;
    }
    UInt32 materials = 0;
    // The 3D script comes first because it fills in the material count that the parameters and the
    // parameter script take.
    Int32 result = write_3d_script(&materials);
    if (result == NoError)
        result = write_parameters(part, materials, 0, box);
    if (result == NoError)
        result = write_2d_script(box);
    if (result == NoError)
        result = write_master_script(box);
    if (result == NoError)
        result = write_parameter_script(materials);
    // A writer that failed may have left its section open; the part is finished without it.
    close_section();
    HostApi::SaveLibPart(&part);
    release_library_folder(folder);
    if (result != NoError)
        return result;
    // The folder has just been freed, so the pointer is cleared before the record goes to the
    // caller, whose record stays unchanged on failure.
    part.location = nullptr;
    record = part;
    return NoError;
}

// On success the caller owns the location and must pass it to release_library_folder; after an
// error *folder is null and there is nothing to release.
GSErrCode get_library_folder(IO::Location** folder) {
    if (folder == nullptr)
        return API::APIERR_BADPARS;
    *folder = nullptr;
    GS::Array<API::LibraryInfo> list;
    Int32 index = -1;
    if (const GSErrCode err = HostApi::GetLibraryList(&list, &index); err != NoError)
        return err;
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    if (index < 0 || static_cast<USize>(index) >= list.GetSize())
        return API::APIERR_BADINDEX;
    void* block = GS::MemoryManager::Allocate(sizeof(IO::Location));
    if (block == nullptr)
        return API::APIERR_MEMFULL;
    auto* location = new (block) IO::Location(list[static_cast<USize>(index)].location);
    location->AppendToLocal(IO::Name(LibraryFolderName));
    // Made when missing; a folder that exists already, or a failure here, shows in the creation.
    IO::fileSystem.CreateFolder(*location, IO::AcceptEmptyAccessRights);
    *folder = location;
    return NoError;
}

void release_library_folder(IO::Location* folder) {
    if (folder == nullptr)
        return;
    // The location was built by placement new in memory from the host's manager, so it is
    // destroyed explicitly before its block is freed; delete would not match.
    folder->~Location();
    GS::MemoryManager::Free(folder);
}
