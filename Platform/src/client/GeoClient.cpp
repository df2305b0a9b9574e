/*
 * Gets and sets the geographic location through Environment, with one code for each direction.
 */
#include "API/GeoClient.hpp"

namespace HostApi {

GSErrCode GetGeoLocation(API::GeoLocationRecord* location) {
    return Environment(API::GeoLocationGet, location);
}

GSErrCode SetGeoLocation(API::GeoLocationRecord* location) {
    return Environment(API::GeoLocationSet, location);
}

} // namespace HostApi
