// The host's side of the add-on's own module, its environment, menus, reports and
// undoable commands.
#include "ShellModule.hpp"

#include "Printf.hpp"
#include "core/Host.hpp"

#include "API/Codes.hpp"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <stdexcept>

namespace HostSim {

namespace {

// What the shell keeps for a session: the registered menus, the handlers by menu id, and the
// undoable command whose body is running.
struct ShellState {
    // Kept in order of registration; registering a list id again adds another entry.
    std::vector<MenuRegistration> menus;
    // Sorted by id, which decides the handler MenuHandler falls back to.
    std::map<Int32, API::MenuHandlerFn> handlers;
    // Stays 0 or 1, because RunUndoable refuses to start while it is above 0.
    int undoDepth = 0;
    // Position in the project's "undo" array; -1 until the first command, and kept after a command
    // ends.
    int undoIndex = -1;
    // Empty unless a command is running.
    std::string undoTitle;
};

// Every function here reaches the shared state through this key, so menus, handlers and undo
// bookkeeping belong to the host passed in.
ShellState& State(Host& host) {
    return host.ModuleState<ShellState>("shell");
}

// The body of an undoable command; answers its result or APIERR_COMMANDFAILED.
GSErrCode RunUndoable(Host& host, const std::string& title, API::UndoableBodyFn body, void* context) {
    // A nested call is refused before anything is recorded, so the outer command's index and title
    // stay intact.
    ShellState& state = State(host);
    if (state.undoDepth > 0) {
        host.Log("host", "nested undoable command refused: " + title);
        return API::APIERR_NESTING;
    }
    auto& undo = host.TheProject().Area("undo");
    // Anything other than an array in this area is replaced by an empty array, since the entries
    // are appended and later addressed by position.
    if (!undo.is_array())
        undo = nlohmann::json::array();
    // The size before the append is the new entry's position: with two entries present, the new
    // one gets index 2. The entry starts with result 0 and gets its real result after the body.
    state.undoIndex = static_cast<int>(undo.size());
    undo.push_back({{"index", state.undoIndex}, {"title", title}, {"result", 0}});
    state.undoTitle = title;
    ++state.undoDepth;
    GSErrCode result = 0;
    try {
        // Declared inside the try block so that unwinding runs LeaveAddOn before a catch block
        // logs and counts the fault.
        struct AddOnTime { // the body is the add-on's own time, also when it throws
            Timing& timing;
            explicit AddOnTime(Timing& t) : timing(t) { timing.EnterAddOn(); }
            ~AddOnTime() { timing.LeaveAddOn(); }
            AddOnTime(const AddOnTime&) = delete;
            AddOnTime& operator=(const AddOnTime&) = delete;
        } addOnTime(host.Clock());
        result = body(context);
    } catch (const std::exception& e) {
        host.Log("host", std::string("add-on fault: exception out of an undoable command: ") + e.what());
        host.CountFault();
        result = API::APIERR_COMMANDFAILED;
    } catch (...) {
        host.Log("host", "add-on fault: exception out of an undoable command");
        host.CountFault();
        result = API::APIERR_COMMANDFAILED;
    }
    // Reached after a normal return and after a caught exception alike, so the depth is restored
    // either way. Since nested commands are refused, undoIndex still points at this command's
    // entry.
    --state.undoDepth;
    undo[static_cast<std::size_t>(state.undoIndex)]["result"] = result;
    host.Log("host", "undoable command \"" + title + "\" -> " + std::to_string(result));
    state.undoTitle.clear();
    return result;
}

// An injected failure returns its code before the output is written, leaving the caller's location
// as it was.
GSErrCode OwnLocation(API::HostToken token, IO::Location* location) {
    Host& host = TheHost();
    host.CheckToken(token, "OwnLocation");
    if (auto f = host.InjectedFailure("OwnLocation"))
        return *f;
    *location = IO::Location(GS::UniString::FromUtf8(host.AddOnPath()));
    return NoError;
}

// Works like OwnLocation: token check first, then the injected failure, and only then the output.
GSErrCode OwnResModule(API::HostToken token, GSResModule* module) {
    Host& host = TheHost();
    host.CheckToken(token, "OwnResModule");
    if (auto f = host.InjectedFailure("OwnResModule"))
        return *f;
    *module = host.ResModule();
    return NoError;
}

// Failures can be injected at two levels, for the whole call or for a single code. What passes
// both goes to the host's dispatcher.
GSErrCode Environment(API::HostToken token, UInt32 code, void* p1, void* p2, void* p3) {
    Host& host = TheHost();
    host.CheckToken(token, "Environment");
    if (auto f = host.InjectedFailure("Environment"))
        return *f;
    // Unpacks the code into four characters, highest byte first, with a closing zero: 0x4150504C
    // becomes "APPL". This lets a failure be injected under the same kind of name as the
    // environment table uses.
    char name[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    if (auto f = host.InjectedFailure(name))
        return *f;
    return host.Environment(code, p1, p2, p3);
}

// Answers the "APPL" code. A null record is rejected before NextLanguage is asked, so such a call
// takes no language from the host.
GSErrCode ApplicationInfo(void* p1) {
    Host& host = TheHost();
    auto* record = static_cast<API::ApplicationInfoRecord*>(p1);
    if (record == nullptr)
        return API::APIERR_BADPARS;
    const std::string lang = host.NextLanguage();
    record->languageCode = GS::UniString::FromUtf8(lang);
    host.Log("host", "APPL -> \"" + lang + "\"");
    return NoError;
}

// Takes no token, unlike the other slots. A refused registration is logged and leaves the menu
// list unchanged.
GSErrCode RegisterMenu(Int32 itemListId, Int32 promptListId, Int32 position, Int32 flags) {
    Host& host = TheHost();
    if (auto f = host.InjectedFailure("RegisterMenu")) {
        host.Log("host", "menu registration " + std::to_string(itemListId) + " refused");
        return *f;
    }
    MenuRegistration m;
    m.itemListId = itemListId;
    m.promptListId = promptListId;
    m.position = position;
    m.flags = flags;
    // The item text is string 2 of its list and the prompt is string 1 of the prompt list. String
    // 1 of the item list goes only into the log line, after "in".
    m.itemText = host.StringItem(itemListId, 2);
    m.promptText = host.StringItem(promptListId, 1);
    host.Log("menu", std::to_string(itemListId) + " prompt " + std::to_string(promptListId) + " position " +
                         std::to_string(position) + " flags " + std::to_string(flags) + " item \"" +
                         m.itemText + "\" prompt \"" + m.promptText + "\" in \"" +
                         host.StringItem(itemListId, 1) + "\"");
    State(host).menus.push_back(m);
    return NoError;
}

// A null handler is rejected, so the map holds no null entries and MenuHandler returns null only
// when nothing is installed.
GSErrCode InstallMenuHandler(API::HostToken token, Int32 itemListId, API::MenuHandlerFn handler) {
    Host& host = TheHost();
    host.CheckToken(token, "InstallMenuHandler");
    if (auto f = host.InjectedFailure("InstallMenuHandler"))
        return *f;
    if (handler == nullptr)
        return API::APIERR_BADPARS;
    // Installing again for the same id replaces the earlier handler, whereas RegisterMenu appends.
    State(host).handlers[itemListId] = handler;
    host.Log("host", "handler installed for " + std::to_string(itemListId));
    return NoError;
}

// The format decides how many variable arguments are read and as which types, so the caller must
// pass exactly those. A null format returns before any are touched.
void Report(API::HostToken token, const GS::UniString* format, Int32 flag, ...) {
    Host& host = TheHost();
    host.CheckToken(token, "Report");
    if (format == nullptr)
        return;
    const std::string fmt = format->ToUtf8();
    va_list args;
    // flag has to stay the last named parameter, because va_start finds the variable arguments
    // from it.
    va_start(args, flag);
    std::vector<std::string> values;
    const std::string text = FormatValues(fmt, args, &values);
    va_end(args);
    std::string list;
    // Quotes each value and puts a comma before all but the first: 3 and wall become "3", "wall".
    for (const auto& v : values)
        list += (list.empty() ? "\"" : ", \"") + v + "\"";
    host.Log("report", text);
    host.Log("report-call", "format \"" + fmt + "\" flag " + std::to_string(flag) + " values [" + list + "]");
    // The finished text is passed as an argument to "%s", so a percent sign in it is not
    // interpreted again. The flush makes the line appear at once.
    std::fprintf(host.Out(), "report: %s\n", text.c_str());
    std::fflush(host.Out());
}

// Checks the token, injected failure and arguments before RunUndoable, so a call rejected here
// leaves no entry in the undo list.
GSErrCode UndoableCommand(API::HostToken token, const GS::UniString* title, API::UndoableBodyFn body,
                          void* context) {
    Host& host = TheHost();
    host.CheckToken(token, "UndoableCommand");
    if (auto f = host.InjectedFailure("UndoableCommand"))
        return *f;
    if (title == nullptr || body == nullptr)
        return API::APIERR_BADPARS;
    return RunUndoable(host, title->ToUtf8(), body, context);
}

// Adapts ApplicationInfo to the three-pointer form of the environment table; the other two
// pointers are ignored.
GSErrCode ApplicationInfoEntry(void* p1, void*, void*) {
    return ApplicationInfo(p1);
}

// Lists menus in registration order, then handlers by ascending id, so a menu without a handler or
// the reverse can be seen.
void ShowMenus(Host& host, std::FILE* out) {
    const ShellState& state = State(host);
    for (const auto& m : state.menus)
        std::fprintf(out, "menu %d prompt %d position %d flags %d item \"%s\" prompt \"%s\"\n", m.itemListId,
                     m.promptListId, m.position, m.flags, m.itemText.c_str(), m.promptText.c_str());
    for (const auto& [id, fn] : state.handlers)
        std::fprintf(out, "handler %d\n", id);
}

// An id without its own handler still reaches the add-on's handler, as a stray menu id would.
API::MenuHandlerFn MenuHandler(Host& host, Int32 listId) {
    // The fallback is the handler with the smallest id: with 5 and 9 installed, asking for 7 gives
    // the handler of 5.
    const ShellState& state = State(host);
    if (state.handlers.empty())
        return nullptr;
    auto it = state.handlers.find(listId);
    return it != state.handlers.end() ? it->second : state.handlers.begin()->second;
}

// Reads the commands from the project document rather than the session state, and prints nothing
// when "undo" is not an array. Missing fields print as 0 or empty text.
void Show(Host& host, std::FILE* out) {
    const auto& undo = Member(host.TheProject().Doc(), "undo");
    if (undo.is_array())
        for (const auto& u : undo)
            std::fprintf(out, "undoable command %d \"%s\" result %d\n", u.value("index", 0),
                         u.value("title", std::string()).c_str(), u.value("result", 0));
}

// The import summary's lines of the undoable commands that the command ran, in order.
void Summary(Host& host, const nlohmann::json& before, std::FILE* out) {
    // Entries are only appended by RunUndoable, so those past the earlier count are the new ones:
    // with 3 before and 5 now, entries 3 and 4 are printed.
    const auto& undo = Member(host.TheProject().Doc(), "undo");
    const std::size_t undoBefore = EntryCount(Member(before, "undo"));
    // The min keeps the unsigned subtraction from wrapping when the list is shorter than before: 2
    // now and 5 before gives 0.
    std::fprintf(out, "undoable commands: %zu\n", EntryCount(undo) - std::min(EntryCount(undo), undoBefore));
    for (std::size_t i = undoBefore; i < EntryCount(undo); ++i)
        std::fprintf(out, "  \"%s\" result %d\n", MemberOr(undo[i], "title", std::string()).c_str(),
                     MemberOr(undo[i], "result", 0));
}

} // namespace

// Connects the functions above to the host: slots for calls from the add-on, an environment entry
// for "APPL", and hooks for showing, menu lookup and the summary.
ModuleDef ShellModule() {
    ModuleDef m;
    m.name = "shell";
    m.slots = {
        MakeSlot(API::Slot::OwnLocation, &OwnLocation, "OwnLocation"),
        MakeSlot(API::Slot::OwnResModule, &OwnResModule, "OwnResModule"),
        MakeSlot(API::Slot::Environment, &Environment, "Environment"),
        MakeSlot(API::Slot::RegisterMenu, &RegisterMenu, "RegisterMenu"),
        MakeSlot(API::Slot::InstallMenuHandler, &InstallMenuHandler, "InstallMenuHandler"),
        MakeSlot(API::Slot::Report, &Report, "Report"),
        MakeSlot(API::Slot::UndoableCommand, &UndoableCommand, "UndoableCommand"),
    };
    m.environment = {{"APPL", &ApplicationInfoEntry}};
    m.show = &Show;
    m.menus = &ShowMenus;
    m.menuHandler = &MenuHandler;
    m.summary = &Summary;
    return m;
}

// Refers to the live list, so a later RegisterMenu can invalidate iterators and references to its
// elements.
const std::vector<MenuRegistration>& RegisteredMenus(Host& host) {
    return State(host).menus;
}

// True only while a body runs, including when other modules are called from within it.
bool InUndoableCommand(Host& host) {
    return State(host).undoDepth > 0;
}

// The referenced string is cleared when the command ends, so copy it to keep the title longer.
const std::string& CurrentUndoTitle(Host& host) {
    return State(host).undoTitle;
}

// Still gives the last command's index after it has ended; use InUndoableCommand to tell whether
// one is running.
int CurrentUndoIndex(Host& host) {
    return State(host).undoIndex;
}

} // namespace HostSim
