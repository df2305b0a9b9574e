// The two gates of every generated script line: one number formatter and one text quoter.
#pragma once

#include <string>
#include <string_view>

namespace gdl {

// A number with six decimals as "%f" prints it in the C locale ("-0.000000" for minus zero),
// whatever the process's locale; a value that is not finite is written as 0 ("0.000000").
std::string fixed6(double value);

// Room that write_fixed6 needs: 309 integer digits, a sign, a point and six decimals.
constexpr std::size_t Fixed6Room = 330;
// The text of fixed6(value) written at `out`, which has room for Fixed6Room bytes; gives the end.
// The bytes after the end, inside that room, may be overwritten too.
char* write_fixed6(char* out, double value);

// Longest name part, in bytes, that a material or texture name keeps in a script.
constexpr std::size_t NameLimit = 128;

// A text fit for the inside of a GDL string literal: a double quote becomes a single quote and
// every byte below 0x20 a blank; nothing else changes.
std::string quoted_text(std::string_view text);

// A name from a model for a string literal: cut to NameLimit bytes (never inside a UTF-8
// sequence), then quoted as above. Definitions and references use it alike, so they match.
std::string literal_name(std::string_view name);

// The rule line of every script: "!", a blank and 78 hyphens.
extern const char* const RuleLine;

} // namespace gdl
