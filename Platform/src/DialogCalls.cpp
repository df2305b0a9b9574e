// The DG calls: each is handed to the dialog driver that the host installed.
#include "DG/DG.hpp"
#include "PlatformControl/Control.hpp"
#include "PlatformControl/Dialogs.hpp"

namespace PlatformControl {

namespace {
// Holds the one driver slot that the calls below share. It returns a reference so that
// SetDialogDriver can assign through it, and the slot starts as null, which each call takes to
// mean that no dialog can be shown.
DialogDriver*& Driver() {
    static DialogDriver* driver = nullptr;
    return driver;
}
} // namespace

DialogDriver::~DialogDriver() = default;
// Stores the bare pointer and deletes nothing, so the driver must stay alive for as long as it is
// installed. Passing null takes it out again.
void SetDialogDriver(DialogDriver* driver) {
    Driver() = driver;
}
DialogDriver* GetDialogDriver() {
    return Driver();
}

} // namespace PlatformControl

using PlatformControl::GetDialogDriver;

// Without a driver the refusal is logged and -1 is returned, with the callback never run.
// Otherwise the driver's own result is passed on unchanged.
Int16 DGModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback, DGUserData userData) {
    auto* d = GetDialogDriver();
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

// Without a driver the answer is 0, which a caller cannot tell from an item whose value is 0.
Int32 DGGetItemValLong(Int16 dialId, Int16 item) {
    auto* d = GetDialogDriver();
    return d == nullptr ? 0 : d->GetItemValue(dialId, item);
}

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

// The driver interface carries text as UTF-8, so the string is converted here and converted back
// in DGGetItemText.
void DGSetItemText(Int16 dialId, Int16 item, const GS::UniString& text) {
    if (auto* d = GetDialogDriver())
        d->SetItemText(dialId, item, text.ToUtf8());
}

GS::UniString DGGetItemText(Int16 dialId, Int16 item) {
    auto* d = GetDialogDriver();
    return d == nullptr ? GS::UniString() : GS::UniString::FromUtf8(d->GetItemText(dialId, item));
}

void DGSetItemImage(Int16 dialId, Int16 item, const DG::Image& image) {
    if (auto* d = GetDialogDriver())
        d->SetItemImage(dialId, item, image.Module(), image.Id());
}
