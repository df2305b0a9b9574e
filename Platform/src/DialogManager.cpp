// The DG calls: each is handed to the dialog driver that the host installed.
#include "DG/DG.hpp"
#include "PlatformControl/Control.hpp"
#include "PlatformControl/Dialogs.hpp"

namespace PlatformControl {

namespace {
// The function-local static is created on first use, so the slot can be read or set even while
// other static objects are still being constructed.
DialogDriver*& Driver() {
    static DialogDriver* driver = nullptr;
    return driver;
}
} // namespace

DialogDriver::~DialogDriver() = default;
// The list operations have do-nothing bodies in the base class, so a driver without list support
// need not override them. Its lists then stay untouched and ListInsertItem reports that no row was
// added.
void DialogDriver::ListSetTabFieldCount(Int16, Int16, Int16) {}
void DialogDriver::ListSetTabFieldData(Int16, Int16, Int16, const ListTabField&) {}
bool DialogDriver::ListInsertItem(Int16, Int16, Int16) {
    return false;
}
void DialogDriver::ListSetTabItemText(Int16, Int16, Int16, Int16, const std::string&) {}
void DialogDriver::ListSetTabItemIcon(Int16, Int16, Int16, Int16, GSResModule, Int16) {}
void DialogDriver::ListSelectItem(Int16, Int16, Int16, bool) {}
// Ownership stays with the caller. Calls made after a change go to the new driver, since each one
// fetches the pointer afresh and none keeps it.
void SetDialogDriver(DialogDriver* driver) {
    Driver() = driver;
}
DialogDriver* GetDialogDriver() {
    return Driver();
}

} // namespace PlatformControl

using PlatformControl::GetDialogDriver;

Int16 DGModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback, DGUserData userData) {
    auto* d = GetDialogDriver();
    // Tested before use because a host may run without dialogs. The -1 is returned in place of a
    // driver result, and the log entry names the dialog that was skipped.
    if (d == nullptr) {
        PlatformControl::Log("dialog", "no dialog manager: dialog " + std::to_string(resId) + " not shown");
        return -1;
    }
    return d->ModalDialog(module, resId, callback, userData);
}

void DGSetItemValLong(Int16 dialId, Int16 item, Int32 value) {
    if (auto* d = GetDialogDriver())
        d->SetItemValue(dialId, item, value);
}

Int32 DGGetItemValLong(Int16 dialId, Int16 item) {
    auto* d = GetDialogDriver();
    return d == nullptr ? 0 : d->GetItemValue(dialId, item);
}

// Enabling and disabling share one driver method and differ only in the flag, as do showing and
// hiding, and selecting and deselecting a row.
void DGEnableItem(Int16 dialId, Int16 item) {
    if (auto* d = GetDialogDriver())
        d->SetItemEnabled(dialId, item, true);
}

void DGDisableItem(Int16 dialId, Int16 item) {
    if (auto* d = GetDialogDriver())
        d->SetItemEnabled(dialId, item, false);
}

void DGShowItem(Int16 dialId, Int16 item) {
    if (auto* d = GetDialogDriver())
        d->SetItemVisible(dialId, item, true);
}

void DGHideItem(Int16 dialId, Int16 item) {
    if (auto* d = GetDialogDriver())
        d->SetItemVisible(dialId, item, false);
}

void DGSetItemText(Int16 dialId, Int16 item, const GS::UniString& text) {
    if (auto* d = GetDialogDriver())
        d->SetItemText(dialId, item, text.ToUtf8());
}

// An empty string stands both for an item without text and for a missing driver.
GS::UniString DGGetItemText(Int16 dialId, Int16 item) {
    auto* d = GetDialogDriver();
    return d == nullptr ? GS::UniString() : GS::UniString::FromUtf8(d->GetItemText(dialId, item));
}

// The driver receives the image as a module and resource id pair, not as a DG::Image, so it has to
// find the picture itself. Icons in list rows are passed the same way.
void DGSetItemImage(Int16 dialId, Int16 item, const DG::Image& image) {
    if (auto* d = GetDialogDriver())
        d->SetItemImage(dialId, item, image.Module(), image.Id());
}

void DGListSetTabFieldCount(Int16 dialId, Int16 item, Int16 count) {
    if (auto* d = GetDialogDriver())
        d->ListSetTabFieldCount(dialId, item, count);
}

// The six settings travel as one ListTabField, filled by position. Begin, end, justification and
// truncation share a type, so swapping two of them would still compile.
void DGListSetTabFieldData(Int16 dialId, Int16 item, Int16 field, Int16 begin, Int16 end, Int16 justification,
                           Int16 truncation, bool separator, bool status) {
    if (auto* d = GetDialogDriver())
        d->ListSetTabFieldData(
            dialId, item, field,
            PlatformControl::ListTabField{begin, end, justification, truncation, separator, status});
}

// False means either that no driver is installed or that the driver did not insert the row. The
// null test comes first, so the driver is not called through a null pointer.
bool DGListInsertItem(Int16 dialId, Int16 item, Int16 position) {
    auto* d = GetDialogDriver();
    return d != nullptr && d->ListInsertItem(dialId, item, position);
}

void DGListSetTabItemText(Int16 dialId, Int16 item, Int16 row, Int16 field, const GS::UniString& text) {
    if (auto* d = GetDialogDriver())
        d->ListSetTabItemText(dialId, item, row, field, text.ToUtf8());
}

void DGListSetTabItemIcon(Int16 dialId, Int16 item, Int16 row, Int16 field, const DG::Icon& icon) {
    if (auto* d = GetDialogDriver())
        d->ListSetTabItemIcon(dialId, item, row, field, icon.Module(), icon.Id());
}

void DGListSelectItem(Int16 dialId, Int16 item, Int16 row) {
    if (auto* d = GetDialogDriver())
        d->ListSelectItem(dialId, item, row, true);
}

void DGListDeselectItem(Int16 dialId, Int16 item, Int16 row) {
    if (auto* d = GetDialogDriver())
        d->ListSelectItem(dialId, item, row, false);
}
