#include "gdl/GdlText.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gdl {

const char* const RuleLine =
    "! ------------------------------------------------------------------------------";

namespace {

constexpr char TwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of n < 100 just before `end`.
char* two_digits_before(char* end, unsigned n) {
    end[-2] = TwoDigits[2 * n];
    end[-1] = TwoDigits[2 * n + 1];
    return end - 2;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;

// |value| times 10^6 rounded to the nearest integer, ties to even, computed exactly from the
// value's bits; false where that does not fit in 63 bits (|value| of 2^43 and more).
bool scaled_millionths(double value, std::uint64_t* scaled) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (field != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = field - 1075;
    }
    // |value| = mantissa * 2^exponent with mantissa < 2^53: the product with 10^6 is below 2^73,
    // so a shift of 10 or more leaves less than 2^63, and one of 74 or more leaves less than half.
    if (exponent > -10)
        return false;
    const int shift = -exponent;
    if (shift >= 74) {
        *scaled = 0;
        return true;
    }
    const Wide product = static_cast<Wide>(mantissa) * 1000000u;
    auto q = static_cast<std::uint64_t>(product >> shift);
    const Wide rest = product - (static_cast<Wide>(q) << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    // Without a branch: the rounding direction of such values is as good as random.
    q += static_cast<std::uint64_t>((rest > half) | ((rest == half) & ((q & 1) != 0)));
    *scaled = q;
    return true;
}
#else
bool scaled_millionths(double, std::uint64_t*) {
    return false;
}
#endif

} // namespace

char* write_fixed6(char* out, double value) {
    // GDL has no text for a value that is not a number or infinite, so a script never holds one:
    // such a value (a texture coordinate, a material value from a damaged model) is written as 0.
    if (!std::isfinite(value)) {
        static constexpr char zero[] = "0.000000";
        return std::copy(zero, zero + sizeof zero - 1, out);
    }
    // Script values are mostly coordinates and unit normals: those are written from the exactly
    // rounded count of millionths; the rest goes the general way.
    std::uint64_t scaled = 0;
    if (!scaled_millionths(value, &scaled))
        return std::to_chars(out, out + Fixed6Room, value, std::chars_format::fixed, 6).ptr;
    // Written backwards from the last decimal (at most 20 bytes), then copied as one block of
    // CopyBytes; the sign is put and counted without a branch.
    constexpr std::size_t CopyBytes = 24;
    char text[2 * CopyBytes];
    char* const end = text + CopyBytes;
    const auto fraction = static_cast<unsigned>(scaled % 1000000);
    char* p = two_digits_before(end, fraction % 100);
    p = two_digits_before(p, fraction / 100 % 100);
    p = two_digits_before(p, fraction / 10000);
    *--p = '.';
    std::uint64_t whole = scaled / 1000000;
    while (whole >= 100) {
        p = two_digits_before(p, static_cast<unsigned>(whole % 100));
        whole /= 100;
    }
    if (whole >= 10)
        p = two_digits_before(p, static_cast<unsigned>(whole));
    else
        *--p = static_cast<char>('0' + whole);
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    static_assert(CopyBytes + 1 <= Fixed6Room);
    std::memcpy(out, p, CopyBytes);
    return out + (end - p);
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
