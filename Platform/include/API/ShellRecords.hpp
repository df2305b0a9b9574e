// Records of the add-on's entry, menus and host environment.
#pragma once

#include "API/Slots.hpp"

namespace API {

// Filled by GetExportedFuncAddrs after clearing it.
struct HostEntryRecord {
    UInt32 versionWord;
    UInt32 reserved0;
    EnvironmentCheckFn environmentCheck;
    MenusInstallFn menusInstall;
    InitialiseFn initialise;
    ReleaseFn release;
    UInt32 versionNumber;
    UInt32 reserved[7];
};

// Argument of the environment check: the add-on's name and description.
struct EnvironmentRecord {
    GS::UniString name;
    GS::UniString description;
};

// Argument of the menu command handler.
struct MenuParams {
    Int32 listId = 0;
    Int32 itemIndex = 0;
};

// Record of the 'APPL' call; the host writes the language code into the first text.
struct ApplicationInfoRecord {
    Int64 lead = 0;
    Int8 flag = 0;
    Int32 number = 0;
    GS::UniString languageCode;
    GS::UniString secondText;
};

// Record of the 'SUCC' call: turns a user-control item into an attribute pop-up.
struct AttributePopupSetup {
    Int32 attributeKind = 0;
    Int16 dialogId = 0;
    Int16 itemId = 0;
};

} // namespace API

// The two functions every add-on exports.
extern "C" {
using GetExportedFuncAddrsFn = void (*)(API::HostEntryRecord* record);
using SetImportedFuncAddrsFn = void (*)(const API::FuncPtr* table);
}
