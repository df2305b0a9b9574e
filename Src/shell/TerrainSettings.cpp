#include "shell/TerrainSettings.hpp"

#include "shell/CommandSet.hpp"
#include "shell/FileChoosers.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/Language.hpp"
#include "shell/Report.hpp"
#include "shell/TerrainSettingsItems.hpp"

namespace {

constexpr Int16 kOk = 1, kCancel = 2, kFolderButton = 102, kFolderEdit = 103, kLockIcon = 104;
constexpr Int16 kLockedImage = 32731, kUnlockedImage = 32732;

void ShowLock(Int16 dialId, bool locked) {
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    if (locked)
        DGDisableItem(dialId, kFolderEdit);
    else
        DGEnableItem(dialId, kFolderEdit);
    DGSetItemImage(dialId, kLockIcon, DG::Image(module, locked ? kLockedImage : kUnlockedImage));
}

Int16 Click(SettingsDialogData& data, Int16 dialId, Int16 item) {
    switch (item) {
    case kOk:
        *data.result = 1;
        return 1;
    case kCancel:
        *data.result = 0;
        return 1;
    case kFolderButton: {
        // The folder can be chosen whether the field is locked or not.
        IO::Location chosen;
        ChooseFolderDialog(chosen);
        if (!chosen.IsEmpty()) {
            data.config->user_import_folder = chosen.ToDisplayText();
            DGSetItemText(dialId, kFolderEdit, data.config->user_import_folder);
        }
        return 0;
    }
    case kLockIcon:
        *data.lock = *data.lock != 0 ? 0 : 1;
        ShowLock(dialId, *data.lock != 0);
        return 0;
    default:
        return 0;
    }
}

Int16 Answer(SettingsDialogData& data, Int16 message, Int16 dialId, Int16 item) {
    switch (message) {
    case DG_MSG_INIT:
        FillCategoryItems(*data.config, dialId);
        DGSetItemText(dialId, kFolderEdit, data.config->user_import_folder);
        *data.lock = 1;
        ShowLock(dialId, true);
        return 0;
    case DG_MSG_CLICK:
        return Click(data, dialId, item);
    case DG_MSG_CHANGE:
        // The folder field holds fewer characters than a folder may have, so the settings take
        // its text only when the user changes it; otherwise they keep their folder whole.
        if (item == kFolderEdit)
            data.config->user_import_folder = DGGetItemText(dialId, kFolderEdit);
        else
            MirrorCategoryItem(dialId, item);
        return 0;
    case DG_MSG_CLOSE:
        ReadCategoryItems(*data.config, dialId);
        return 0;
    case DG_MSG_QUERY:
        return (item >= CategoryItems::kFirstEdit && item <= CategoryItems::kLastEdit) ||
                       item == kFolderEdit || item == CategoryItems::k2dPenEdit
                   ? 0
                   : 1;
    default:
        return 0;
    }
}

} // namespace

Int16 TerrainImportSettingsDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                          DGMessageData) {
    auto* data = reinterpret_cast<SettingsDialogData*>(userData);
    if (data == nullptr || data->config == nullptr)
        return 0;
    try {
        return Answer(*data, message, dialId, item);
    } catch (...) {
        // Nothing may reach the dialog manager; a failed step leaves the dialog as it is.
        return 0;
    }
}

void RunTerrainSettingsCommand() {
    HostHeapObject<terrain_import_ini> t_config;
    // A user's copy that cannot be read ends the command as a failed load does: the dialog would
    // show the defaults in its place, and they could not be saved.
    if (t_config->init() == 0 || t_config->user_copy_unreadable) {
        ReportMessage("Error point: TIBROVA / MenuTerrainSettingsOpen() / t_config->init() / %s",
                      static_cast<const char*>(t_config->error_text));
        return;
    }
    Int16 dialogId = static_cast<Int16>(LocalizedId(kTerrainSettingsDialogId, IsNorwegianLanguage()));
    UInt8 result = 0;
    UInt8 lock = 1;
    SettingsDialogData data{t_config.get(), &dialogId, &result, &lock};
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    DGModalDialog(module, dialogId, &TerrainImportSettingsDialogCallback,
                  reinterpret_cast<DGUserData>(&data));
    if (result == 1 && t_config->save() == 0)
        ReportMessage("Error point: TIBROVA / MenuTerrainSettingsOpen() / t_config->save() / %s",
                      static_cast<const char*>(t_config->error_text));
}

void CommandSet::MenuTerrainSettingsOpen() {
    RunTerrainSettingsCommand();
}
