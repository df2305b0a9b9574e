#include "placement/LocalOriginReaders.hpp"

#include "IO/File.hpp"
#include "shell/Numbers.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr char LineFeed = '\n';

// The whole file, or nothing when it cannot be read in full.
std::optional<std::string> ReadWholeFile(const IO::Location& location) {
    IO::File file(location, IO::File::Fail);
    if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError)
        return std::nullopt;
    UInt64 length = 0;
    if (file.GetDataLength(&length) != NoError || length >= std::numeric_limits<USize>::max()) {
        file.Close();
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(length), '\0');
    USize read = 0;
    const GSErrCode err =
        data.empty() ? NoError : file.ReadBin(data.data(), static_cast<USize>(length), &read);
    file.Close();
    if (err != NoError || read < length)
        return std::nullopt;
    return data;
}

// The text after the first colon at or after `from`, up to the next line feed; `next` is where the
// search for the following value starts (after that line feed, or the end). Nothing when no colon.
std::optional<std::string_view> ValueAfterColon(std::string_view data, std::size_t from, std::size_t* next) {
    const std::size_t colon = data.find(':', from);
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = data.find(LineFeed, colon + 1);
    const std::size_t stop = end == std::string_view::npos ? data.size() : end;
    *next = end == std::string_view::npos ? data.size() : end + 1;
    return data.substr(colon + 1, stop - colon - 1);
}

// A line the way fgets gives it into a buffer of 100 bytes: up to 99 bytes, or through the line
// feed; the caller sees the bytes only up to the first NUL, as a C string.
constexpr std::size_t PieceBytes = 99;

std::string_view NextPiece(std::string_view data, std::size_t* pos) {
    const std::size_t start = *pos;
    std::size_t end = start;
    while (end < data.size() && end - start < PieceBytes) {
        if (data[end++] == LineFeed)
            break;
    }
    *pos = end;
    std::string_view piece = data.substr(start, end - start);
    const std::size_t nul = piece.find('\0');
    return nul == std::string_view::npos ? piece : piece.substr(0, nul);
}

GS::UniString TrimmedLine(std::string_view piece) {
    GS::UniString line = GS::UniString::FromUtf8(piece);
    line.Trim(u'\n');
    line.Trim(u'\r');
    line.Trim();
    return line;
}

// The value after a key when the line is at least one character longer than the key.
bool TakeValue(const GS::UniString& line, const GS::UniString& key, GS::UniString& value) {
    const USize keyLength = key.GetLength();
    if (line.GetLength() <= keyLength || line.GetSubstring(0, keyLength) != key)
        return false;
    value = line.GetSubstring(keyLength, line.GetLength() - keyLength);
    value.Trim();
    return true;
}

} // namespace

double LeadingNumber(std::string_view text) {
    const double value = to_double(text);
    return std::isfinite(value) ? value : 0.0;
}

void ParseLocalOriginValues(std::string_view data, double& east, double& north) {
    east = 0.0;
    north = 0.0;
    const std::size_t first = data.find(LineFeed);
    if (first == std::string_view::npos)
        return;
    const std::size_t second = data.find(LineFeed, first + 1);
    if (second == std::string_view::npos)
        return;
    std::size_t next = 0;
    const auto northText = ValueAfterColon(data, second + 1, &next);
    if (!northText)
        return;
    north = LeadingNumber(*northText);
    const auto eastText = ValueAfterColon(data, next, &next);
    if (eastText)
        east = LeadingNumber(*eastText);
}

void ReadLocalOriginValues(IO::Location location, double& east, double& north) {
    east = 0.0;
    north = 0.0;
    try {
        if (const auto data = ReadWholeFile(location))
            ParseLocalOriginValues(*data, east, north);
    } catch (...) {
        // Memory exhaustion: the values stay 0.
        east = 0.0;
        north = 0.0;
    }
}

void ParseDatumInfo(std::string_view data, GS::UniString& datum, GS::UniString& projection,
                    GS::UniString& zone) {
    const GS::UniString DatumKey = GS::UniString::FromUtf8("H\xC3\xB8ydesystem:");
    const GS::UniString ProjectionKey = GS::UniString::FromUtf8("Kartprojeksjon:");
    const GS::UniString ZoneKey = GS::UniString::FromUtf8("Sone:");
    bool haveDatum = false, haveProjection = false, haveZone = false;
    std::size_t pos = 0;
    while (pos < data.size() && !(haveDatum && haveProjection && haveZone)) {
        const GS::UniString line = TrimmedLine(NextPiece(data, &pos));
        if (TakeValue(line, DatumKey, datum))
            haveDatum = true;
        else if (TakeValue(line, ProjectionKey, projection))
            haveProjection = true;
        else if (TakeValue(line, ZoneKey, zone))
            haveZone = true;
    }
}

void ReadDatumInfo(IO::Location location, GS::UniString& datum, GS::UniString& projection,
                   GS::UniString& zone) {
    try {
        if (const auto data = ReadWholeFile(location))
            ParseDatumInfo(*data, datum, projection, zone);
    } catch (...) {
        // Memory exhaustion while reading: what was found stays.
    }
}
