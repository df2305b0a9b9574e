// The one handler of every menu command of the add-on.
#pragma once

#include "API/ShellRecords.hpp"
#include "shell/CommandSet.hpp"

#include <functional>

using CommandMethod = void (CommandSet::*)();

// The command of a menu string-list id (English or Norwegian), or nullptr.
CommandMethod FindMenuCommand(Int32 listId);

GSErrCode MenuCommandHandler(const API::MenuParams* params);

// The handler's steps with the dispatch given: lookup answers the command of an id, or an
// empty function for an unknown id. MenuCommandHandler runs it with the dispatch table.
using CommandRunner = std::function<void(CommandSet&)>;
using CommandLookup = std::function<CommandRunner(Int32 listId)>;
GSErrCode HandleMenuCommand(const API::MenuParams* params, const CommandLookup& lookup);
