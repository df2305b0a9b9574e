#include "gdl/GdlText.hpp"

#include <charconv>
#include <cmath>

namespace gdl {

const char* const RuleLine =
    "! ------------------------------------------------------------------------------";

std::string fixed6(double value) {
    // GDL has no text for a value that is not a number or infinite, so a script never holds one:
    // such a value (a texture coordinate, a material value from a damaged model) is written as 0.
    if (!std::isfinite(value))
        return "0.000000";
    // 309 integer digits, a sign, a point and six decimals fit.
    char buffer[330];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string quoted_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return out;
}

std::string literal_name(std::string_view name) {
    std::size_t length = name.size();
    if (length > NameLimit) {
        length = NameLimit;
        // Step back over at most three continuation bytes so that no UTF-8 sequence is split.
        for (int i = 0; i < 3 && length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80; ++i)
            --length;
    }
    return quoted_text(name.substr(0, length));
}

} // namespace gdl
