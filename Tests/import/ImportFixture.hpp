// A folder tree of unpacked projects and the settings that point at it.
#pragma once

#include "Hostsim.hpp"
#include "import/ImportFolderScan.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/TerrainImportIni.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace ImportTest {

class ImportFolder {
public:
    ImportFolder() : imports(dir.Path() / "imports") {
        std::filesystem::create_directories(imports);
        config->user_import_folder = GS::UniString::FromUtf8(imports.string());
        for (int c = 0; c < kImportCategoryCount; ++c)
            config->ini_import[c] = true;
        config->include_customs_2d = true;
        scan->settings = config.get();
    }
    // Files below the import folder, each path relative to it; a path ending in "/" is a folder.
    void Make(const std::vector<std::string>& paths) const {
        for (const auto& p : paths) {
            const std::filesystem::path full = imports / p;
            if (!p.empty() && p.back() == '/') {
                std::filesystem::create_directories(full);
            } else {
                std::filesystem::create_directories(full.parent_path());
                TestSupport::WriteFile(full.string(), "x");
            }
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const import_project* p = scan->first_project; p != nullptr; p = p->next)
            names.push_back(p->name.ToUtf8());
        return names;
    }
    // available / selected of one project as texts of 8 digits.
    static std::string Available(const import_project& p) { return Digits(p.available); }
    static std::string Selected(const import_project& p) { return Digits(p.selected); }
    static std::string Digits(const UInt8* marks) {
        std::string s;
        for (int i = 0; i < kProjectMarkCount; ++i)
            s += static_cast<char>('0' + marks[i]);
        return s;
    }

    TestSupport::TempDir dir;
    std::filesystem::path imports;
    HostHeapObject<terrain_import_ini> config;
    HostHeapObject<import_folder_scan> scan;
};

} // namespace ImportTest
