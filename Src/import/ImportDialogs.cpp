/*
 * Answers the dialog manager's messages for the import dialogs, and builds the text for an
 * unusable project name and finds the orthophoto file. The callbacks of the map, settings and
 * delete dialogs get an ImportDialogData through the user data, check the pointers they need, and
 * pass the user's choice back through its result pointer. The map dialog also keeps ticks and
 * marks in the scan's project list, which the caller reads afterwards. The settings dialog shows
 * the shared configuration on opening and reads the items back into it on closing.
 */
#include "import/ImportDialogs.hpp"

#include "API/Client.hpp"
#include "RS/Resources.hpp"
#include "import/ImportFolderScan.hpp"
#include "shell/Language.hpp"
#include "shell/TerrainImportIni.hpp"
#include "shell/TerrainSettingsItems.hpp"

#include <cstdio>

using namespace ImportMapItems;

namespace {

constexpr Int16 kDialogOk = 1, kDialogCancel = 2;

GSResModule OwnModule() {
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    return module;
}

// ---- Import Map

bool AnyRemoveMark(const import_folder_scan& scan) {
    for (const import_project* p = scan.first_project; p != nullptr; p = p->next)
        if (p->remove_mark != 0)
            return true;
    return false;
}

void ClearRemoveMarks(import_folder_scan& scan) {
    for (import_project* p = scan.first_project; p != nullptr; p = p->next)
        p->remove_mark = 0;
}

void SetEnabled(Int16 dialId, Int16 item, bool enabled) {
    if (enabled)
        DGEnableItem(dialId, item);
    else
        DGDisableItem(dialId, item);
}

void UpdateButtons(const ImportDialogData& data, Int16 dialId) {
    // OK depends on the selected row and Delete on the remove marks, so the two are independent: a
    // project can be marked for removal in one row while another is selected.
    SetEnabled(dialId, kOk, *data.selected_row >= 1);
    SetEnabled(dialId, kDelete, AnyRemoveMark(*data.scan));
}

void ShowIcon(Int16 dialId, Int16 row, Int16 field, Int16 icon) {
    DGListSetTabItemIcon(dialId, kList, row, field, DG::Icon(OwnModule(), icon));
}

// Availability is tested first, so a mark that is selected but not available still shows the
// unavailable icon.
Int16 MarkIcon(const import_project& p, int mark) {
    if (p.available[mark] == 0)
        return kUnavailableIcon;
    return p.selected[mark] != 0 ? kTickedIcon : kEmptyIcon;
}

void OpenImportMap(const ImportDialogData& data, Int16 dialId) {
    struct Field {
        Int16 begin, end;
    };
    static constexpr Field kFields[kFieldCount] = {{1, 209},   {210, 230}, {250, 270}, {290, 310},
                                                   {330, 350}, {370, 390}, {410, 430}, {450, 470},
                                                   {490, 510}, {595, 615}};
    DGListSetTabFieldCount(dialId, kList, kFieldCount);
    // Fields count from 1 and the table from 0: field 2 takes kFields[1] and spans 210 to 230. A
    // new column needs a table entry as well as a higher kFieldCount.
    for (Int16 f = 1; f <= kFieldCount; ++f)
        DGListSetTabFieldData(dialId, kList, f, kFields[f - 1].begin, kFields[f - 1].end,
                              f == kNameField ? DG_IS_LEFT : DG_IS_CENTER, DG_IS_NOTRUNC, false, true);
    // Rows count from 1 in list order. Clicks and OK turn a row number back into a project with
    // project_at, so the list must not be reordered while the dialog is open.
    Int16 row = 0;
    for (import_project* p = data.scan->first_project; p != nullptr; p = p->next) {
        DGListInsertItem(dialId, kList, DG_LIST_BOTTOM);
        ++row;
        DGListSetTabItemText(dialId, kList, row, kNameField, p->name);
        for (int mark = 0; mark < kProjectMarkCount; ++mark)
            ShowIcon(dialId, row, static_cast<Int16>(kFirstMarkField + mark), MarkIcon(*p, mark));
        ShowIcon(dialId, row, kRemoveField, p->remove_mark != 0 ? kTickedIcon : kEmptyIcon);
    }
    // Import marks left from an earlier opening are cleared here, so after OK only the project of
    // the selected row carries one.
    for (import_project* p = data.scan->first_project; p != nullptr; p = p->next)
        p->import_mark = 0;
}

void ClickList(const ImportDialogData& data, Int16 dialId, DGMessageData msgData) {
    const auto* click = reinterpret_cast<const DGListMsgData*>(msgData);
    if (click == nullptr)
        return;
    const Int16 row = click->row;
    const Int16 field = click->field;
    import_project* p = data.scan->project_at(row);
    // A click beside the rows or the fields changes nothing.
    if (p == nullptr || field < 1 || field > kFieldCount)
        return;
    // A selected row below 1 means that no row was selected yet, so there is nothing to deselect.
    if (*data.selected_row >= 1)
        DGListDeselectItem(dialId, kList, *data.selected_row);
    DGListSelectItem(dialId, kList, row);
    *data.selected_row = row;
    UpdateButtons(data, dialId);
    // The icon is shown first, so a failing call leaves the mark as it was.
    if (field == kRemoveField) {
        const UInt8 marked = p->remove_mark != 0 ? 0 : 1;
        ShowIcon(dialId, row, field, marked != 0 ? kTickedIcon : kEmptyIcon);
        p->remove_mark = marked;
        // UpdateButtons ran before the mark changed, so Delete is set again here: removing the
        // last mark disables it, setting the first one enables it.
        SetEnabled(dialId, kDelete, AnyRemoveMark(*data.scan));
    } else if (field >= kFirstMarkField && field <= kDrawingField) {
        // Reverses the field number that OpenImportMap computed as kFirstMarkField + mark.
        // Clicking an unavailable mark still selects the row but toggles nothing.
        const int mark = field - kFirstMarkField;
        if (p->available[mark] == 0)
            return;
        const UInt8 ticked = p->selected[mark] != 0 ? 0 : 1;
        ShowIcon(dialId, row, field, ticked != 0 ? kTickedIcon : kEmptyIcon);
        p->selected[mark] = ticked;
    }
}

Int16 AnswerImportMap(const ImportDialogData& data, Int16 message, Int16 dialId, Int16 item,
                      DGMessageData msgData) {
    // Runs for every message, before the message is looked at, so the buttons follow the current
    // row and marks from the opening on.
    UpdateButtons(data, dialId);
    if (message == DG_MSG_INIT) {
        OpenImportMap(data, dialId);
        return 0;
    }
    if (message != DG_MSG_CLICK)
        return 0;
    switch (item) {
    case kOk:
        *data.result = kImportMapOk;
        if (import_project* p = data.scan->project_at(*data.selected_row))
            p->import_mark = 1;
        // OK and Cancel drop the remove marks, so a later opening does not show them again. Import
        // and Delete leave them in the list, where the caller can still see which projects were
        // marked.
        ClearRemoveMarks(*data.scan);
        return 1;
    case kCancel:
        *data.result = kImportMapCancel;
        ClearRemoveMarks(*data.scan);
        return 1;
    case kImport:
        *data.result = kImportMapImport;
        return 1;
    case kDelete:
        *data.result = kImportMapDelete;
        return 1;
    case kList:
        ClickList(data, dialId, msgData);
        return 0;
    default:
        return 0;
    }
}

// ---- Project Import Settings

using namespace CategoryItems;

// Items of one kind have consecutive numbers, one per category: base 60 and category 3 give item
// 63.
Int16 Item(Int16 base, int c) {
    return static_cast<Int16>(base + c);
}

// Runs on opening and again after a merge, because the items must then show the changed
// configuration. With no chosen project the name item is emptied.
void OpenProjectSettings(const ImportDialogData& data, Int16 dialId) {
    const terrain_import_ini& config = *data.config;
    const import_project* chosen = data.scan->chosen_project;
    DGSetItemText(dialId, 3, chosen != nullptr ? chosen->name : GS::UniString());
    FillCategoryItems(config, dialId);
    static constexpr Int16 kRowBases[] = {
        kRowIconBase, kRowLabelBase, kPenEdit,   kFillEdit, kFillPenEdit, kBackgroundEdit, 60, 67, 74,
        81,           kSurfacePopup, kLayerPopup};
    for (int c = 0; c < kImportCategoryCount; ++c) {
        // The include items are disabled for every category, so the user sees the choice but
        // cannot change it here. The other items of a row are disabled only when its category is
        // not imported.
        DGDisableItem(dialId, Item(kIncludeBase, c));
        if (!config.ini_import[c])
            for (Int16 base : kRowBases)
                DGDisableItem(dialId, Item(base, c));
    }
    DGDisableItem(dialId, k2dInclude);
    if (!config.include_customs_2d)
        for (Int16 item : {k2dIcon, k2dLabel, k2dPenEdit, k2dPenPopup, k2dLayerPopup})
            DGDisableItem(dialId, item);
    // Hidden in every case, even when the 2D customs are included and the other 2D items stay
    // enabled.
    DGHideItem(dialId, k2dLayerPopup);
}

Int16 AnswerProjectSettings(const ImportDialogData& data, Int16 message, Int16 dialId, Int16 item) {
    switch (message) {
    case DG_MSG_INIT:
        OpenProjectSettings(data, dialId);
        return 0;
    case DG_MSG_CLICK:
        if (item == kDialogOk || item == kDialogCancel) {
            *data.result = item == kDialogOk ? 1 : 0;
            return 1;
        }
        // The project's own settings are merged into the configuration only when the scan found
        // some; otherwise the click does nothing.
        if (item == 4 && data.scan->settings != nullptr) {
            data.config->merge(*data.scan->settings, false);
            OpenProjectSettings(data, dialId);
        }
        return 0;
    case DG_MSG_CHANGE:
        MirrorCategoryItem(dialId, item);
        return 0;
    case DG_MSG_CLOSE:
        // Reads the items without looking at the result, so only the result tells the caller
        // whether the user pressed OK or Cancel.
        ReadCategoryItems(*data.config, dialId, false);
        return 0;
    case DG_MSG_QUERY:
        // The conditional covers the whole || expression: 0 for the items from kFirstEdit to
        // kLastEdit and for k2dPenEdit, 1 for every other item.
        return (item >= kFirstEdit && item <= kLastEdit) || item == k2dPenEdit ? 0 : 1;
    default:
        return 0;
    }
}

// Gives the data only when scan and result are both set, since every user of it needs at least the
// result. The pointers that just one dialog needs, selected_row and config, are checked in that
// dialog's callback.
const ImportDialogData* DataOf(DGUserData userData) {
    const auto* data = reinterpret_cast<const ImportDialogData*>(userData);
    return data != nullptr && data->scan != nullptr && data->result != nullptr ? data : nullptr;
}

} // namespace

