// Numbers with a fixed count of decimals, as printf's "%.Nf" writes them in the C locale, without
// a printf per number: the pictures of a large project hold tens of millions of them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace HostSim {

namespace fixed_detail {

constexpr std::uint64_t Tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

} // namespace fixed_detail

// The most characters that WriteFixed writes (the largest double with 9 decimals).
constexpr std::size_t FixedMaxChars = 330;

// Writes `v` with `decimals` (0 to 9) digits after the point at `out`, rounded to the nearest and a
// tie to the even last digit, as printf rounds the exact value of the double; a negative value and
// -0.0 keep their sign even when they round to zero, and what is not finite is written as printf
// does. Returns the end of what it wrote, at most FixedMaxChars characters.
inline char* WriteFixed(char* out, double v, int decimals) {
    const std::uint64_t scale = fixed_detail::Tens[decimals];
    const double s = static_cast<double>(scale);
    const double a = std::fabs(v);
    // Below 2^51 the scaled value keeps its binary point, so its whole and its fraction are exact.
    if (!(a * s < 2251799813685248.0))
        return std::to_chars(out, out + FixedMaxChars, v, std::chars_format::fixed, decimals).ptr;
    std::uint64_t n = 0;
    if (a >= 0x1p-900) { // below, the scaled value is far from a half: it rounds to 0
        // a * s is exactly p + e; p's fraction r is exact and a multiple of p's last bit, as is 1/2,
        // so only a fraction of exactly 1/2 leaves the rounding to e, the part that p lost.
        const double p = a * s;
        const double e = std::fma(a, s, -p);
        const double whole = std::floor(p);
        const double r = p - whole;
        n = static_cast<std::uint64_t>(whole);
        if (r > 0.5 || (r == 0.5 && (e > 0.0 || (e == 0.0 && (n & 1) != 0))))
            ++n;
    }
    char tmp[40];
    char* const end = tmp + sizeof tmp;
    char* p = end;
    std::uint64_t rest = n;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0)
        *--p = '.';
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (std::signbit(v))
        *--p = '-';
    std::memcpy(out, p, static_cast<std::size_t>(end - p));
    return out + (end - p);
}

// Appends `v` as WriteFixed writes it.
inline void AppendFixed(std::string& out, double v, int decimals) {
    char tmp[FixedMaxChars];
    out.append(tmp, WriteFixed(tmp, v, decimals));
}

} // namespace HostSim
