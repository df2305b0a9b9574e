// Feeds arbitrary bytes to the key=value parser, to the hex decoder of the import folder and,
// as a whole settings file, to the settings loader. Every stored key and value must be a
// text ended within its slot; decoded folders must end within their buffer.
#include "shell/MiniIni.hpp"
#include "shell/TerrainImportIni.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void ParseAsEntries(const unsigned char* data, std::size_t size) {
    constexpr UInt32 kSlots = 60;
    static std::unique_ptr<MiniIniEntry[]> table(new MiniIniEntry[kSlots]);
    for (UInt32 i = 0; i < kSlots; ++i)
        table[i].key[0] = table[i].value[0] = '\0';
    const UInt32 stored = MiniIniParse(data, static_cast<UInt32>(size), table.get(), kSlots);
    if (stored > kSlots)
        std::abort();
    for (UInt32 i = 0; i < stored; ++i) {
        // Keys and values are bytes and may hold NUL themselves; each must end within its slot.
        if (std::memchr(table[i].key, 0, kMiniIniKeySize) == nullptr ||
            std::memchr(table[i].value, 0, kMiniIniValueSize) == nullptr)
            std::abort();
    }
}

void DecodeAsFolder(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    char folder[kFolderTextSize];
    if (terrain_import_ini::hex_decode(text.c_str(), folder, sizeof folder) &&
        strnlen(folder, sizeof folder) >= sizeof folder)
        std::abort();
}

void LoadAsSettingsFile(const unsigned char* data, std::size_t size) {
    static std::unique_ptr<terrain_import_ini> settings(new terrain_import_ini);
    static const std::string path = "/tmp/fuzz_text_" + std::to_string(::getpid()) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    settings->init_loader(GS::UniString::FromUtf8(path), true);
    if (strnlen(settings->error_text, sizeof settings->error_text) >= sizeof settings->error_text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    ParseAsEntries(data, size);
    DecodeAsFolder(data, size);
    LoadAsSettingsFile(data, size);
    return 0;
}
