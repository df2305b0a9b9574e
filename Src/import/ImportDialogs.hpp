// The dialogs of the Import command and their callbacks: Import Map with its project list,
// Project Import Settings, Delete Imported Projects, Delete Error; the texts of Import Error;
// and the folder-enumeration callback that picks the orthophoto.
#pragma once

#include "DG/DG.hpp"
#include "IO/Folder.hpp"
#include "import/ProjectName.hpp"

class import_folder_scan;
class terrain_import_ini;

constexpr Int16 kImportMapDialogId = 32501;
constexpr Int16 kDeleteConfirmDialogId = 32505;
constexpr Int16 kDeleteErrorDialogId = 32506;
constexpr Int16 kProjectImportSettingsDialogId = 32508;
constexpr Int16 kImportErrorDialogId = 32509;

// The string list of the Import Error text for a name that cannot name a folder (English; the
// Norwegian list is 20 higher): item 1 the sentence, with ^1 for the name and ^2 for the reason;
// items 2 on the reasons, one per ProjectNameFault after None, in its order.
constexpr Int32 kUnusableNameTextsId = 32539;

// Outcomes of the Import Map dialog.
constexpr Int32 kImportMapCancel = 0, kImportMapOk = 1, kImportMapImport = 2, kImportMapDelete = 3;

// Items of the Import Map dialog.
namespace ImportMapItems {
constexpr Int16 kOk = 1, kCancel = 2, kList = 14, kImport = 15, kDelete = 16;
constexpr Int16 kFieldCount = 10;
constexpr Int16 kNameField = 1, kFirstMarkField = 2, kDrawingField = 9, kRemoveField = 10;
constexpr Int16 kTickedIcon = 32728, kEmptyIcon = 32729, kUnavailableIcon = 32730;
} // namespace ImportMapItems

// The user data of the Import Map, Delete Imported Projects, Delete Error and Project Import
// Settings dialogs.
struct ImportDialogData {
    import_folder_scan* scan = nullptr;
    Int16* dialog_id = nullptr;
    Int32* result = nullptr; // the outcome; the number of failed deletions for Delete Error
    union {
        Int16* selected_row = nullptr; // Import Map: the selected row, 0 for none
        terrain_import_ini* config;    // Project Import Settings: the settings of this import
    };
};

Int16 ImportMapDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                              DGMessageData msgData);
Int16 ProjectImportSettingsDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                          DGMessageData msgData);
Int16 DeleteConfirmDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                  DGMessageData msgData);
Int16 DeleteErrorDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                DGMessageData msgData);

// The Import Error text for a project name that cannot name a folder, in the user's language:
// the name as the user gave it (control characters shown as "?", cut after 40 characters) and
// why it cannot be used. Empty when the string list cannot be read.
GS::UniString UnusableNameText(const GS::UniString& name, ProjectNameFault fault, bool norwegian);

// The Import Error dialog for such a name: on opening, item 2 shows the text that the user data
// points to (a GS::UniString) in place of the text about a name that exists; OK closes.
Int16 UnusableNameDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                 DGMessageData msgData);

// Whether a file name is the orthophoto's: the base name in upper case begins with "ORTO" and
// holds "SCALE", "_X" and "_Y", and the extension in upper case is "JPG".
bool IsOrthophotoName(const IO::Name& name);

// Enumeration callback of the "Ortofoto" folder; the user data is an IO::Location that becomes
// the folder's location with the matching file's name. Always answers true, so the last match
// visited wins.
bool OrtofotoFileFilter(const IO::Folder& folder, const IO::Name& entry, bool isFolder, void* userData);
