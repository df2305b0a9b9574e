/*
 * Merges the keys of a local-origin file into the project's location record. The record is read
 * from the host first and changed in memory, so what the file does not give keeps its value. It
 * goes back to the host as a whole, after the user's consent where a set latitude or longitude is
 * replaced.
 */
#include "import/GeoLocation.hpp"

#include "API/GeoClient.hpp"
#include "import/LocalOriginFile.hpp"
#include "import/OverwriteDialog.hpp"

#include <cmath>

bool ApplyLocalOriginKeys(const LocalOriginKeys& keys, API::GeoLocationRecord* record) {
    bool ask = false;
    if (keys.latitude) {
        // Tests the old value, so it must come before the assignment. A stored 59.9 asks, a stored
        // 0 does not.
        ask = ask || std::fabs(record->latitude) > kGeoLocationSetLimit;
        record->latitude = *keys.latitude;
    }
    if (keys.longitude) {
        ask = ask || std::fabs(record->longitude) > kGeoLocationSetLimit;
        record->longitude = *keys.longitude;
    }
    if (keys.east) {
        record->offsetEast = -*keys.east;
        record->surveyEast = *keys.east;
    }
    if (keys.north) {
        record->offsetNorth = -*keys.north;
        record->surveyNorth = *keys.north;
    }
    if (keys.coordinate_system) {
        record->gridName = *keys.coordinate_system;
        record->geodeticDatum = *keys.coordinate_system;
    }
    if (keys.vertical_datum)
        record->verticalDatum = *keys.vertical_datum;
    if (keys.map_projection)
        record->mapProjection = *keys.map_projection;
    if (keys.zone)
        record->zone = *keys.zone;
    return ask;
}

void ImportGeoLocation(const IO::Location& localOriginFile) {
    LocalOriginKeys keys;
    if (!ReadLocalOriginFile(localOriginFile, &keys) || !keys.HasAny())
        return;
    API::GeoLocationRecord record;
    if (HostApi::GetGeoLocation(&record) != NoError)
        return;
    // The keys are applied first in either case; the question appears only when that returned
    // true.
    if (ApplyLocalOriginKeys(keys, &record) && AskOverwriteConfirmation() != 1)
        return;                       // No writes nothing, not even the keys that did not ask
    HostApi::SetGeoLocation(&record); // the result is not examined
}
