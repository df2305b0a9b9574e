// The add-on's calls of the project's geographic location.
#pragma once

#include "API/Client.hpp"
#include "API/GeoRecords.hpp"

namespace HostApi {

// Reads the whole record ('GGEO').
GSErrCode GetGeoLocation(API::GeoLocationRecord* location);
// Writes the whole record ('SGEO').
GSErrCode SetGeoLocation(API::GeoLocationRecord* location);

} // namespace HostApi
