// Stand-in until the geographic location step is built: leaves the project as it is.
#include "import/GeoLocation.hpp"

void ImportGeoLocation(const IO::Location&) {}
