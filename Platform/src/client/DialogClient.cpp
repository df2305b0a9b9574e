/*
 * Fills a zeroed setup record with the attribute kind, dialog and item and passes it to the
 * PopupSetup slot.
 */
#include "API/DialogClient.hpp"

namespace HostApi {

GSErrCode PrepareAttributePopup(Int32 attributeKind, Int16 dialogId, Int16 item) {
    API::AttributePopupSetup setup{};
    setup.attributeKind = attributeKind;
    setup.dialogId = dialogId;
    setup.itemId = item;
    return Call<API::PopupSetupFn>(API::Slot::PopupSetup, API::FourCC("SUCC"), static_cast<void*>(&setup));
}

} // namespace HostApi
