// The add-on's calls of the host for its dialogs.
#pragma once

#include "API/Client.hpp"

namespace HostApi {

// The host's pop-up preparation call ('SUCC'): turns the user control `item` of the open
// dialog `dialogId` into a pop-up of the project's attributes of `attributeKind`.
GSErrCode PrepareAttributePopup(Int32 attributeKind, Int16 dialogId, Int16 item);

} // namespace HostApi
