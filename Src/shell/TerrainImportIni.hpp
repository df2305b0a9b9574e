// terrain_import_ini: the defaults of every import, kept in "terrainsettings.txt".
// The add-on's own copy lies next to it and is only read; the user's copy in the folder
// "Tibrova" of the common documents folder replaces it when present and is the one written.
#pragma once

#include "shell/MiniIni.hpp"

#include <cstddef>

inline constexpr const char def_terrain_import_foldername_app[] = "Tibrova";
inline constexpr const char def_terrain_import_filename_ini[] = "terrainsettings.txt";

constexpr int kImportCategoryCount = 7;          // import_category 0 to 6
constexpr UInt32 kTerrainIniEntryCount = 60;     // slots of the file
constexpr UInt32 kIniFileBufferSize = 0x4000000; // 64 MiB, the whole-file buffer
constexpr UInt32 kIniTextSize = 8192;
constexpr UInt32 kFolderTextSize = 897;
// The hex form of the folder fills one value of at most 1791 characters: 895 bytes.
constexpr UInt32 kMaxFolderBytes = (kMiniIniValueSize - 1) / 2;
constexpr int kTerrainIniKeyCount = 53;

// Writes prefix and text into a buffer of `size` bytes, cut to fit; always NUL-terminated.
void CopyPrefixed(char* out, std::size_t size, const char* prefix, const char* text);

class terrain_import_ini {
public:
    MiniIniEntry entries[kTerrainIniEntryCount];
    unsigned char file_buffer[kIniFileBufferSize];
    char file_error_text[kIniTextSize];
    Int32 include_values[kImportCategoryCount + 1];
    char folder_text[kFolderTextSize];
    char error_text[kIniTextSize];
    bool ini_import[kImportCategoryCount];
    Int16 ini_pen[kImportCategoryCount];
    Int16 ini_fill[kImportCategoryCount];
    Int16 ini_fillpen[kImportCategoryCount];
    Int16 ini_bckgrnd[kImportCategoryCount];
    Int16 ini_surface[kImportCategoryCount];
    Int16 ini_layer[kImportCategoryCount];
    bool include_customs_2d;
    Int16 customs_2d_pen;
    Int16 customs_2d_layer;
    GS::UniString user_import_folder;
    // The user's copy exists and holds something, but init could not read it: the object holds
    // the defaults, error_text says why, and save does not replace that copy.
    bool user_copy_unreadable;

    terrain_import_ini();
    ~terrain_import_ini();
    terrain_import_ini(const terrain_import_ini&) = delete;
    terrain_import_ini& operator=(const terrain_import_ini&) = delete;

    void reset();
    // 1 when the settings were loaded (the add-on's copy, then the user's copy over it), else 0.
    Int32 init();
    // Resets, then reads one settings file.
    bool init_loader(GS::UniString path, bool absolute);
    // 1 when the user's copy was written, else 0 with error_text. A user's copy that init could
    // not read is not replaced.
    Int32 save();
    // Copies include flags and attribute sets from source (all), or only the attribute sets of
    // the categories included here (not all). The import folder is never copied.
    void merge(const terrain_import_ini& source, bool all);

    // Two upper-case hex digits per byte, high half first; output holds outputSize bytes.
    // False (and an empty output) when the text does not fit.
    static bool hex_encode(const char* bytes, char* output, std::size_t outputSize);
    // The bytes of a hex text. False, with an empty output, for an odd length, a character that
    // is not a hex digit, a decoded NUL byte or an output that would not fit.
    static bool hex_decode(const char* text, char* output, std::size_t outputSize);

    // The 53 keys in file order.
    static const char* Key(int index);

private:
    void apply_entry(const char* key, const char* value);
    void fill_entries();
};
