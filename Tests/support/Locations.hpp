// The platform's location of a path, as the add-on's calls take it.
#pragma once

#include "GS/UniString.hpp"
#include "IO/Location.hpp"

#include <filesystem>

namespace TestSupport {

inline IO::Location Loc(const std::filesystem::path& path) {
    return IO::Location(GS::UniString::FromUtf8(path.string()));
}

} // namespace TestSupport
