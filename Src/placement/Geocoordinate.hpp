// The geocoordinate object of one import: the add-on's GDL library in the project, the library
// part "Tibrova_XYZ" that carries the local origin and the datum texts, and one object of
// "Tibrova_Geocoordinate" that calls it.
#pragma once

#include "API/LibraryRecords.hpp"
#include "GS/UniString.hpp"
#include "import/ImportItems.hpp"

#include <string>
#include <vector>

// Adds the library, writes "Tibrova_XYZ" and places the geocoordinate object in the undoable
// command "Placing TIBROVA Geocoordinate". 0, or the error of the library folder or of the part.
GSErrCode PlaceGeolocation(const import_file_item& first, double east, double north, GS::UniString datum,
                           GS::UniString projection, GS::UniString zone);

// Adds a folder to the project's libraries unless the list holds it already; 0 when listed or added.
GSErrCode LoadAddOnLibrary(IO::Location location);

// The seven master-script lines of "Tibrova_XYZ", each ended by GS::EOL. The texts go between GDL
// double quotes: a double quote becomes a single quote and every byte below 0x20 a blank.
std::vector<std::string> GeoreferenceScriptLines(double x, double y, double z, const GS::UniString& datum,
                                                 const GS::UniString& projection, const GS::UniString& zone);

// Writes "Tibrova_XYZ" into the add-on's library folder; the save's result, or an error code.
GSErrCode CreateGeoreferenceLibPart(double x, double y, double z, const GS::UniString& datum,
                                    const GS::UniString& projection, const GS::UniString& zone);

// The body of "Placing TIBROVA Geocoordinate": one object of the found part at the placement origin
// and the first item's lowest z less the current story's level, with every "bGeodeticData" set to 1. Failures
// are reported; 0 after the defaults and parameters were had.
GSErrCode PlaceGeocoordinateObject(const API::LibPartRecord& record, const import_file_item& first);
