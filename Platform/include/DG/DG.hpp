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
