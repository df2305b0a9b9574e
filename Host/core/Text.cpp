/*
 * Converts between text and numbers, and checks texts for settings. The parsers accept the whole
 * text or nothing, so "12x" gives no value, and the checks build on them.
 */
#include "Text.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace HostSim {

// Padded to eight digits: 255 gives "0x000000FF".
std::string Hex(UInt32 value) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", value);
    return b;
}

std::optional<Int64> ParseInteger(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno only on failure, so an old value must be cleared to detect overflow.
    errno = 0;
    char* end = nullptr;
    // Base 0 reads the prefix: "0x1F" is 31 and "010" is 8.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;
    return static_cast<Int64>(v);
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return v;
}

// Empty parts are kept: "a,,b" gives three, and an empty text gives one.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

bool IsInteger(const std::string& text) {
    return ParseInteger(text).has_value();
}

bool IsFlag(const std::string& text) {
    return text == "0" || text == "1";
}

// Empty parts are no numbers, so "1,,2" and an empty text fail.
bool IsNumberList(const std::string& text) {
    for (const auto& item : Split(text, ','))
        if (!ParseNumber(item))
            return false;
    return true;
}

std::string FixedText(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
}

} // namespace HostSim
