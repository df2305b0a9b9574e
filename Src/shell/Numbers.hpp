// Number conversion of the values of outside files (the DXF reader's group values, the local-origin
// file's numbers), independent of the locale, never failing and never throwing.
#pragma once

#include <cstdint>
#include <string_view>

// True for the six ASCII white-space characters; bytes from 128 up are not white space.
inline bool is_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The longest leading number of `text` as atof reads it in the "C" locale (white space, sign,
// decimal or hexadecimal digits, exponent, inf, nan); 0 when the text does not begin with one.
double to_double(std::string_view text);

// The longest leading integer of `text` as atoi reads it, clamped to the 32-bit range.
std::int32_t to_int(std::string_view text);
