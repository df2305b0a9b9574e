// The console code-page calls. On Windows these are the system's own; elsewhere the platform
// layer simulates a console whose pages the host sets and logs.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "GS/Types.hpp"

using UINT = unsigned int;
using BOOL = int;

extern "C" {
PLATFORM_EXPORT UINT GetConsoleCP();
PLATFORM_EXPORT UINT GetConsoleOutputCP();
PLATFORM_EXPORT BOOL SetConsoleCP(UINT codePage);
PLATFORM_EXPORT BOOL SetConsoleOutputCP(UINT codePage);
PLATFORM_EXPORT BOOL IsValidCodePage(UINT codePage);
}
#endif
