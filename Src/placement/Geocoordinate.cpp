/*
 * Records where the project lies on the map and places an object for it. PlaceGeolocation drives
 * the work: it makes sure the add-on's library is loaded, writes a library part whose master
 * script holds the coordinates and map names, then searches for a second part and places it in one
 * undoable step. The placement origin ties the two together: it is subtracted from the coordinates
 * in the script and is also where the object stands. The script part must be saved before the
 * object is placed, and a failure to write it ends the work.
 */
#include "placement/Geocoordinate.hpp"

#include "placement/ObjectPlacement.hpp"
#include "placement/PlacementOrigin.hpp"
#include "placement/UndoableStep.hpp"

#include "API/Client.hpp"
#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

const char* const AddOnLibraryName = "TibrovaLib";
// Two different parts: Tibrova_XYZ is written by CreateGeoreferenceLibPart, while
// Tibrova_Geocoordinate is only searched for and placed.
const char* const GeoreferencePartName = "Tibrova_XYZ";
const char* const GeocoordinatePartName = "Tibrova_Geocoordinate";
const char* const GeodeticSwitch = "bGeodeticData";

void SetRecordName(API::LibPartRecord& record, const char* name) {
    const GS::UniString text(name, GS::CC_Default);
    const std::u16string& units = text.Units();
    // One unit is kept back for the closing zero; a longer name is cut.
    const std::size_t n = std::min<std::size_t>(units.size(), API::LibPartNameUnits - 1);
    std::memcpy(record.name, units.data(), n * sizeof(char16_t));
    record.name[n] = u'\0';
}

// A text between the double quotes of a GDL string: 8-bit in the host's default code, then quoted.
std::string GdlString(const GS::UniString& text) {
    // Kept in a named variable because the string_view points into its bytes.
    const GS::CStr bytes = text.ToCStr(GS::CC_Default);
    return gdl::quoted_text(std::string_view(bytes.Get(), bytes.GetLength()));
}

std::string Line(const std::string& body) {
    return body + GS::EOL;
}

} // namespace

// The lines run in this order as one script. In GDL the values after end go back to the caller, by
// position, so the names there must match the assignments above and their order must not change.
std::vector<std::string> GeoreferenceScriptLines(double x, double y, double z, const GS::UniString& datum,
                                                 const GS::UniString& projection, const GS::UniString& zone) {
    return {
        Line("Tibrova_X = " + gdl::fixed6(x)),
        Line("Tibrova_Y = " + gdl::fixed6(y)),
        Line("Tibrova_Z = " + gdl::fixed6(z)),
        Line("Vertical_Datum=\"" + GdlString(datum) + "\""),
        Line("Map_Projection=\"" + GdlString(projection) + "\""),
        Line("Map_Zone=\"" + GdlString(zone) + "\""),
        Line("end Tibrova_X, Tibrova_Y, Tibrova_Z, Vertical_Datum, Map_Projection, Map_Zone"),
    };
}

GSErrCode LoadAddOnLibrary(IO::Location location) {
    GS::Array<API::LibraryInfo> list;
    Int32 reported = 0;
    if (const GSErrCode err = HostApi::GetLibraryList(&list, &reported); err != NoError)
        return err;
    // A library that is already listed is not added again, so repeated placements leave the list
    // as it is.
    for (const API::LibraryInfo& entry : list)
        if (entry.location == location)
            return NoError;
    if (const GSErrCode err = HostApi::AddLibrary(location); err != NoError) {
        ReportMessage("Tibrova GDL library could not be loaded");
        return err;
    }
    return NoError;
}

GSErrCode CreateGeoreferenceLibPart(double x, double y, double z, const GS::UniString& datum,
                                    const GS::UniString& projection, const GS::UniString& zone) {
    // The lines are made before anything reaches the host, so that nothing is left half-written.
    const std::vector<std::string> lines = GeoreferenceScriptLines(x, y, z, datum, projection, zone);
    API::LibPartRecord record;
    std::memset(&record, 0, sizeof record);
    record.typeCode = API::LibPartTypeObject;
    SetRecordName(record, GeoreferencePartName);
    IO::Location* folder = nullptr;
    if (get_library_folder(&folder) != NoError) {
        ReportMessage("Error in finding GSM location");
        return API::APIERR_GENERAL;
    }
    // The record only borrows the folder, so it is released after SaveLibPart, and on every
    // earlier way out from here on.
    record.location = folder;
    // Overwriting lets a repeated run replace the part of the same name. It is switched off before
    // the result is looked at, so that a failed creation does not leave it on for later parts.
    HostApi::SetLibPartOverwrite(true);
    const GSErrCode created = HostApi::CreateLibPart(&record);
    HostApi::SetLibPartOverwrite(false);
    if (created != NoError) {
        release_library_folder(folder);
        ReportMessage("Error creating libpart");
        return API::APIERR_BADPARS;
    }
    API::SectionHeader section;
    std::memset(&section, 0, sizeof section);
    section.type = API::SectionMasterScript;
    if (HostApi::OpenSection(section) != NoError) {
        release_library_folder(folder);
        ReportMessage("Error creating section in libpart");
        return API::APIERR_BADPARS;
    }
    for (const std::string& line : lines)
        HostApi::WriteSection(static_cast<Int32>(line.size()), line.data());
    HostApi::CloseSection();
    const GSErrCode saved = HostApi::SaveLibPart(&record);
    release_library_folder(folder);
    return saved;
}

