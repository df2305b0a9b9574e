// GSUtils: the system beep.
#pragma once

#include "GS/Types.hpp"

PLATFORM_EXPORT void GSSysBeep();
