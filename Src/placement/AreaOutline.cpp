// The reader of the package's area outline. The file is outside input: it is read whole with the
// host's file calls, parsed without exceptions, and used only when every position of its first ring
// is an array that starts with two finite numbers.
#include "placement/PlacementOrigin.hpp"

#include "IO/File.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// The first ring's positions, or false when one of them is not a position.
bool ReadRing(const nlohmann::json& ring, GS::Array<API_Coord>& outline) {
    for (const auto& position : ring) {
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
            !position[1].is_number())
            return false;
        const double x = position[0].get<double>();
        const double y = position[1].get<double>();
        // A number too large for f64 reads as infinite; it is no coordinate.
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        outline.Push(API_Coord{x, y});
    }
    return true;
}

} // namespace

bool ParseAreaPolygon(std::string_view text, GS::Array<API_Coord>& outline) {
    outline.Clear();
    try {
        const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, false);
        if (doc.is_discarded() || !doc.is_object())
            return false;
        const auto coordinates = doc.find("coordinates");
        if (coordinates == doc.end() || !coordinates->is_array() || coordinates->empty() ||
            !(*coordinates)[0].is_array())
            return false;
        GS::Array<API_Coord> ring;
        if (!ReadRing((*coordinates)[0], ring))
            return false;
        outline = std::move(ring);
        return true;
    } catch (...) {
        // Memory exhaustion or a value of a kind the checks above let through: no outline.
        outline.Clear();
        return false;
    }
}

void ReadAreaPolygon(GS::Array<API_Coord>& outline, IO::Location location) {
    try {
        IO::File file(location, IO::File::Fail);
        UInt64 length = 0;
        if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError)
            return;
        if (file.GetDataLength(&length) != NoError || length >= std::numeric_limits<USize>::max()) {
            file.Close();
            return;
        }
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
        USize read = 0;
        const GSErrCode err = file.ReadBin(buffer.data(), static_cast<USize>(length), &read);
        file.Close();
        if (err != NoError || read < length)
            return;
        ParseAreaPolygon(std::string_view(buffer.data(), static_cast<std::size_t>(length)), outline);
    } catch (...) {
        outline.Clear();
    }
}
