#include "shell/MenuCommandHandler.hpp"

#include "GS/Memory.hpp"
#include "IO/Folder.hpp"
#include "shell/ConsoleScope.hpp"
#include "shell/Report.hpp"

#include <exception>
#include <new>

namespace {

struct DispatchRow {
    Int32 englishId;
    Int32 norwegianId;
    CommandMethod command;
};

// The ids must match the item lists in kMenuItems and their +20 Norwegian forms; an id without a
// row ends as an unknown code.
constexpr DispatchRow kDispatch[] = {
    {32501, 32521, &CommandSet::MenuWebsiteLogin},        {32502, 32522, &CommandSet::MenuImportMap},
    {32503, 32523, &CommandSet::MenuTerrainSettingsOpen}, {32504, 32524, &CommandSet::MenuHelpOpen},
    {32505, 32525, &CommandSet::MenuSupportOpen},         {32506, 32526, &CommandSet::MenuAboutOpen},
};

// Runs one command on a fresh command object; nothing it throws gets further.
void RunCommand(const CommandRunner& command) {
    void* memory = GS::MemoryManager::Allocate(sizeof(CommandSet));
    if (memory == nullptr) {
        ReportMessage("Tibrova / MenuCommandHandler# exception: %s", "not enough memory for the command");
        return;
    }
    // Frees the object also when the report of a caught exception throws in its turn.
    struct Release {
        CommandSet* object;
        ~Release() {
            object->~CommandSet();
            GS::MemoryManager::Free(object);
        }
    } release{new (memory) CommandSet};
    try {
        command(*release.object);
    } catch (const std::exception& e) {
        ReportMessage("Tibrova / MenuCommandHandler# exception: %s", e.what());
    } catch (...) {
        ReportMessage("Tibrova / MenuCommandHandler# exception: %s", "unknown exception");
    }
}

} // namespace

CommandMethod FindMenuCommand(Int32 listId) {
    for (const auto& row : kDispatch)
        if (row.englishId == listId || row.norwegianId == listId)
            return row.command;
    return nullptr;
}

GSErrCode MenuCommandHandler(const API::MenuParams* params) {
    return HandleMenuCommand(params, [](Int32 listId) -> CommandRunner {
        const CommandMethod method = FindMenuCommand(listId);
        // An empty function must be returned here: a lambda around a null method would count as a
        // valid command and be called.
        if (method == nullptr)
            return {};
        return [method](CommandSet& commands) { (commands.*method)(); };
    });
}

GSErrCode HandleMenuCommand(const API::MenuParams* params, const CommandLookup& lookup) {
    if (IO::Init(true, GS::UniString(), 1) != NoError) {
        ReportMessage("Fatal Error point: IO::Init()");
        return API::APIERR_GENERAL;
    }
    // Nothing may leave this block, or IO::End would be skipped after a successful IO::Init.
    try {
        Utf8ConsoleScope console;
        // Null params give an empty runner and so take the same path as an unknown id.
        const CommandRunner command = params != nullptr ? lookup(params->listId) : CommandRunner();
        if (!command)
            ReportMessage("Tibrova / MenuCommandHandler# unknown code???");
        else
            RunCommand(command);
    } catch (...) {
        // Only a failing report can land here; the host must never see it.
    }
    // Reached after a caught exception too; the console code pages are already restored by then.
    if (IO::End() != NoError) {
        ReportMessage("Fatal Error point: IO::End()");
        return API::APIERR_GENERAL;
    }
    return NoError;
}
