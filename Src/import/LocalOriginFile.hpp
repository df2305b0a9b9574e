// The key reader of the package's local-origin file "Lokalt nullpunkt.txt": UTF-8 text, one
// "key value" entry a line, the keys spelled exactly at the start of a line.
#pragma once

#include "GS/UniString.hpp"
#include "IO/Location.hpp"

#include <optional>
#include <string>
#include <string_view>

// The numbers that can be a local origin: a latitude within [-90, 90] degrees, a longitude
// within [-180, 180] degrees, and an east and a north within 10^8 m of zero. East and north are
// metres of a map projection: real ones lie below 4 * 10^7 m (the earth's circumference), also
// with a zone number put in front of the east (32 500 000); a value beyond the bound is a fault.
constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
constexpr double kOriginCoordinateLimit = 1e8;

// What the file gives; a value is present when its key was found with a usable value.
struct LocalOriginKeys {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> east;
    std::optional<double> north;
    // The first number of each key that lay outside its bound, as written (UTF-8). Its line is
    // ignored, as a line without a number is.
    std::optional<std::string> refused_latitude;
    std::optional<std::string> refused_longitude;
    std::optional<std::string> refused_east;
    std::optional<std::string> refused_north;
    std::optional<GS::UniString> coordinate_system;
    std::optional<GS::UniString> vertical_datum;
    std::optional<GS::UniString> map_projection;
    std::optional<GS::UniString> zone;

    bool HasAny() const;
    bool HasAll() const;
};

// The longest number that begins `text`, read as strtod reads it in the "C" locale (white space,
// sign, decimal or hexadecimal digits, exponent). False when no number begins it, when it lies
// outside the range of a double (too large, or too small to be held other than as zero or
// denormal) and when it reads as infinite or NaN.
bool ReadLocalOriginNumber(std::string_view text, double* value);

// Cuts bytes into the pieces that a line reader with a 100-byte buffer gives: a piece ends after
// a line feed or after 99 bytes, and the last piece ends with the data. Feed the data in any
// number of parts, then Finish; each piece goes to the callable, which answers false to stop.
class LinePieceSplitter {
public:
    static constexpr std::size_t kPieceBytes = 99;

    template <class Emit> bool Feed(std::string_view data, Emit&& emit) {
        for (char c : data) {
            piece_[length_++] = c;
            if (c == '\n' || length_ == kPieceBytes) {
                const std::string_view piece(piece_, length_);
                length_ = 0;
                if (!emit(piece))
                    return false;
            }
        }
        return true;
    }
    template <class Emit> void Finish(Emit&& emit) {
        if (length_ > 0) {
            const std::string_view piece(piece_, length_);
            length_ = 0;
            emit(piece);
        }
    }

private:
    char piece_[kPieceBytes] = {};
    std::size_t length_ = 0;
};

// Reads the file's pieces one after another: Take answers false once every key has been found,
// and reading should then stop.
class LocalOriginKeyReader {
public:
    bool Take(std::string_view piece);
    const LocalOriginKeys& Keys() const { return keys_; }

private:
    void TakeLine(const GS::UniString& line);
    LocalOriginKeys keys_;
    bool first_ = true;
};

// The keys of a whole file's bytes.
LocalOriginKeys ReadLocalOriginKeys(std::string_view data);

// Opens the file through the host's file library and reads its keys; false (and nothing read)
// when the location is empty or the file cannot be opened. A read that fails part way keeps what
// the bytes before it gave.
bool ReadLocalOriginFile(const IO::Location& location, LocalOriginKeys* keys);
