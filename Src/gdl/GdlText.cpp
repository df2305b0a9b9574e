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
    std::memcpy(end - 2, TwoDigits + 2 * n, 2);
    return end - 2;
}

constexpr std::uint64_t PowersOfTen[] = {1u,
                                         10u,
                                         100u,
                                         1000u,
                                         10000u,
                                         100000u,
                                         1000000u,
                                         10000000u,
                                         100000000u,
                                         1000000000u,
                                         10000000000u,
                                         100000000000u,
                                         1000000000000u,
                                         10000000000000u,
                                         100000000000000u,
                                         1000000000000000u,
                                         10000000000000000u,
                                         100000000000000000u,
                                         1000000000000000000u,
                                         10000000000000000000u};

// The count of decimal digits of n, 1 for 0: from the count of its bits (1233 / 4096 is just
// above log10(2)), one less where n is below the power of ten that guess reaches.
int decimal_digits(std::uint64_t n) {
    const std::uint64_t m = n | 1;
    const auto guess = static_cast<int>((std::bit_width(m) * 1233) >> 12);
    return guess + 1 - (m < PowersOfTen[guess] ? 1 : 0);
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
    // Written straight into place, backwards from the last decimal, once the length is known: text
    // built elsewhere and copied on would be read back while its bytes are still being stored. The
    // sign is put and counted without a branch.
    const std::uint64_t whole = scaled / 1000000;
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    char* const end = out + decimal_digits(whole) + 7;
    const auto fraction = static_cast<unsigned>(scaled % 1000000);
    char* p = two_digits_before(end, fraction % 100);
    p = two_digits_before(p, fraction / 100 % 100);
    p = two_digits_before(p, fraction / 10000);
    *--p = '.';
    std::uint64_t rest = whole;
    while (rest >= 100) {
        p = two_digits_before(p, static_cast<unsigned>(rest % 100));
        rest /= 100;
    }
    if (rest >= 10)
        two_digits_before(p, static_cast<unsigned>(rest));
    else
        p[-1] = static_cast<char>('0' + rest);
    return end;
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
