/*
 * Finds the map projects in the import folder and turns the one the user marks into the list of
 * files to import. scan() reads the sub-folder names through a sorted name list, makes one project
 * node from each, then looks inside each project for the known category files.
 * filter_user_selection() works on the marks set on those nodes, so it needs a scan first.
 * Clearing or scanning again frees both the nodes and the selection, and project pointers taken
 * earlier must not be used afterwards.
 */
#include "import/ImportFolderScan.hpp"

#include "import/HostHeap.hpp"
#include "import/UnpackArchive.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/TerrainImportIni.hpp"

#include <cstdio>
#include <cstring>

namespace {

// The position is the category number: scan() and filter_user_selection() use one index for this
// table, the project marks and the category. "Veg.3ds" at 2 must therefore stay in step with
// kCategoryRoads.
constexpr const char* kCategoryFiles[kModelCategoryCount] = {
    "Terreng.3ds", "Bygning.3ds", "Veg.3ds", "Gjerder.3ds", "Objekter.3ds", "Vann.3ds", "Vegetasjon.3ds",
};

GS::UniString Text(const char* utf8) {
    return GS::UniString(utf8, GS::CC_UTF8);
}

// Appends each name in turn. A name that cannot be appended gives the empty location, which
// lists nothing, rather than a folder further up.
IO::Location Below(IO::Location location, std::initializer_list<GS::UniString> names) {
    for (const auto& n : names)
        if (location.AppendToLocal(IO::Name(n)) != NoError)
            return IO::Location();
    return location;
}

} // namespace

// The drawing mark, 7, is outside the table and gives an empty string, as a negative number does.
const char* CategoryFileName(int category) {
    return category >= 0 && category < static_cast<int>(kModelCategoryCount) ? kCategoryFiles[category] : "";
}

// folder_name_list

folder_name_list::~folder_name_list() {
    clear();
}

// Also resets both wish flags, so a listing must set its flag after this call.
void folder_name_list::clear() {
    while (first_name != nullptr)
        release_node(take_first());
    want_files = 0;
    want_folders = 0;
}

// Detaches the node at both ends and makes the new head's previous null. The caller can free the
// node without touching the list.
folder_name_list::node* folder_name_list::take_first() {
    node* n = first_name;
    if (n == nullptr)
        return nullptr;
    first_name = n->next;
    if (first_name != nullptr)
        first_name->previous = nullptr;
    n->next = nullptr;
    return n;
}

void folder_name_list::release_node(node* n) {
    HostDelete(n);
}

// Drops the names of an earlier listing, so one list object can serve many folders in turn.
void folder_name_list::list_files(GS::UniString path) {
    clear();
    want_files = 1;
    enumerate(path);
}

void folder_name_list::list_folders(GS::UniString path) {
    clear();
    want_folders = 1;
    enumerate(path);
}

void folder_name_list::enumerate(GS::UniString path) {
    const IO::Location location(path);
    const IO::Folder folder(location, IO::Folder::Fail);
    folder_scan_helper helper(folder, this);
    helper.Do(); // a missing or unreadable folder simply lists nothing
    // The exception is thrown again only here, after Do() has returned, so it does not unwind
    // through the host's enumeration. Names inserted before the failure are still in the list.
    if (helper.failure)
        std::rethrow_exception(helper.failure);
}

// Both kinds of entry can be reported during one enumeration; the flag decides which kind is kept.
void folder_name_list::add_file(const GS::UniString& name) {
    if (want_files != 0)
        insert(name);
}

void folder_name_list::add_folder(const GS::UniString& name) {
    if (want_folders != 0)
        insert(name);
}

