/*
 * Passes generated script text line by line to the host's open section, ending each line with
 * GS::EOL and cutting it so that text and line end together stay within MaxLineBytes.
 */
#include "gdl/GdlObjectBuilder.hpp"

#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The host takes a line of at most 994 bytes with its end of line.
constexpr std::size_t MaxLineBytes = 994;

} // namespace

void write_script_line(const char* text) {
    // strnlen stops at the bound, so the rest of an overlong text is not scanned; null becomes an
    // empty line.
    write_script_line(text, text == nullptr ? 0 : strnlen(text, MaxLineBytes));
}

void write_script_line(const char* text, std::size_t length) {
    char buffer[MaxLineBytes + 1];
    constexpr std::size_t eol = sizeof GS::EOL - 1;
    length = std::min(length, MaxLineBytes - eol);
    if (length > 0)
        std::memcpy(buffer, text, length);
    std::memcpy(buffer + length, GS::EOL, eol + 1);
    HostApi::WriteSection(static_cast<Int32>(length + eol), buffer);
}

void write_script_line_in_place(char* text, std::size_t length) {
    constexpr std::size_t eol = sizeof GS::EOL - 1;
    static_assert(eol <= ScriptLineEolRoom);
    length = std::min(length, MaxLineBytes - eol);
    // The zero byte is left out: the caller's spare room covers only the line end, and the host is
    // given the length.
    std::memcpy(text + length, GS::EOL, eol);
    HostApi::WriteSection(static_cast<Int32>(length + eol), text);
}

GSErrCode open_script_section(UInt32 type) {
    API::SectionHeader section{};
    section.type = type;
    return HostApi::OpenSection(section);
}
