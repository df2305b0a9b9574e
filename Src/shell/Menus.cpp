#include "shell/Menus.hpp"

#include "API/Client.hpp"
#include "shell/ConsoleScope.hpp"
#include "shell/Language.hpp"
#include "shell/MenuCommandHandler.hpp"

GSErrCode MenusInstall() {
    Utf8ConsoleScope console;
    const bool norwegian = IsNorwegianLanguage();
    for (const MenuItemDef& item : kMenuItems) {
        const GSErrCode err = HostApi::RegisterMenu(LocalizedId(item.itemListId, norwegian),
                                                    LocalizedId(item.promptListId, norwegian), 0, item.flags);
        // The first failure ends the loop; items registered before it are not undone here.
        if (err != NoError)
            return err;
    }
    return NoError;
}

GSErrCode MenuHandlersRegister() {
    const bool norwegian = IsNorwegianLanguage();
    for (const MenuItemDef& item : kMenuItems) {
        const GSErrCode err =
            HostApi::InstallMenuHandler(LocalizedId(item.itemListId, norwegian), &MenuCommandHandler);
        if (err != NoError)
            return err;
    }
    return NoError;
}
