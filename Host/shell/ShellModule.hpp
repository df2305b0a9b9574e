// The host's shell module: the add-on's own location and resources, the environment call and
// 'APPL', menu registration and handlers, the report call and undoable commands.
// --fail-call names: the slot names below, and the four-character codes of the environment call.
#pragma once

#include "core/Host.hpp"

namespace HostSim {

ModuleDef ShellModule();

} // namespace HostSim
