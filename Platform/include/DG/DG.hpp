// DG: the host's dialog manager as the add-on sees it. Modal dialogs of the add-on's
// resources, their items, icons and images. A dialog's id in every call is its resource id.
#pragma once

#include "GS/UniString.hpp"

#include <cstdint>

using DGUserData = std::intptr_t;
using DGMessageData = std::intptr_t;

// A dialog callback: (message, dialog id, item id, user data, message data) -> answer.
using DGDialCallBack = Int16 (*)(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                 DGMessageData msgData);

// Messages of the dialog manager.
constexpr Int16 DG_MSG_INIT = 1;   // the dialog opens
constexpr Int16 DG_MSG_CLOSE = 3;  // the dialog closes
constexpr Int16 DG_MSG_CLICK = 4;  // a click on an item; answer 1 closes the dialog
constexpr Int16 DG_MSG_CHANGE = 6; // the user changed an item's value
constexpr Int16 DG_MSG_QUERY = 10; // a question about one item, answered 0 or 1

// The message data of a click on a list box points to this record: the clicked row (from 1)
// and the clicked tab field (from 1); 0 when the click hit no row or no field.
struct DGListMsgData {
    Int16 row = 0;
    Int16 field = 0;
};

// List boxes: the position of DGListInsertItem that appends a row, and the tab field values.
constexpr Int16 DG_LIST_BOTTOM = -1;
constexpr Int16 DG_IS_LEFT = 0;       // justification of a text field
constexpr Int16 DG_IS_CENTER = 256;   // justification of an icon field
constexpr Int16 DG_IS_NOTRUNC = 4096; // truncation

namespace DG {

// An image or icon resource of a resource module.
class PLATFORM_EXPORT Image {
public:
    Image() = default;
    Image(GSResModule module, Int16 resourceId) : module_(module), id_(resourceId) {}
    GSResModule Module() const { return module_; }
    Int16 Id() const { return id_; }
    bool IsEmpty() const { return id_ == 0; }

private:
    GSResModule module_ = InvalidResModule;
    Int16 id_ = 0;
};

class PLATFORM_EXPORT Icon : public Image {
public:
    Icon() = default;
    Icon(GSResModule module, Int16 resourceId) : Image(module, resourceId) {}
};

} // namespace DG

extern "C" {
// Runs dialog `resId` of `module` modally; returns when it has closed: the id of the item whose
// click closed it, 0 when it was closed otherwise, or -1 when it could not be opened.
PLATFORM_EXPORT Int16 DGModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback,
                                    DGUserData userData);
PLATFORM_EXPORT void DGSetItemValLong(Int16 dialId, Int16 item, Int32 value);
PLATFORM_EXPORT Int32 DGGetItemValLong(Int16 dialId, Int16 item);
PLATFORM_EXPORT void DGEnableItem(Int16 dialId, Int16 item);
PLATFORM_EXPORT void DGDisableItem(Int16 dialId, Int16 item);
PLATFORM_EXPORT void DGShowItem(Int16 dialId, Int16 item);
PLATFORM_EXPORT void DGHideItem(Int16 dialId, Int16 item);
}

// Texts and images travel as host objects, so these have C++ linkage.
PLATFORM_EXPORT void DGSetItemText(Int16 dialId, Int16 item, const GS::UniString& text);
PLATFORM_EXPORT GS::UniString DGGetItemText(Int16 dialId, Int16 item);
PLATFORM_EXPORT void DGSetItemImage(Int16 dialId, Int16 item, const DG::Image& image);

// List boxes: tab fields (positions relative to the list), rows from 1, the texts and icons of
// each row's tab fields and the selected row.
PLATFORM_EXPORT void DGListSetTabFieldCount(Int16 dialId, Int16 item, Int16 count);
PLATFORM_EXPORT void DGListSetTabFieldData(Int16 dialId, Int16 item, Int16 field, Int16 begin, Int16 end,
                                           Int16 justification, Int16 truncation, bool separator,
                                           bool status);
// Inserts an empty row before `position` (DG_LIST_BOTTOM: after the last); false when it cannot.
PLATFORM_EXPORT bool DGListInsertItem(Int16 dialId, Int16 item, Int16 position);
PLATFORM_EXPORT void DGListSetTabItemText(Int16 dialId, Int16 item, Int16 row, Int16 field,
                                          const GS::UniString& text);
PLATFORM_EXPORT void DGListSetTabItemIcon(Int16 dialId, Int16 item, Int16 row, Int16 field,
                                          const DG::Icon& icon);
PLATFORM_EXPORT void DGListSelectItem(Int16 dialId, Int16 item, Int16 row);
PLATFORM_EXPORT void DGListDeselectItem(Int16 dialId, Int16 item, Int16 row);
