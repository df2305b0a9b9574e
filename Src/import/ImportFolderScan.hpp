// The import folder scan: the projects of the import folder (one unpacked map package each) with
// the category files each holds, the user's marks, and the selection handed to the placement.
#pragma once

#include "IO/Folder.hpp"
#include "import/ImportItems.hpp"

#include <exception>

class terrain_import_ini;

// Index 0 to 6 of the marks: the model categories; index 7: the 2D drawing.
constexpr int kProjectMarkCount = 8;
constexpr int kDrawingMark = 7;

// The package's folders and category files.
inline constexpr char kPackageFolderName[] = "3D-modell";
inline constexpr char kModelFolderName[] = "3ds";
inline constexpr char kDrawingFolderName[] = "Basiskart";
inline constexpr char kDrawingFileName[] = "Alle data.dxf";
inline constexpr char kAreaFileName[] = "Area.json";
inline constexpr char kLocalOriginFileName[] = "Lokalt nullpunkt.txt";
inline constexpr char kOrthophotoFolderName[] = "Ortofoto";

// The file name of model category 0 to 6.
const char* CategoryFileName(int category);

// One project folder of the import folder, a node of the scan's list.
struct import_project {
    GS::UniString name;
    UInt8 available[kProjectMarkCount] = {};
    UInt8 selected[kProjectMarkCount] = {};
    UInt8 remove_mark = 0;
    UInt8 import_mark = 0;
    import_project* previous = nullptr;
    import_project* next = nullptr;
};

// The names of the files or the sub-folders of one folder, each once, in ascending order.
class folder_name_list {
public:
    struct node {
        GS::UniString name;
        node* previous = nullptr;
        node* next = nullptr;
    };

    UInt8 want_files = 0;
    UInt8 want_folders = 0;
    node* first_name = nullptr;

    folder_name_list() = default;
    ~folder_name_list();
    folder_name_list(const folder_name_list&) = delete;
    folder_name_list& operator=(const folder_name_list&) = delete;

    void clear();
    void list_files(GS::UniString path);
    void list_folders(GS::UniString path);
    void enumerate(GS::UniString path);
    void add_file(const GS::UniString& name);
    void add_folder(const GS::UniString& name);
    void insert(const GS::UniString& name);
    // Takes the first node off the list; the caller owns it (free it with release_node).
    node* take_first();
    static void release_node(node* n);
};

// Hands the names of one folder's own entries to a name list.
class folder_scan_helper : public IO::TreeEnumerator {
public:
    folder_scan_helper(const IO::Folder& folder, folder_name_list* list)
        : IO::TreeEnumerator(folder), list_(list) {}
    bool FileFound(const IO::Name& name) override;
    bool FolderFound(const IO::Name& name) override;
    // What a callback caught, to be thrown again once the host's enumeration has returned.
    std::exception_ptr failure;

private:
    folder_name_list* list_;
};

class import_folder_scan {
public:
    terrain_import_ini* settings = nullptr;
    import_project* first_project = nullptr;
    import_project* chosen_project = nullptr;
    char error_text[8192] = {};
    import_file_item** user_selection = nullptr;
    UInt32 user_selection_count = 0;

    import_folder_scan() = default;
    ~import_folder_scan();
    import_folder_scan(const import_folder_scan&) = delete;
    import_folder_scan& operator=(const import_folder_scan&) = delete;

    void clear();
    void scan();
    bool filter_user_selection();

    // The number of projects and the project of list row `row` (from 1; nullptr outside).
    Int32 project_count() const;
    import_project* project_at(Int32 row) const;

private:
    void clear_selection();
};
