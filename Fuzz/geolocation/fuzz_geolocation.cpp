// Feeds arbitrary bytes to the key reader of the local-origin file: as a whole, in two parts cut
// where the first byte says, and as a file read through the host's file library. Every way must
// give the same keys; every number must be finite and every text non-empty.
#include "import/LocalOriginFile.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool SameNumber(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}
bool SameText(const std::optional<GS::UniString>& a, const std::optional<GS::UniString>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}
bool Same(const LocalOriginKeys& a, const LocalOriginKeys& b) {
    return SameNumber(a.latitude, b.latitude) && SameNumber(a.longitude, b.longitude) &&
           SameNumber(a.east, b.east) && SameNumber(a.north, b.north) &&
           SameText(a.coordinate_system, b.coordinate_system) &&
           SameText(a.vertical_datum, b.vertical_datum) && SameText(a.map_projection, b.map_projection) &&
           SameText(a.zone, b.zone);
}

void CheckValues(const LocalOriginKeys& keys) {
    for (const auto* n : {&keys.latitude, &keys.longitude, &keys.east, &keys.north})
        if (*n && !std::isfinite(**n))
            std::abort();
    for (const auto* t : {&keys.coordinate_system, &keys.vertical_datum, &keys.map_projection, &keys.zone})
        if (*t && (*t)->IsEmpty())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LocalOriginKeys whole = ReadLocalOriginKeys(bytes);
    CheckValues(whole);

    // The same bytes arriving in two parts.
    const std::size_t cut = size == 0 ? 0 : static_cast<std::size_t>(data[0]) % (size + 1);
    LocalOriginKeyReader reader;
    LinePieceSplitter splitter;
    auto take = [&reader](std::string_view piece) { return reader.Take(piece); };
    if (splitter.Feed(bytes.substr(0, cut), take) && splitter.Feed(bytes.substr(cut), take))
        splitter.Finish(take);
    if (!Same(whole, reader.Keys()))
        std::abort();

    double number = 0.0;
    if (ReadLocalOriginNumber(bytes, &number) && !std::isfinite(number))
        std::abort();

    static const std::string path = "/tmp/fuzz_geolocation_" + std::to_string(::getpid()) + ".txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        LocalOriginKeys fromFile;
        if (!ReadLocalOriginFile(IO::Location(GS::UniString::FromUtf8(path)), &fromFile) ||
            !Same(whole, fromFile))
            std::abort();
    }
    return 0;
}
