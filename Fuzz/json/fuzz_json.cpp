// Feeds arbitrary bytes to the reader of the area outline. A text it accepts gives only finite
// points; a text it refuses leaves the outline empty.
#include "placement/PlacementOrigin.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    GS::Array<API_Coord> outline;
    const bool used = ParseAreaPolygon(std::string_view(reinterpret_cast<const char*>(data), size), outline);
    if (!used && !outline.IsEmpty())
        std::abort();
    for (const API_Coord& c : outline)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            std::abort();
    return 0;
}
