/*
 * Expands a printf-style format against a va_list one conversion at a time, so that the text of
 * each value can be collected beside the full output. FormatValues copies plain characters,
 * rebuilds each specification with star widths replaced by their numbers, and picks the argument
 * type from the conversion letter and length. Spec then has snprintf convert that single value.
 * Arguments are consumed strictly in format order, so a format that disagrees with the passed
 * types spoils that value and the ones after it.
 */
#include "Printf.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace HostSim {

namespace {

// The count from snprintf leaves out the terminator, so 255 characters still fit the small buffer,
// while 256 take the second pass with 257 bytes. A negative count, an encoding error, gives empty
// text.
template <class T> std::string Spec(const std::string& spec, T value) {
    char small[256];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

} // namespace

// The caller owns va_start and va_end and must not read from args after this call. values may be
// null; otherwise texts are appended with their padding, so "%-5d" with 42 adds "42   ".
std::string FormatValues(const std::string& format, va_list args, std::vector<std::string>* values) {
    std::string out;
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        std::string spec = "%";
        ++i;
        while (i < n && std::strchr("-+ #0", format[i]) != nullptr)
            spec.push_back(format[i++]);
        // A star takes an int from args ahead of the value itself. A negative width works as a
        // left-align flag: -8 turns "%*d" into "%-8d".
        if (i < n && format[i] == '*') {
            spec += std::to_string(va_arg(args, int));
            ++i;
        } else {
            while (i < n && format[i] >= '0' && format[i] <= '9')
                spec.push_back(format[i++]);
        }
        if (i < n && format[i] == '.') {
            spec.push_back(format[i++]);
            if (i < n && format[i] == '*') {
                spec += std::to_string(va_arg(args, int));
                ++i;
            } else {
                while (i < n && format[i] >= '0' && format[i] <= '9')
                    spec.push_back(format[i++]);
            }
        }
        std::string length;
        while (i < n && std::strchr("hlLqjzt", format[i]) != nullptr)
            length.push_back(format[i++]);
        // The format ended inside a specification, so what was gathered is output as text and not
        // listed: "50%" stays "50%".
        if (i >= n) {
            out += spec + length;
            break;
        }
        const char conv = format[i++];
        std::string text;
        switch (conv) {
        // Short and char values arrive promoted to int, so they are read as int and then narrowed.
        case 'd':
        case 'i':
            if (length == "ll" || length == "j" || length == "q")
                text = Spec(spec + "lld", va_arg(args, long long));
            else if (length == "l" || length == "z" || length == "t")
                text = Spec(spec + "ld", va_arg(args, long));
            else if (length == "h")
                text = Spec(spec + "hd", static_cast<short>(va_arg(args, int)));
            else if (length == "hh")
                text = Spec(spec + "hhd", static_cast<signed char>(va_arg(args, int)));
            else
                text = Spec(spec + "d", va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const std::string cs(1, conv);
            if (length == "ll" || length == "j" || length == "q")
                text = Spec(spec + "ll" + cs, va_arg(args, unsigned long long));
            else if (length == "l" || length == "z" || length == "t")
                text = Spec(spec + "l" + cs, va_arg(args, unsigned long));
            else
                text = Spec(spec + cs, va_arg(args, unsigned int));
            break;
        }
        case 'c':
            text = Spec(spec + "c", va_arg(args, int));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            text = Spec(spec + "s", s == nullptr ? "(null)" : s);
            break;
        }
        case 'p':
            text = Spec(spec + "p", va_arg(args, void*));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L")
                text = Spec(spec + "L" + std::string(1, conv), va_arg(args, long double));
            else
                text = Spec(spec + std::string(1, conv), va_arg(args, double));
            break;
        // An unknown letter consumes no argument; its specification is output and listed as it
        // stands.
        default:
            text = spec + length + std::string(1, conv);
            break;
        }
        if (values != nullptr)
            values->push_back(text);
        out += text;
    }
    return out;
}

} // namespace HostSim