GSErrCode PlaceGeocoordinateObject(const API::LibPartRecord& record, const import_file_item& first) {
    API::ElementRecord element;
    ElementMemoScope scope;
    API::ElementMemo& memo = scope.Memo();
    if (const GSErrCode err = GetObjectDefaults(element, memo); err != NoError) {
        ReportMessage("Error while getting default settings of TIBROVA Geocoordinate: %d",
                      static_cast<int>(err));
        return err;
    }
    Int32 count = 0;
    if (const GSErrCode err = FetchObjectParameters(record.index, memo, &count); err != NoError) {
        ReportMessage("Error while getting parameters of TIBROVA Geocoordinate: %d", static_cast<int>(err));
        return err;
    }
    API::ParamRecord* params = MemoParameters(memo);
    // The comparison stops at the end of the name field, so a name that fills it without a closing
    // zero is not read past. A part without this parameter is placed with its values unchanged.
    for (Int32 i = 0; i < count; ++i)
        if (std::strncmp(params[i].name, GeodeticSwitch, API::ParamNameBytes) == 0)
            params[i].value.number = 1.0;
    element.header.layer = first.layer;
    // The plan position is the origin itself; the height comes from the first item: with box_min_z
    // 12.5 and the story at 3.0 the level is 9.5.
    element.object.x = placement_origin.x;
    element.object.y = placement_origin.y;
    // Like the generated objects, it stands relative to the current story.
    element.object.level = first.box_min_z - ReadCurrentStoryLevel();
    element.object.libIndex = record.index;
    element.object.useOwnPens = 0;
    element.object.useOwnMaterials = 0;
    // A refused element is reported here, but the answer stays NoError, unlike the two failures
    // above, which make the step fail.
    if (const GSErrCode err = HostApi::ElementCreate(&element, &memo); err != NoError)
        ReportMessage("Error while placing TIBROVA Geocoordinate: %d", static_cast<int>(err));
    return NoError;
}

GSErrCode PlaceGeolocation(const import_file_item& first, double east, double north, GS::UniString datum,
                           GS::UniString projection, GS::UniString zone) {
    IO::Location library;
    // The library is looked for beside the add-on: the last name of its own location is replaced
    // by TibrovaLib. This comes before the search for the part below. A library that cannot be
    // loaded does not stop the work.
    if (HostApi::GetOwnLocation(&library) == NoError) {
        library.DeleteLastLocalName();
        library.AppendToLocal(IO::Name(AddOnLibraryName));
        LoadAddOnLibrary(library);
    }
    // Only a test that the folder can be had; it is released at once, and
    // CreateGeoreferenceLibPart gets it again for itself.
    IO::Location* folder = nullptr;
    if (const GSErrCode err = get_library_folder(&folder); err != NoError) {
        ReportMessage("Error in finding GSM location");
        return err;
    }
    release_library_folder(folder);
    // The script holds the map position of the project's zero point: with east 500100 and an
    // origin x of 100 it gets 500000, and the object standing at x 100 is again at 500100. The
    // height is always 0.
    const GSErrCode made = CreateGeoreferenceLibPart(east - placement_origin.x, north - placement_origin.y,
                                                     0.0, datum, projection, zone);
    if (made != NoError) {
        ReportMessage("Error while setting global geolocation object");
        return made;
    }
    API::LibPartRecord found;
    std::memset(&found, 0, sizeof found);
    SetRecordName(found, GeocoordinatePartName);
    // A part that is not found must not be placed by whatever index the record held.
    if (HostApi::SearchLibPart(&found) != NoError)
        found.index = 0;
    // A body that failed has said why; a command that failed around it has not.
    bool started = false;
    // Stays empty until the body has returned a result, and an empty optional never equals
    // NoError. So the message below appears when the body never began or ended well inside a
    // failing command, but not when the body itself failed.
    std::optional<GSErrCode> body;
    const GSErrCode placed = RunUndoableStep("Placing TIBROVA Geocoordinate", [&] {
        started = true;
        body = PlaceGeocoordinateObject(found, first);
        return *body;
    });
    if (placed != NoError && (!started || body == NoError))
        ReportMessage("Error while placing TIBROVA Geocoordinate: the command failed with %s",
                      ErrorName(placed));
    // From the search on, failures are only reported; the caller gets an error only for the folder
    // or the script part.
    return NoError;
}
