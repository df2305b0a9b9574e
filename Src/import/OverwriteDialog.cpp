/*
 * Puts the overwrite question to the user in a modal dialog, whose callback writes the answer
 * through the user data pointer into a local variable of the asking function.
 */
#include "import/OverwriteDialog.hpp"

#include "API/Client.hpp"
#include "shell/Language.hpp"

Int16 OverwriteConfirmDialogCallback(Int16 message, Int16, Int16 item, DGUserData userData, DGMessageData) {
    if (message != DG_MSG_CLICK)
        return 0;
    if (auto* outcome = reinterpret_cast<Int32*>(userData))
        *outcome = item == 1 ? 1 : 2;
    // Returned even when no outcome pointer was given.
    return 1;
}

Int32 AskOverwriteConfirmation() {
    Int32 outcome = 0;
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    const auto id = static_cast<Int16>(LocalizedId(kOverwriteConfirmDialogId, IsNorwegianLanguage()));
    DGModalDialog(module, id, &OverwriteConfirmDialogCallback, reinterpret_cast<DGUserData>(&outcome));
    return outcome;
}
