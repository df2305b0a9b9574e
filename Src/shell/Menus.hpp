// The add-on's six menu items, their registration and the installation of their handler.
#pragma once

#include "GS/Types.hpp"

struct MenuItemDef {
    Int32 itemListId;   // English string list; Norwegian is +20
    Int32 promptListId; // English prompt list; Norwegian is +20
    Int32 flags;
};

// In registration order: web shop, import, settings, help, support, about.
inline constexpr MenuItemDef kMenuItems[6] = {
    {32501, 32511, 0}, {32502, 32512, 0}, {32503, 32513, 3},
    {32504, 32514, 0}, {32505, 32515, 0}, {32506, 32516, 0},
};

GSErrCode MenusInstall();
GSErrCode MenuHandlersRegister();
