// The host's shell module: the add-on's own location and resources, the environment call and
// 'APPL', menu registration and handlers, the report call and undoable commands.
// --fail-call names: the slot names below, and the four-character codes of the environment call.
//
// It keeps the session's menus and handlers (`hostsim menus`, the handler that `run` and `import`
// call) and the undoable commands: the project's area "undo" (one entry per command: index,
// title, result; `show` prints them) and the one whose body is running, which element creation
// and the geographic location ask about.
#pragma once

#include "core/Host.hpp"

#include <string>
#include <vector>

namespace HostSim {

ModuleDef ShellModule();

struct MenuRegistration {
    Int32 itemListId = 0;
    Int32 promptListId = 0;
    Int32 position = 0;
    Int32 flags = 0;
    std::string itemText;
    std::string promptText;
};

// The menu items the add-on registered in this session, in order.
const std::vector<MenuRegistration>& RegisteredMenus(Host& host);
// Whether the body of an undoable command is running; its title and its index in the "undo" area.
bool InUndoableCommand(Host& host);
const std::string& CurrentUndoTitle(Host& host);
int CurrentUndoIndex(Host& host);

} // namespace HostSim
