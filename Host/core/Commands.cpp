// The commands of hostsim: `menus`, `run ID` and `show`.
#include "Host.hpp"
#include "Text.hpp"

#include "PlatformControl/Control.hpp"

#include <cstdint>
#include <cstdio>

namespace HostSim {

void Host::ShowMenus(std::FILE* out) {
    for (const auto& m : modules_)
        if (m.menus != nullptr)
            m.menus(*this, out);
}

void Host::Show(std::FILE* out) {
    std::fprintf(out, "project %s\n", project_.Path().c_str());
    for (const auto& m : modules_)
        if (m.show != nullptr)
            m.show(*this, out);
}

// Returns 1 when no module supplies a handler and 0 once a handler was called, even if it threw or
// left memory problems; those go into the log and the fault count instead.
int Host::RunMenuCommand(Int32 listId) {
    API::MenuHandlerFn handler = nullptr;
    // Modules are asked in order and the first handler that is not null ends the search.
    for (const auto& m : modules_)
        if (m.menuHandler != nullptr && (handler = m.menuHandler(*this, listId)) != nullptr)
            break;
    if (handler == nullptr) {
        std::fprintf(stderr, "hostsim: the add-on installed no menu handler\n");
        return 1;
    }
    for (const auto& m : modules_)
        if (m.beforeRun != nullptr)
            m.beforeRun(*this);
    API::MenuParams params;
    params.listId = listId;
    params.itemIndex = 1;
    // Tracking starts after the beforeRun hooks and ends before the afterRun hooks, so what those
    // hooks allocate is not charged to the add-on.
    PlatformControl::BeginTracking();
    GSErrCode result = 0;
    try {
        result = handler(&params);
    } catch (...) {
        // Catching here lets tracking end and the afterRun hooks run. The result stays 0, so the
        // fault line is what tells this case from a normal return.
        Log("host", "add-on fault: exception out of the menu command handler");
        ++faults_;
    }
    const auto memory = PlatformControl::EndTracking();
    Log("host", "menu command " + std::to_string(listId) + " -> " + Hex(static_cast<UInt32>(result)));
    if (memory.Clean()) {
        Log("host", "memory clean");
    } else {
        for (const auto& p : memory.problems) {
            Log("host", "memory: " + p);
            std::fprintf(stderr, "hostsim: memory: %s\n", p.c_str());
        }
        // One command adds one fault here, however many problems were listed.
        ++faults_;
    }
    for (const auto& m : modules_)
        if (m.afterRun != nullptr)
            m.afterRun(*this);
    return 0;
}

// Runs between Bind and Unload, so the add-on is already loaded when a command or its arguments
// are refused with 2.
int Host::Command() {
    const std::string& cmd = options_.command;
    if (cmd == "menus") {
        ShowMenus(Out());
        return 0;
    }
    if (cmd == "run") {
        if (options_.args.size() != 1) {
            std::fprintf(stderr, "hostsim: run needs one menu string-list id\n");
            return 2;
        }
        // A menu id is 32 bits, given signed or unsigned (0xFFFFFFFF is -1).
        const auto id = ParseInteger(options_.args[0]);
        if (!id || *id < INT32_MIN || *id > static_cast<Int64>(UINT32_MAX)) {
            std::fprintf(stderr, "hostsim: '%s' is not a menu id\n", options_.args[0].c_str());
            return 2;
        }
        // Going through UInt32 gives both spellings the same bits: 4294967295 and -1 both become
        // 0xFFFFFFFF and end as -1.
        return RunMenuCommand(static_cast<Int32>(static_cast<UInt32>(*id)));
    }
    if (cmd == "import")
        return RunImport();
    if (cmd == "show") {
        Show(Out());
        return 0;
    }
    std::fprintf(stderr, "hostsim: unknown command '%s'\n", cmd.c_str());
    return 2;
}

} // namespace HostSim
