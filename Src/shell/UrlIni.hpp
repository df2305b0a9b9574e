// url_ini: the links of the add-on and the name of its user guide, read from "url.txt" next
// to the add-on for one command.
#pragma once

#include "shell/MiniIni.hpp"
#include "shell/TerrainImportIni.hpp"

constexpr UInt32 kUrlIniEntryCount = 40;
constexpr UInt32 kUrlValueSize = 1793;

class url_ini {
public:
    MiniIniEntry entries[kUrlIniEntryCount];
    unsigned char file_buffer[kIniFileBufferSize];
    char file_error_text[kIniTextSize];
    char error_text[kIniTextSize];
    char open_main[kUrlValueSize];
    char help_userguide_file_name[kUrlValueSize];
    char help_youtube_videos[kUrlValueSize];
    char help_terrain_data_web_url[kUrlValueSize];
    char support_main[kUrlValueSize];

    url_ini();
    url_ini(const url_ini&) = delete;
    url_ini& operator=(const url_ini&) = delete;

    // True when "url.txt" was read; each known key's value is taken up to its first blank.
    bool init();
};
