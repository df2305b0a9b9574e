// The host's geographic location of the project: the environment codes 'GGEO' (read the whole
// record) and 'SGEO' (write it), kept in the project's "geo" area and printed by `show`.
// --fail-call names: GGEO, SGEO.
//
// Settings (--set key=value), applied to the project before a command runs:
//   geo.latitude=DEGREES   geo.longitude=DEGREES   the project's latitude and longitude
#pragma once

#include "core/Host.hpp"

#include "API/GeoRecords.hpp"

namespace HostSim {

class Host;

ModuleDef GeoModule();
// The project's geographic location as the host keeps it (all 0 and empty in a new project).
API::GeoLocationRecord GeoLocationOf(Host& host);

} // namespace HostSim
