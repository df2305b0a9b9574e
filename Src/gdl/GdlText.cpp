#include "gdl/GdlText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gdl {

const char* const RuleLine =
    "! ------------------------------------------------------------------------------";

char* write_fixed6(char* out, double value) {
    // GDL has no text for a value that is not a number or infinite, so a script never holds one:
    // such a value (a texture coordinate, a material value from a damaged model) is written as 0.
    if (!std::isfinite(value)) {
        static constexpr char zero[] = "0.000000";
        return std::copy(zero, zero + sizeof zero - 1, out);
    }
    return std::to_chars(out, out + Fixed6Room, value, std::chars_format::fixed, 6).ptr;
}

std::string fixed6(double value) {
    char buffer[Fixed6Room];
    return std::string(buffer, write_fixed6(buffer, value));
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
