/*
 * Carries the values of a package's local-origin file into the project's geographic location.
 * ImportGeoLocation reads the keys, reports refused numbers, fetches the host's record, lets
 * ApplyLocalOriginKeys change that local copy, and writes it back only if no question was needed
 * or the user agreed. The project is untouched until that last call, so every early return leaves
 * it as it was.
 */
#include "import/GeoLocation.hpp"

#include "API/GeoClient.hpp"
#include "import/LocalOriginFile.hpp"
#include "import/OverwriteDialog.hpp"
#include "shell/Report.hpp"

#include <cmath>
#include <optional>
#include <string>

bool ApplyLocalOriginKeys(const LocalOriginKeys& keys, API::GeoLocationRecord* record) {
    bool ask = false;
    if (keys.latitude) {
        // The old value is tested before it is overwritten, so the question concerns what the
        // project already had. An old latitude of 0.000005 is replaced silently, one of 59.9 asks.
        ask = ask || std::fabs(record->latitude) > kGeoLocationSetLimit;
        record->latitude = *keys.latitude;
    }
    if (keys.longitude) {
        ask = ask || std::fabs(record->longitude) > kGeoLocationSetLimit;
        record->longitude = *keys.longitude;
    }
    if (keys.east) {
        // An east of 600000 gives offsetEast -600000 and surveyEast 600000.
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

namespace {

// Tells the user of every number the file gives beyond its key's bound.
void ReportRefusedNumbers(const IO::Location& file, const LocalOriginKeys& keys) {
    struct Refused {
        const std::optional<std::string>& value;
        const char* key;
        const char* range;
    };
    const Refused refused[] = {
        {keys.refused_latitude, "Global lat:", "-90 to 90 degrees"},
        {keys.refused_longitude, "Global lon:", "-180 to 180 degrees"},
        {keys.refused_north, "Globalt nullpunkt nord:", "-100000000 to 100000000 m"},
        {keys.refused_east, "Globalt nullpunkt \xC3\xB8st:", "-100000000 to 100000000 m"},
    };
    const std::string path = file.ToDisplayText().ToUtf8();
    for (const Refused& r : refused)
        if (r.value)
            ReportMessage("The local-origin file (%s) gives \"%s\" %s, outside %s: the project's geographic "
                          "location does not take it.",
                          path.c_str(), r.key, r.value->c_str(), r.range);
}

} // namespace

void ImportGeoLocation(const IO::Location& localOriginFile) {
    LocalOriginKeys keys;
    if (!ReadLocalOriginFile(localOriginFile, &keys))
        return;
    ReportRefusedNumbers(localOriginFile, keys);
    // The report comes before this test so that the user hears of refused numbers even when the
    // import ends here.
    if (!keys.HasAny())
        return;
    API::GeoLocationRecord record;
    if (HostApi::GetGeoLocation(&record) != NoError)
        return;
    // ApplyLocalOriginKeys must stay on the left of the && because it also fills the record; the
    // dialog appears only when it returns true.
    if (ApplyLocalOriginKeys(keys, &record) && AskOverwriteConfirmation() != 1)
        return;                       // No writes nothing, not even the keys that did not ask
    HostApi::SetGeoLocation(&record); // the result is not examined
}
