/*
 * Loads "url.txt" into a table of key and value entries, then copies the first word of each
 * recognised key's value into the matching member. Members start empty and init does not clear
 * them, so a key absent from the file, or a failed read, leaves its member as it was.
 */
#include "shell/UrlIni.hpp"

#include <cstdio>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the value as "%s" would: leading white space skipped, the first word kept.
void FirstWord(const char* value, char* member) {
    const char* p = value;
    while (IsSpace(*p))
        ++p;
    std::size_t n = 0;
    // Stops at 1792 characters, leaving room for the NUL in a member of kUrlValueSize bytes. The
    // value "  a b" gives "a"; a blank one gives an empty member.
    while (p[n] != '\0' && !IsSpace(p[n]) && n + 1 < kUrlValueSize)
        ++n;
    std::memcpy(member, p, n);
    member[n] = '\0';
}

} // namespace

url_ini::url_ini() {
    for (auto& e : entries) {
        e.key[0] = '\0';
        e.value[0] = '\0';
    }
    for (char* m :
         {open_main, help_userguide_file_name, help_youtube_videos, help_terrain_data_web_url, support_main})
        m[0] = '\0';
    file_error_text[0] = '\0';
    error_text[0] = '\0';
}

bool url_ini::init() {
    error_text[0] = '\0';
    if (!MiniIniConfigRead(GS::UniString("url.txt"), false, entries, kUrlIniEntryCount, file_buffer,
                           kIniFileBufferSize, file_error_text)) {
        CopyPrefixed(error_text, sizeof error_text, "url_ini::init() / ", file_error_text);
        return false;
    }
    struct Key {
        const char* name;
        char* member;
    };
    const Key keys[] = {{"open_main", open_main},
                        {"help_userguide_file_name", help_userguide_file_name},
                        {"help_youtube_videos", help_youtube_videos},
                        {"help_terrain_data_web_url", help_terrain_data_web_url},
                        {"support_main", support_main}};
    // An empty key ends the table. The search does not stop at a match, so the last of several
    // equal keys wins.
    for (UInt32 i = 0; i < kUrlIniEntryCount && entries[i].key[0] != '\0'; ++i)
        for (const auto& k : keys)
            if (std::strcmp(entries[i].key, k.name) == 0)
                FirstWord(entries[i].value, k.member);
    return true;
}
