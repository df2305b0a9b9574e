// The host's attribute module: gives a fresh project its attribute tables (see AttributeTables.hpp),
// answers the attribute calls (AttributeSlots.hpp: by name, create, definitions release, pens) and
// prints in `show` the tables' sizes, every material that has a texture with all its fields, and
// the layers.
#pragma once

#include "HostModule.hpp"

namespace HostSim {

ModuleDef AttributesModule();

} // namespace HostSim
