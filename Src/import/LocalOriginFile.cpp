/*
 * Reads the known "key: value" lines of a local origin text into optional fields. The text comes
 * from memory or from a file in blocks; either way a splitter cuts it into pieces, and the reader
 * trims each one and matches it against a key table. Reading stops early once all eight keys have
 * a value. Number keys are checked against a bound, while the other keys keep their text as it
 * stands.
 */
#include "import/LocalOriginFile.hpp"

#include "IO/File.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

enum class KeyKind { Latitude, Longitude, East, North, CoordinateSystem, VerticalDatum, MapProjection, Zone };

struct KeyRule {
    const char* key; // UTF-8
    // Larger than the key itself, so a key without a value is passed over. "Global lat:" has 11
    // characters and needs 13: "Global lat: 5" is just long enough, "Global lat:5" is not.
    USize minLength; // of the whole trimmed line, in characters
    KeyKind kind;
};

// Tried in this order; the first key that matches takes the line.
const KeyRule kKeys[] = {
    {"Global lat:", 13, KeyKind::Latitude},
    {"Global lon:", 13, KeyKind::Longitude},
    {"Globalt nullpunkt \xC3\xB8st:", 24, KeyKind::East},
    {"Globalt nullpunkt nord:", 25, KeyKind::North},
    {"Koordinatsystem:", 17, KeyKind::CoordinateSystem},
    {"H\xC3\xB8ydesystem:", 13, KeyKind::VerticalDatum},
    {"Kartprojeksjon:", 16, KeyKind::MapProjection},
    {"Sone:", 6, KeyKind::Zone},
};

} // namespace

// Refused values do not count here, so a text whose only known line is out of bounds gives false.
bool LocalOriginKeys::HasAny() const {
    return latitude || longitude || east || north || coordinate_system || vertical_datum || map_projection ||
           zone;
}

// This is the stop condition for reading. A key with only a refused value is still open, so the
// text is then read on to its end.
bool LocalOriginKeys::HasAll() const {
    return latitude && longitude && east && north && coordinate_system && vertical_datum && map_projection &&
           zone;
}

// Reads a number at the start of the text and ignores what follows it: "59.91 N" gives 59.91. On
// failure *value is left as it was.
bool ReadLocalOriginNumber(std::string_view text, double* value) {
    std::size_t i = 0;
    // std::from_chars skips no white space and accepts no plus sign, so both are consumed here.
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // Only digits or a point begin a finite number; this also keeps out "inf" and "nan".
    if (first == last || !(IsDigit(*first) || *first == '.'))
        return false;
    std::chars_format format = std::chars_format::general;
    // std::from_chars takes hexadecimal digits without their prefix, so "0x" is removed, but only
    // if a digit follows. "-0x1A" gives -26, while "0xg" is read as a plain 0.
    if (last - first >= 3 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (IsHexDigit(first[2]) || (first[2] == '.' && last - first >= 4 && IsHexDigit(first[3])))) {
        first += 2;
        format = std::chars_format::hex;
    }
    double number = 0.0;
    const auto result = std::from_chars(first, last, number, format);
    if (result.ec != std::errc())
        return false; // no number, or one out of range
    if (!std::isfinite(number))
        return false;
    if (number != 0.0 && std::fabs(number) < std::numeric_limits<double>::min())
        return false; // underflow, which strtod reports as a range error
    *value = negative ? -number : number;
    return true;
}

// Returns whether more pieces are wanted; false tells the splitter's caller to stop.
bool LocalOriginKeyReader::Take(std::string_view piece) {
    if (keys_.HasAll())
        return false;
    // A line reader's buffer ends at the first zero byte.
    if (const void* zero = std::memchr(piece.data(), 0, piece.size()))
        piece = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - piece.data()));
    if (first_) {
        first_ = false;
        // Only the first piece can carry the UTF-8 byte order mark; left in place, it would keep
        // the first line from matching its key.
        if (piece.size() > 3 && piece.substr(0, 3) == "\xEF\xBB\xBF")
            piece.remove_prefix(3);
    }
    GS::UniString line = GS::UniString::FromUtf8(piece);
    line.Trim(u'\n');
    line.Trim(u'\r');
    line.Trim();
    TakeLine(line);
    return !keys_.HasAll();
}