// Every callback below is called by the dialog manager: nothing may get out of them. A step that
// throws leaves the dialog as it is and answers 0.

Int16 ImportMapDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                              DGMessageData msgData) {
    const ImportDialogData* data = DataOf(userData);
    if (data == nullptr || data->selected_row == nullptr)
        return 0;
    try {
        return AnswerImportMap(*data, message, dialId, item, msgData);
    } catch (...) {
        return 0;
    }
}

Int16 ProjectImportSettingsDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                          DGMessageData) {
    const ImportDialogData* data = DataOf(userData);
    if (data == nullptr || data->config == nullptr)
        return 0;
    try {
        return AnswerProjectSettings(*data, message, dialId, item);
    } catch (...) {
        return 0;
    }
}

Int16 DeleteConfirmDialogCallback(Int16 message, Int16, Int16 item, DGUserData userData, DGMessageData) {
    const ImportDialogData* data = DataOf(userData);
    // No try block is needed: the code only compares numbers and writes through a pointer that
    // DataOf has checked.
    if (data == nullptr || message != DG_MSG_CLICK || (item != kDialogOk && item != kDialogCancel))
        return 0;
    *data->result = item == kDialogOk ? 1 : 0;
    return 1;
}

Int16 DeleteErrorDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData, DGMessageData) {
    const ImportDialogData* data = DataOf(userData);
    if (data == nullptr)
        return 0;
    try {
        if (message == DG_MSG_INIT) {
            // Here the result is input: the number the caller stored is shown in item 3. The
            // longest int, with its sign and the zero byte, takes 12 of the 16 bytes.
            char count[16];
            std::snprintf(count, sizeof count, "%d", static_cast<int>(*data->result));
            DGSetItemText(dialId, 3, GS::UniString(count, GS::CC_UTF8));
            return 0;
        }
        return message == DG_MSG_CLICK && item == kDialogOk ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// String 1 of the list is the sentence and the reason for a fault follows at 1 plus its value, so
// the order of ProjectNameFault must match the resource. No fault, or a string that cannot be
// read, gives an empty text, and UnusableNameDialogCallback then keeps the dialog's own.
GS::UniString UnusableNameText(const GS::UniString& name, ProjectNameFault fault, bool norwegian) {
    constexpr USize kShownLength = 40;
    const Int32 list = LocalizedId(kUnusableNameTextsId, norwegian);
    GS::UniString sentence, reason;
    if (fault == ProjectNameFault::None || !RSGetIndString(&sentence, list, 1, OwnModule()) ||
        !RSGetIndString(&reason, list, 1 + static_cast<Int32>(fault), OwnModule()))
        return {};
    std::u16string shown;
    for (char16_t c : name.Units()) {
        // Tested before a unit is added, so a name of exactly 40 units is shown whole and one of
        // 41 as 40 units and an ellipsis. Control characters become question marks, which keeps
        // the message on its line.
        if (shown.size() == kShownLength) {
            shown += u'\u2026';
            break;
        }
        shown += c < 0x20 || c == 0x7F ? u'?' : c;
    }
    std::u16string text;
    const std::u16string& s = sentence.Units();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // ^1 stands for the name and ^2 for the reason. One pass over the sentence alone means
        // that a name which itself contains ^2 is shown as it is and not expanded. A caret before
        // anything else, or at the end, is copied.
        if (s[i] == u'^' && i + 1 < s.size() && (s[i + 1] == u'1' || s[i + 1] == u'2')) {
            text += s[i + 1] == u'1' ? shown : reason.Units();
            ++i;
        } else {
            text += s[i];
        }
    }
    return GS::UniString::FromUtf16(std::move(text));
}

Int16 UnusableNameDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                 DGMessageData) {
    // Unlike in the other callbacks, the user data is the text itself, so the caller must pass a
    // GS::UniString or null.
    const auto* text = reinterpret_cast<const GS::UniString*>(userData);
    try {
        if (message == DG_MSG_INIT && text != nullptr && !text->IsEmpty())
            DGSetItemText(dialId, 2, *text);
    } catch (...) {
        // Nothing may reach the dialog manager; the dialog keeps its own text.
    }
    // Stands outside the try block so that OK is still answered when setting the text has failed.
    return message == DG_MSG_CLICK && item == kDialogOk ? 1 : 0;
}

