// The host's attribute module: gives a fresh project its attribute tables (see AttributeTables.hpp)
// and prints their sizes in `show`.
#pragma once

#include "HostModule.hpp"

namespace HostSim {

ModuleDef AttributesModule();

} // namespace HostSim