// A key must stand at the very start of the trimmed line, with its case as in the table. A
// repeated key replaces the earlier value for as long as the reader still takes lines.
void LocalOriginKeyReader::TakeLine(const GS::UniString& line) {
    for (const KeyRule& rule : kKeys) {
        const GS::UniString key = GS::UniString::FromUtf8(rule.key);
        if (line.GetLength() < rule.minLength || !line.BeginsWith(key))
            continue;
        GS::UniString text = line.GetSubstring(key.GetLength(), line.GetLength() - key.GetLength());
        text.Trim();
        // The switch sets either number, with refused and limit, or words; the code after it tells
        // the two cases apart by whether number is null.
        std::optional<double>* number = nullptr;
        std::optional<std::string>* refused = nullptr;
        double limit = 0.0;
        std::optional<GS::UniString>* words = nullptr;
        switch (rule.kind) {
        case KeyKind::Latitude:
            number = &keys_.latitude, refused = &keys_.refused_latitude, limit = kLatitudeLimit;
            break;
        case KeyKind::Longitude:
            number = &keys_.longitude, refused = &keys_.refused_longitude, limit = kLongitudeLimit;
            break;
        case KeyKind::East:
            number = &keys_.east, refused = &keys_.refused_east, limit = kOriginCoordinateLimit;
            break;
        case KeyKind::North:
            number = &keys_.north, refused = &keys_.refused_north, limit = kOriginCoordinateLimit;
            break;
        case KeyKind::CoordinateSystem:
            words = &keys_.coordinate_system;
            break;
        case KeyKind::VerticalDatum:
            words = &keys_.vertical_datum;
            break;
        case KeyKind::MapProjection:
            words = &keys_.map_projection;
            break;
        case KeyKind::Zone:
            words = &keys_.zone;
            break;
        }
        if (number != nullptr) {
            const std::string bytes = text.ToUtf8();
            double value = 0.0;
            // A value that is no number, or one beyond its key's bound, leaves the line without
            // effect.
            if (!ReadLocalOriginNumber(bytes, &value))
                return;
            // The bound itself is allowed. A value beyond it leaves an earlier accepted number in
            // place, and only the first such text is kept as refused.
            if (std::fabs(value) <= limit)
                *number = value;
            else if (!*refused)
                *refused = bytes;
        } else {
            *words = text;
        }
        return;
    }
}

LocalOriginKeys ReadLocalOriginKeys(std::string_view data) {
    LocalOriginKeyReader reader;
    LinePieceSplitter splitter;
    auto take = [&reader](std::string_view piece) { return reader.Take(piece); };
    // Finish hands over a last line that has no line end; it is skipped when the reader has
    // already stopped.
    if (splitter.Feed(data, take))
        splitter.Finish(take);
    return reader.Keys();
}

// False means the file could not be opened, and *keys is then untouched. True says only that it
// was opened: the keys may be incomplete or all absent, so the caller must check them.
bool ReadLocalOriginFile(const IO::Location& location, LocalOriginKeys* keys) {
    if (location.IsEmpty())
        return false;
    IO::File file(location);
    if (file.GetStatus() != NoError || file.Open(IO::File::ReadMode) != NoError)
        return false;
    LocalOriginKeyReader reader;
    LinePieceSplitter splitter;
    auto take = [&reader](std::string_view piece) { return reader.Take(piece); };
    char block[4096];
    for (;;) {
        USize read = 0;
        const GSErrCode err = file.ReadBin(block, sizeof block, &read);
        // The bytes are used before the error is looked at, so what arrived together with a
        // failure still counts. Since read starts at 0, a failure that delivers nothing feeds an
        // empty piece of data.
        if (!splitter.Feed(std::string_view(block, read), take))
            break; // every key found
        if (err != NoError)
            break; // the pieces before the failure count; a piece left half read does not
        // Zero bytes without an error is the end of the file, the one case where an unfinished
        // last line is complete.
        if (read == 0) {
            splitter.Finish(take);
            break;
        }
    }
    file.Close();
    *keys = reader.Keys();
    return true;
}
