// The first form of the host's 3D script decoder, kept to check that the decoder reads every line
// the same way.
#pragma once

#include "library/Script3dReader.hpp"

namespace HostSim::reference {

Script3dContent Read3dScript(const std::string& text);

} // namespace HostSim::reference