// Keeps the list ascending and free of duplicates by walking from the head. With A and C in the
// list, B passes A, is below C and is linked between them; a second B is dropped at the equality
// test.
void folder_name_list::insert(const GS::UniString& name) {
    if (first_name == nullptr) {
        first_name = HostNew<node>(node{name});
        return;
    }
    // A new head is handled apart because it has no previous node to relink.
    if (name < first_name->name) {
        node* n = HostNew<node>(node{name});
        n->next = first_name;
        first_name->previous = n;
        first_name = n;
        return;
    }
    node* at = first_name;
    while (true) {
        if (at->name == name)
            return;
        if (name < at->name) {
            node* n = HostNew<node>(node{name});
            n->previous = at->previous;
            n->next = at;
            at->previous->next = n; // `at` is not the first: the name was not below the first
            at->previous = n;
            return;
        }
        if (at->next == nullptr) {
            node* n = HostNew<node>(node{name});
            n->previous = at;
            at->next = n;
            return;
        }
        at = at->next;
    }
}

// folder_scan_helper: called back by the host's enumeration, so nothing may get out of it.

bool folder_scan_helper::FileFound(const IO::Name& name) {
    // After a first failure the remaining names are ignored, so the exception kept is the first
    // one.
    if (!failure) {
        try {
            list_->add_file(name.ToString());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    return false;
}

bool folder_scan_helper::FolderFound(const IO::Name& name) {
    if (!failure) {
        try {
            list_->add_folder(name.ToString());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    return false;
}

// import_folder_scan

import_folder_scan::~import_folder_scan() {
    clear();
}

void import_folder_scan::clear_selection() {
    if (user_selection != nullptr) {
        // Items are freed before the array that holds their pointers; the count must always match
        // that array.
        for (UInt32 i = 0; i < user_selection_count; ++i)
            HostDelete(user_selection[i]);
        GS::MemoryManager::Free(user_selection);
    }
    user_selection = nullptr;
    user_selection_count = 0;
}

void import_folder_scan::clear() {
    while (first_project != nullptr) {
        // The link is read before the node that holds it is freed.
        import_project* next = first_project->next;
        HostDelete(first_project);
        first_project = next;
    }
    // This pointed into the list just freed.
    chosen_project = nullptr;
    clear_selection();
}

void import_folder_scan::scan() {
    clear();
    if (settings == nullptr)
        return;
    const IO::Location importFolder(settings->user_import_folder);
    folder_name_list names;
    names.list_folders(importFolder.ToDisplayText());
    import_project* last = nullptr;
    while (folder_name_list::node* n = names.take_first()) {
        // Frees the name node on every way out of the pass: the normal end, the continue below,
        // and an exception while the project is made.
        struct Release {
            folder_name_list::node* n;
            ~Release() { folder_name_list::release_node(n); }
        } release{n};
        // The folder of an unpack in progress is no project.
        if (n->name == Text(kUnpackStagingName))
            continue;
        import_project* p = HostNew<import_project>();
        p->name = n->name;
        p->previous = last;
        if (last == nullptr)
            first_project = p;
        else
            last->next = p;
        // Each project is linked in before the next is made, so clear() can reach them all if a
        // later step throws. The order is that of the sorted names.
        last = p;
    }
    // The member itself is the loop variable, so a completed scan leaves no project chosen.
    for (chosen_project = first_project; chosen_project != nullptr; chosen_project = chosen_project->next) {
        import_project& p = *chosen_project;
        const IO::Location models =
            Below(importFolder, {p.name, Text(kPackageFolderName), Text(kModelFolderName)});
        names.list_files(models.ToDisplayText());
        for (auto* n = names.first_name; n != nullptr; n = n->next)
            for (int c = 0; c < static_cast<int>(kModelCategoryCount); ++c)
                if (n->name == Text(kCategoryFiles[c])) {
                    p.available[c] = 1;
                    // The initial tick comes from the settings, but only for a file that exists; a
                    // missing category stays at zero in both arrays.
                    p.selected[c] = settings->ini_import[c] ? 1 : 0;
                    break;
                }
        // The drawing folder lies beside the model folder: the last name, "3ds", is replaced by
        // "Basiskart".
        IO::Location drawing = models;
        drawing.DeleteLastLocalName();
        drawing.AppendToLocal(IO::Name(Text(kDrawingFolderName)));
        names.list_files(drawing.ToDisplayText());
        for (auto* n = names.first_name; n != nullptr; n = n->next)
            if (n->name == Text(kDrawingFileName)) {
                p.available[kDrawingMark] = 1;
                p.selected[kDrawingMark] = settings->include_customs_2d ? 1 : 0;
            }
    }
}

// True does not mean there is something to import: with no marked project, no settings or no
// ticked file it returns true with a null selection and a count of 0. False means a path could not
// be built, and error_text then says why.
bool import_folder_scan::filter_user_selection() {
    error_text[0] = '\0';
    clear_selection();
    chosen_project = nullptr;
    // If several projects are marked, the first in list order is taken.
    for (import_project* p = first_project; p != nullptr; p = p->next)
        if (p->import_mark != 0) {
            chosen_project = p;
            break;
        }
    if (chosen_project == nullptr || settings == nullptr)
        return true;
    const import_project& p = *chosen_project;
    UInt32 count = 0;
    // This test must match the ones that fill the array below. If roads and the drawing are both
    // available and selected, count is 2: roads go to items[0], the drawing to items[1].
    for (int c = 0; c < kProjectMarkCount; ++c)
        if (p.available[c] != 0 && p.selected[c] != 0)
            ++count;
    if (count == 0)
        return true;

    auto** items =
        static_cast<import_file_item**>(GS::MemoryManager::Allocate(count * sizeof(import_file_item*)));
    if (items == nullptr)
        throw std::bad_alloc();
    // The slots are null before the members take over the array, so an exception while the items
    // are made leaves no undefined pointers for clear_selection().
    for (UInt32 i = 0; i < count; ++i)
        items[i] = nullptr;
    user_selection = items;
    user_selection_count = count;
    for (UInt32 i = 0; i < count; ++i)
        items[i] = HostNew<import_file_item>();

    const IO::Location importFolder(settings->user_import_folder);
    UInt32 next = 0;
    for (int c = 0; c < static_cast<int>(kModelCategoryCount); ++c) {
        if (p.available[c] == 0 || p.selected[c] == 0)
            continue;
        IO::Location location =
            Below(importFolder, {p.name, Text(kPackageFolderName), Text(kModelFolderName)});
        if (const GSErrCode err = location.AppendToLocal(IO::Name(Text(kCategoryFiles[c]))); err != NoError) {
            std::snprintf(error_text, sizeof error_text,
                          "import_folder_scan::filter_user_selection() AppendToLocal *%d:%s:%s*",
                          static_cast<int>(err), ErrorName(err), ErrorDescription(err));
            // A partly filled selection is not handed on.
            clear_selection();
            return false;
        }
        items[next]->location = location;
        items[next]->category = static_cast<import_category>(c);
        ++next;
    }
    if (p.available[kDrawingMark] != 0 && p.selected[kDrawingMark] != 0) {
        items[next]->location = Below(importFolder, {p.name, Text(kPackageFolderName),
                                                     Text(kDrawingFolderName), Text(kDrawingFileName)});
        // The drawing's mark index is 7 but its category is 100, so the index cannot be cast as it
        // is for the models.
        items[next]->category = kCategoryDrawing2d;
    }
    return true;
}

Int32 import_folder_scan::project_count() const {
    Int32 count = 0;
    for (const import_project* p = first_project; p != nullptr; p = p->next)
        ++count;
    return count;
}

// Rows count from 1: row 2 takes one step from the head, and a row past the end runs into null.
import_project* import_folder_scan::project_at(Int32 row) const {
    if (row < 1)
        return nullptr;
    import_project* p = first_project;
    for (Int32 r = 1; p != nullptr && r < row; ++r)
        p = p->next;
    return p;
}
