// The add-on's entry: the two exported functions, the four entry functions and their guard.
// Built once per host version (TIBROVA_HOST_VERSION 26 or 27) from the same sources.
#include "API/Client.hpp"
#include "RS/Resources.hpp"
#include "shell/Menus.hpp"

#include <cstring>

#if !defined(TIBROVA_HOST_VERSION)
#error "TIBROVA_HOST_VERSION must be 26 or 27"
#endif

namespace {

#if TIBROVA_HOST_VERSION == 27
constexpr UInt32 kVersionWord = 0x001B0001u;
constexpr UInt32 kVersionNumber = 27000u;
constexpr UInt32 kTableSize = API::TableSize27;
#elif TIBROVA_HOST_VERSION == 26
constexpr UInt32 kVersionWord = 0x001A0001u;
constexpr UInt32 kVersionNumber = 26000u;
constexpr UInt32 kTableSize = API::TableSize26;
#else
#error "TIBROVA_HOST_VERSION must be 26 or 27"
#endif

// Whether the host's function table has arrived; until then the entries do nothing.
bool g_tableReceived = false;

// Fills the record only when the table is bound and `env` is non-null; otherwise it returns 0 and
// leaves the record untouched. Both texts come from string list 32000 of the add-on's own resource
// module, string 1 for the name and string 2 for the description.
Int32 AddOnEnvironmentCheck(API::EnvironmentRecord* env) {
    if (!g_tableReceived || env == nullptr)
        return 0;
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    RSGetIndString(&env->name, 32000, 1, module);
    RSGetIndString(&env->description, 32000, 2, module);
    return 1;
}

GSErrCode RegisterInterface() {
    if (!g_tableReceived)
        return API::APIERR_GENERAL;
    return MenusInstall();
}

GSErrCode Initialize(API::HostToken token) {
    if (!g_tableReceived)
        return API::APIERR_GENERAL;
    // The token is stored before the handlers register, and FreeData clears it again.
    HostApi::SetToken(token);
    return MenuHandlersRegister();
}

GSErrCode FreeData() {
    if (!g_tableReceived)
        return API::APIERR_GENERAL;
    HostApi::ClearToken();
    return NoError;
}

} // namespace

extern "C" {

// Needs no host table, so it works before SetImportedFuncAddrs. The record is zeroed first, so a
// field not assigned below reads as 0 or null.
__attribute__((visibility("default"))) void GetExportedFuncAddrs(API::HostEntryRecord* record) {
    if (record == nullptr)
        return;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->versionWord = kVersionWord;
    record->environmentCheck = &AddOnEnvironmentCheck;
    record->menusInstall = &RegisterInterface;
    record->initialise = &Initialize;
    record->release = &FreeData;
    record->versionNumber = kVersionNumber;
}

__attribute__((visibility("default"))) void SetImportedFuncAddrs(const API::FuncPtr* table) {
    HostApi::Bind(table, kTableSize);
    // Set after the bind, from the pointer itself: a later call with null turns the flag off
    // again, and the four entries go back to refusing.
    g_tableReceived = table != nullptr;
}

} // extern "C"
