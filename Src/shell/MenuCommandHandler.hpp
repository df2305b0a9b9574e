// The one handler of every menu command of the add-on.
#pragma once

#include "API/ShellRecords.hpp"
#include "CommandSet.hpp"

using CommandMethod = void (CommandSet::*)();

// The command of a menu string-list id (English or Norwegian), or nullptr.
CommandMethod FindMenuCommand(Int32 listId);

GSErrCode MenuCommandHandler(const API::MenuParams* params);
