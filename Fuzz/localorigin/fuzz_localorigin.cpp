// Feeds arbitrary bytes to the placement's two readers of the local-origin file. The numbers are
// finite; a value is never longer than the 99-byte piece it came from.
#include "placement/LocalOriginReaders.hpp"

#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double east = 1, north = 1;
    ParseLocalOriginValues(text, east, north);
    if (!std::isfinite(east) || !std::isfinite(north))
        std::abort();
    GS::UniString datum, projection, zone;
    ParseDatumInfo(text, datum, projection, zone);
    for (const GS::UniString* s : {&datum, &projection, &zone})
        if (s->GetLength() > 99)
            std::abort();
    return 0;
}
