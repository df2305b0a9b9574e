#include "shell/Numbers.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal magnitude of a number text that from_chars found out of range: positive means it
// overflowed, otherwise it underflowed. Counts integer digits after leading zeros, or the zeros
// after the point, and adds the exponent (clamped, so a huge exponent cannot wrap).
long long decimal_magnitude(std::string_view num) {
    std::size_t i = 0;
    long long lead = 0;
    bool seen_nonzero = false;
    long long int_digits = 0;
    while (i < num.size() && is_digit(num[i])) {
        if (num[i] != '0' || seen_nonzero) {
            seen_nonzero = true;
            ++int_digits;
        }
        ++i;
    }
    if (i < num.size() && num[i] == '.') {
        ++i;
        while (i < num.size() && is_digit(num[i])) {
            if (!seen_nonzero) {
                if (num[i] != '0')
                    seen_nonzero = true;
                else
                    --lead;
            }
            ++i;
        }
    }
    long long exponent = 0;
    if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < num.size() && (num[i] == '+' || num[i] == '-'))
            negative = num[i++] == '-';
        while (i < num.size() && is_digit(num[i])) {
            if (exponent < 1000000) // far beyond any double's range
                exponent = exponent * 10 + (num[i] - '0');
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    return (int_digits > 0 ? int_digits : lead) + exponent;
}

} // namespace

namespace {

// Exact powers of ten up to 10^22, the largest that a double holds exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of coordinates, "[-]digits[.digits]" with at most 15 significant digits and
// nothing after it but the end of the text: the mantissa and the power of ten are both exact
// doubles, so one correctly rounded division gives the same value as strtod. Anything else
// (exponents, long mantissas, trailing letters, hex, inf) answers false and takes the full path.
bool fast_decimal(std::string_view text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    const char* first = p;
    while (p < end && is_digit(*p)) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    digits = static_cast<int>(p - first);
    if (p < end && *p == '.') {
        ++p;
        const char* frac = p;
        while (p < end && is_digit(*p)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
        }
        fraction = static_cast<int>(p - frac);
    }
    // 15 digits keep the mantissa below 2^53; the fraction's power must be an exact double.
    if (p != end || digits + fraction == 0 || digits + fraction > 15 || fraction > 22)
        return false;
    const double value = static_cast<double>(mantissa) / exact_powers[fraction];
    out = negative ? -value : value;
    return true;
}

} // namespace

double to_double(std::string_view text) {
    double fast = 0.0;
    if (fast_decimal(text, fast))
        return fast;
    std::size_t i = 0;
    while (i < text.size() && is_space(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // from_chars takes no sign of its own here; "+-1" must stay 0 as atof reads it.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double value = 0.0;
    std::chars_format format = std::chars_format::general;
    if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        const char* hex = first + 2;
        if (hex < last && (std::isxdigit(static_cast<unsigned char>(*hex)) || *hex == '.')) {
            first = hex;
            format = std::chars_format::hex;
        }
    }
    const auto result = std::from_chars(first, last, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        if (format == std::chars_format::general &&
            decimal_magnitude(std::string_view(first, static_cast<std::size_t>(result.ptr - first))) <= 0)
            value = 0.0;
        else if (format == std::chars_format::hex &&
                 std::string_view(first, static_cast<std::size_t>(result.ptr - first)).find_first_of("pP") !=
                     std::string_view::npos &&
                 std::string_view(first, static_cast<std::size_t>(result.ptr - first)).find("-") !=
                     std::string_view::npos)
            value = 0.0;
        else
            value = std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::int32_t to_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate in 64 bits and stop growing past the 32-bit range, so no digit count can wrap.
    constexpr long long limit = 2147483648LL;
    long long magnitude = 0;
    while (i < text.size() && is_digit(text[i])) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        return magnitude >= limit ? std::numeric_limits<std::int32_t>::min()
                                  : static_cast<std::int32_t>(-magnitude);
    return magnitude >= limit ? std::numeric_limits<std::int32_t>::max()
                              : static_cast<std::int32_t>(magnitude);
}
