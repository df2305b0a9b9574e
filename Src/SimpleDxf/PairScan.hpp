#pragma once
// The pair reader's scanning of lines, inline in every reader of the sections. Only this code
// touches the reader's byte offsets; every load of bytes is checked against the end of the data.

#include "SimpleDxf/Fields.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SimpleDxf {
namespace scan {

// The exact code texts "0" to "999" as numbers; any other text (leading zero, sign, space
// inside, longer) is -1 and so matches no code a reader tests.
inline int code_number(std::string_view code) {
    if (code.empty() || code.size() > 3 || (code.size() > 1 && code[0] == '0'))
        return -1;
    int n = 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// From `i`, where a line's characters end: steps over CR, then LF, and counts a line end in
// `lines` when either was there. Returns where the next line begins.
[[gnu::always_inline]] inline std::size_t step_over_line_end(const unsigned char* data, std::size_t size,
                                                             std::size_t i, std::int32_t& lines) {
    if (i < size) {
        if (data[i] == '\r') {
            ++lines;
            ++i;
            if (i < size && data[i] == '\n')
                ++i;
        } else if (data[i] == '\n') {
            ++lines;
            ++i;
        }
    }
    return i;
}

// Takes one line from `pos`: up to the first CR or LF or Reader::max_line characters, then steps
// over CR, then LF. The text is the part before the first NUL, trimmed; it stays a view into the
// data, so no line is copied. `lines` counts the line ends stepped over.
[[gnu::always_inline]] inline std::string_view take_line(const unsigned char* data, std::size_t size,
                                                         std::size_t& pos, std::int32_t& lines) {
    const std::size_t start = pos;
    const std::size_t limit = size - pos > Reader::max_line ? pos + Reader::max_line : size;
    std::size_t i = pos;
#if defined(__SSE2__)
    // Sixteen bytes at a time to the first control byte up to CR (LF, CR or NUL among them); a
    // block is loaded only when all sixteen bytes lie inside the data and inside the line limit,
    // so a long line costs no more than the 1024 characters it yields.
    const __m128i thirteen = _mm_set1_epi8(13);
    while (i + 16 <= limit) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, thirteen), block));
        if (mask != 0) {
            i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            break;
        }
        i += 16;
    }
#endif
    std::size_t text_end = std::string_view::npos;
    while (i < limit) {
        const unsigned char c = data[i];
        if (c <= '\r') {
            if (c == '\n' || c == '\r')
                break;
            if (c == 0 && text_end == std::string_view::npos)
                text_end = i;
        }
        ++i;
    }
    if (text_end == std::string_view::npos)
        text_end = i;
    pos = step_over_line_end(data, size, i, lines);
    std::size_t b = start;
    while (b < text_end && is_space(data[b]))
        ++b;
    while (text_end > b && is_space(data[text_end - 1]))
        --text_end;
    return std::string_view(reinterpret_cast<const char*>(data) + b, text_end - b);
}

// The usual code line, spaces and one to three digits ending at CR, LF or the end of the data,
// read in one step with its number. Any other line answers false and leaves `pos` unchanged, for
// take_line to read by the general rules.
[[gnu::always_inline]] inline bool take_code_line(const unsigned char* data, std::size_t size,
                                                  std::size_t& pos, std::string_view& code, int& number,
                                                  std::int32_t& lines) {
    std::size_t i = pos;
    while (i < size && data[i] == ' ')
        ++i;
    const std::size_t first = i;
    int n = 0;
    while (i < size && i - first < 3 && data[i] >= '0' && data[i] <= '9') {
        n = n * 10 + (data[i] - '0');
        ++i;
    }
    const std::size_t digits = i - first;
    if (digits == 0 || (digits > 1 && data[first] == '0') || i - pos > Reader::max_line)
        return false;
    if (i < size && data[i] != '\r' && data[i] != '\n')
        return false;
    code = std::string_view(reinterpret_cast<const char*>(data) + first, digits);
    number = n;
    pos = step_over_line_end(data, size, i, lines);
    return true;
}

} // namespace scan

[[gnu::always_inline]] inline bool Reader::next_pair() {
    const std::size_t size = bytes.size();
    std::size_t pos = static_cast<std::size_t>(position);
    std::int32_t lines = lines_; // in a register while the pair is scanned
    pair.line = lines + 1;
    if (pos >= size) {
        pair.code = {};
        pair.value = {};
        code_ = -1;
        return false;
    }
    const unsigned char* data = bytes.data();
    if (!scan::take_code_line(data, size, pos, pair.code, code_, lines)) {
        pair.code = scan::take_line(data, size, pos, lines);
        code_ = scan::code_number(pair.code);
    }
    pair.value = scan::take_line(data, size, pos, lines);
    lines_ = lines;
    position = static_cast<std::int32_t>(pos);
    return true;
}

// Stores every pair after the start pair, by the kind's table, up to the next code-0 pair, which
// stays current.
template <const auto& Table, class T> bool Reader::read_fields(T& target) {
    for (;;) {
        if (!next_pair())
            return false;
        if (code_ == 0)
            return true;
        store_field<Table>(target, code_, pair.value);
    }
}

} // namespace SimpleDxf
