// printf-style formatting of the report call, keeping each value apart for the log.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace HostSim {

// Formats like vsnprintf and lists each converted value as text.
std::string FormatValues(const std::string& format, va_list args, std::vector<std::string>* values);

} // namespace HostSim
