// The last step of an import: the project's geographic location from the package's
// local-origin file.
#pragma once

#include "IO/Location.hpp"

// Reads the local-origin file by its keys and, when it gives any, writes them into the project's
// geographic location, asking the user first when the project already has a latitude or
// longitude. An empty location, or a file that cannot be opened, leaves the project as it was.
void ImportGeoLocation(const IO::Location& localOriginFile);
