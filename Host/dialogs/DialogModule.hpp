// The host's dialog module: installs the dialog manager behind the DG calls (driven by the
// --script actions) and the 'SUCC' pop-up preparation call, whose pop-ups list the project's
// attribute tables (the attribute module gives a fresh project its defaults).
// Settings: --set dialog-pictures=DIR writes an SVG picture of every dialog state into DIR.
#pragma once

#include "core/Host.hpp"

namespace HostSim {

ModuleDef DialogModule();

} // namespace HostSim
