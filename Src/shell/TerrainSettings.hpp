// The Settings command and its dialog "Terrain Import Settings" (32502, Norwegian 32522).
#pragma once

#include "DG/DG.hpp"
#include "shell/TerrainImportIni.hpp"

constexpr Int16 kTerrainSettingsDialogId = 32502;

// The dialog's user data.
struct SettingsDialogData {
    terrain_import_ini* config = nullptr;
    Int16* dialog_id = nullptr; // resource id of the open dialog
    UInt8* result = nullptr;    // 1 after OK, 0 after Cancel
    UInt8* lock = nullptr;      // nonzero while the import folder field is locked
};

Int16 TerrainImportSettingsDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                          DGMessageData msgData);

// Loads the settings, shows the dialog and saves after OK.
void RunTerrainSettingsCommand();