// Compares in upper case, so letter case does not matter: base Orto_Scale1000_X5_Y7 with extension
// jpg matches. The base must begin with ORTO, while SCALE, _X and _Y may stand anywhere in it and
// in any order.
bool IsOrthophotoName(const IO::Name& name) {
    const GS::UniString base = name.GetBase().ToUpperCaseCopy();
    const GS::UniString extension = name.GetExtension().ToUpperCaseCopy();
    return extension == GS::UniString("JPG") && base.BeginsWith(GS::UniString("ORTO")) &&
           base.FindFirst(GS::UniString("SCALE")) != GS::MaxUSize &&
           base.FindFirst(GS::UniString("_X")) != GS::MaxUSize &&
           base.FindFirst(GS::UniString("_Y")) != GS::MaxUSize;
}

// The user data points to the IO::Location that receives the match. Returning true lets the
// enumeration go on, so with several matching files the last one stays.
bool OrtofotoFileFilter(const IO::Folder& folder, const IO::Name& entry, bool isFolder, void* userData) {
    if (isFolder || userData == nullptr)
        return true;
    try {
        if (!IsOrthophotoName(entry))
            return true;
        IO::Location location;
        folder.GetLocation(&location);
        // The result is assigned only after the name was appended, so a failure here keeps an
        // earlier match instead of leaving the bare folder.
        if (location.AppendToLocal(entry) == NoError)
            *static_cast<IO::Location*>(userData) = location;
        return true;
    } catch (...) {
        // The host's enumeration must not see it; the search ends with what it has.
        return false;
    }
}
