// The last step of an import: the project's geographic location from the package's
// local-origin file.
#pragma once

#include "API/GeoRecords.hpp"
#include "IO/Location.hpp"

struct LocalOriginKeys;

// A project whose latitude or longitude differs from zero by more than this already has a
// geographic location, which the package's may replace only after a question.
constexpr double kGeoLocationSetLimit = 0.00001;

// Reads the local-origin file by its keys and, when it gives any, writes them into the project's
// geographic location, asking the user first when the project already has a latitude or
// longitude. An empty location, or a file that cannot be opened, leaves the project as it was.
void ImportGeoLocation(const IO::Location& localOriginFile);

// Puts what the file gives into the record read from the host: latitude and longitude, the
// origin's east and north into both pairs (the first with the signs reversed), the coordinate
// system into the first and the third text, the vertical datum, projection and zone into the
// fourth to sixth. True when a given latitude or longitude replaces one beyond the limit.
bool ApplyLocalOriginKeys(const LocalOriginKeys& keys, API::GeoLocationRecord* record);
