// The placement's readers of the package's local-origin file "Lokalt nullpunkt.txt": the local
// origin's east and north by line position, and the vertical datum, the map projection and the zone
// by key. Both read through the host's file calls and never read past the file's bytes.
#pragma once

#include "GS/UniString.hpp"
#include "IO/Location.hpp"

#include <string_view>

// The longest leading number of a text as atof reads it in the C locale; 0 when there is none and
// when it reads as infinite or not a number.
double LeadingNumber(std::string_view text);

// North from the third line and east from the fourth, each the number after the line's first
// colon; both 0 first, and 0 where the file ends too early or cannot be read.
void ReadLocalOriginValues(IO::Location location, double& east, double& north);
void ParseLocalOriginValues(std::string_view data, double& east, double& north);

// The values of the lines "Høydesystem:", "Kartprojeksjon:" and "Sone:"; a value is changed only
// when its key is found.
void ReadDatumInfo(IO::Location location, GS::UniString& datum, GS::UniString& projection,
                   GS::UniString& zone);
void ParseDatumInfo(std::string_view data, GS::UniString& datum, GS::UniString& projection,
                    GS::UniString& zone);
