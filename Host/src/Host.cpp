/*
 * Takes an add-on through one whole life in a simulated host: it loads the shared library and its
 * resources, exchanges function tables, runs one command and unloads it. Run drives the steps in
 * order, with fault rules and the project set up before Load, and the project saved after Unload.
 * The add-on calls back through plain functions in the slot table, which reach the single Host
 * object through TheHost and share its token, failure rules and fault count. Token mismatches,
 * escaped exceptions and memory problems in a menu command are logged and counted, and the run
 * goes on.
 */
#include "Host.hpp"

#include "API/Codes.hpp"
#include "PlatformControl/Control.hpp"
#include "RS/Resources.hpp"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace HostSim {

namespace {

// The table functions are plain pointers with no host argument, so they find the host here. The
// constructor sets it and the destructor clears it; TheHost does not test it, so it may be called
// just while a Host exists, and there can be one at a time.
Host* g_host = nullptr;

constexpr API::HostToken kToken = 0x7A11B0C5u;

// Eight digits after "0x" need 11 bytes with the terminator. Callers cast error codes to unsigned,
// so -1 prints as 0xFFFFFFFF.
std::string Hex(UInt32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// Base 0 accepts decimal, hexadecimal and octal: "16", "0x10" and "020" all give 16. The whole
// text must be used up, so "12a" is refused after two characters. stoll throws when there are no
// digits or the number is out of range, and that too returns false, with *value untouched.
bool ParseCode(const std::string& text, Int64* value) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used, 0);
        if (used != text.size())
            return false;
        *value = v;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

Host& TheHost() { return *g_host; }

namespace {
// A static inside a function is built on first use. Registrars in other source files run during
// static initialisation, whose order between files is not fixed, so a plain global map might not
// exist yet. A repeated name replaces the earlier installer.
std::map<std::string, ModuleInstaller>& Installers() {
    static std::map<std::string, ModuleInstaller> installers;
    return installers;
}
} // namespace

ModuleRegistrar::ModuleRegistrar(const char* name, ModuleInstaller installer) { Installers()[name] = installer; }

void InstallRegisteredModules(Host& host) {
    for (const auto& [name, installer] : Installers())
        installer(host);
}

Host::Host(Options options) : options_(std::move(options)) { g_host = this; }

Host::~Host() {
    if (log_ != nullptr)
        std::fclose(log_);
    g_host = nullptr;
}

void Host::Log(const std::string& channel, const std::string& text) {
    if (log_ != nullptr) {
        std::fprintf(log_, "%s: %s\n", channel.c_str(), text.c_str());
        // Flushed for each line, so the log is complete up to the last call if the add-on crashes.
        std::fflush(log_);
    }
}

// Both tests run, so a call after release with a wrong token counts as two faults. Nothing is
// returned: the calling slot function carries on.
void Host::CheckToken(API::HostToken token, const char* what) {
    if (released_) {
        Log("host", std::string("call after release: ") + what);
        ++faults_;
    }
    if (token != token_) {
        Log("host", std::string("token mismatch in ") + what);
        std::fprintf(stderr, "hostsim: token mismatch in %s\n", what);
        ++faults_;
    }
}

std::optional<GSErrCode> Host::InjectedFailure(const std::string& name) {
    std::optional<GSErrCode> hit;
    // Each matching rule counts the call, even after another rule has hit, so that @N refers to
    // the real number of the call. With X@1 and X@3, calls 1 and 3 fail and call 2 goes through.
    // An nth of 0 fails each call, and if several rules hit, the first one gives the code.
    for (auto& f : callFails_) {
        if (f.name != name)
            continue;
        ++f.seen;
        if (!hit && (f.nth == 0 || f.seen == f.nth))
            hit = f.code;
    }
    if (hit)
        Log("host", "injected failure of " + name + ": " + Hex(static_cast<UInt32>(*hit)));
    return hit;
}

void Host::SetSlot(API::Slot slot, API::FuncPtr fn, const std::string& name) {
    const auto index = static_cast<UInt32>(slot);
    // The table's size depends on the host version, so a slot that one version has may lie beyond
    // the table of another. Load must size the table before any installer gets here.
    if (index >= table_.size())
        throw std::logic_error("slot beyond the table: " + name);
    table_[index] = fn;
    slotNames_[index] = name;
}

GSErrCode Host::Environment(UInt32 code, void* p1, void* p2, void* p3) {
    auto it = envHandlers_.find(code);
    if (it == envHandlers_.end()) {
        Log("host", "environment call with unknown code " + Hex(code));
        return API::APIERR_BADPARS;
    }
    return it->second(p1, p2, p3);
}

std::string Host::NextLanguage() {
    const auto& langs = options_.languages;
    if (langs.empty())
        return "ENG";
    // Each call takes the next language and the last one repeats: with "ENG,GER" the calls give
    // ENG, GER, GER. An empty list gives "ENG" above.
    const std::string& lang = langs[std::min(languageIndex_, langs.size() - 1)];
    ++languageIndex_;
    return lang;
}

std::optional<std::string> Host::Setting(const std::string& key) const {
    std::optional<std::string> found;
    for (const auto& s : options_.sets) {
        // Split at the first '=', so "a=b=c" sets a to "b=c". Entries without '=' are skipped, and
        // the last entry for a key wins. "a=" gives an empty string, which is not the same as no
        // setting.
        const auto eq = s.find('=');
        if (eq != std::string::npos && s.substr(0, eq) == key)
            found = s.substr(eq + 1);
    }
    return found;
}

std::string Host::StringItem(Int32 listId, Int32 index) const {
    GS::UniString text;
    // A missing string becomes visible text instead of an error, so callers can log or print the
    // result without a check.
    if (!RSGetIndString(&text, listId, index, resModule_))
        return "<missing string " + std::to_string(listId) + "/" + std::to_string(index) + ">";
    return text.ToUtf8();
}

GSErrCode Host::RunUndoable(const std::string& title, API::UndoableBodyFn body, void* context) {
    // A command started from inside another's body is refused before anything is recorded, so the
    // outer entry and its title stay as they are.
    if (undoDepth_ > 0) {
        Log("host", "nested undoable command refused: " + title);
        return API::APIERR_NESTING;
    }
    auto& undo = project_.Area("undo");
    if (!undo.is_array())
        undo = nlohmann::json::array();
    // The entry's index is its position in the array, so with two earlier entries it is 2. It is
    // recorded with result 0 before the body runs, and the real result is filled in afterwards.
    undoIndex_ = static_cast<int>(undo.size());
    undo.push_back({{"index", undoIndex_}, {"title", title}, {"result", 0}});
    undoTitle_ = title;
    ++undoDepth_;
    GSErrCode result = 0;
    // An exception must not travel back through the add-on's call, so it becomes a fault and
    // APIERR_COMMANDFAILED. Both handlers carry on to the decrement below; without it each later
    // command would be refused as nested.
    try {
        result = body(context);
    } catch (const std::exception& e) {
        Log("host", std::string("add-on fault: exception out of an undoable command: ") + e.what());
        ++faults_;
        result = API::APIERR_COMMANDFAILED;
    } catch (...) {
        Log("host", "add-on fault: exception out of an undoable command");
        ++faults_;
        result = API::APIERR_COMMANDFAILED;
    }
    --undoDepth_;
    undo[static_cast<std::size_t>(undoIndex_)]["result"] = result;
    Log("host", "undoable command \"" + title + "\" -> " + std::to_string(result));
    undoTitle_.clear();
    return result;
}

// Returns 0 when the add-on has its table, 3 when it is built for another host version, and 2 for
// the other failures. Run closes the library after a failure.
int Host::Load() {
    // The path is made absolute because dlopen searches the system's library folders for a name
    // without a slash. The resources sit beside the add-on: /a/X.apx goes with /a/X.res.
    addonPath_ = fs::absolute(options_.addon).lexically_normal().string();
    fs::path res = fs::path(addonPath_).replace_extension(".res");
    std::string error;
    resModule_ = RS::LoadModule(res.string(), &error);
    if (resModule_ == InvalidResModule) {
        std::fprintf(stderr, "hostsim: the add-on's resources cannot be loaded: %s\n", error.c_str());
        return 2;
    }
    // RTLD_NOW resolves all functions at once, so a missing symbol fails here and not in the
    // middle of a command. RTLD_LOCAL keeps the add-on's symbols from being used by libraries
    // loaded later.
    library_ = dlopen(addonPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        std::fprintf(stderr, "hostsim: cannot load add-on %s: %s\n", addonPath_.c_str(), dlerror());
        return 2;
    }
    auto getExported = reinterpret_cast<GetExportedFuncAddrsFn>(dlsym(library_, "GetExportedFuncAddrs"));
    auto setImported = reinterpret_cast<SetImportedFuncAddrsFn>(dlsym(library_, "SetImportedFuncAddrs"));
    if (getExported == nullptr || setImported == nullptr) {
        std::fprintf(stderr, "hostsim: %s does not export GetExportedFuncAddrs and SetImportedFuncAddrs\n",
                     addonPath_.c_str());
        return 2;
    }
    // Garbage first, so that the add-on's clearing of the record shows.
    std::memset(&entries_, 0xA5, sizeof entries_);
    getExported(&entries_);
    // Checks just the reserved fields, and a field left over is logged without refusing the
    // add-on.
    bool cleared = entries_.reserved0 == 0;
    for (UInt32 r : entries_.reserved)
        cleared = cleared && r == 0;
    if (!cleared)
        Log("host", "entry record not cleared by the add-on");
    const UInt32 wantWord = options_.hostVersion == 26 ? 0x001A0001u : 0x001B0001u;
    const UInt32 wantNumber = options_.hostVersion == 26 ? 26000u : 27000u;
    Log("host", "add-on version word " + Hex(entries_.versionWord) + ", version number " +
                    std::to_string(entries_.versionNumber));
    // Both values must match. For host 27, the word 0x001A0001 is refused and reported as built
    // for 26; a word that is neither of the two known ones is reported as "unknown".
    if (entries_.versionWord != wantWord || entries_.versionNumber != wantNumber) {
        const int theirs = entries_.versionWord == 0x001A0001u ? 26 : entries_.versionWord == 0x001B0001u ? 27 : 0;
        std::fprintf(stderr,
                     "hostsim: %s is built for host version %s (version word %s, number %u); this host is "
                     "version %d and refuses it\n",
                     fs::path(addonPath_).filename().c_str(), theirs ? std::to_string(theirs).c_str() : "unknown",
                     Hex(entries_.versionWord).c_str(), entries_.versionNumber, options_.hostVersion);
        return 3;
    }
    if (entries_.environmentCheck == nullptr || entries_.menusInstall == nullptr || entries_.initialise == nullptr ||
        entries_.release == nullptr) {
        std::fprintf(stderr, "hostsim: the add-on's entry record lacks an entry function\n");
        return 2;
    }
    // With --call-before-table the entry functions run before setImported has given the add-on any
    // functions to call. The results are logged and do not affect the rest of the load.
    if (options_.callBeforeTable) {
        API::EnvironmentRecord env;
        Log("host", "before the table: environment check -> " + std::to_string(entries_.environmentCheck(&env)));
        Log("host", "before the table: menu registration -> " + Hex(static_cast<UInt32>(entries_.menusInstall())));
        Log("host", "before the table: initialisation -> " + Hex(static_cast<UInt32>(entries_.initialise(kToken))));
        Log("host", "before the table: release -> " + Hex(static_cast<UInt32>(entries_.release())));
    }
    // Sized and filled with nulls before the installers run, as SetSlot checks against this size.
    // Slots that no module fills stay null.
    table_.assign(options_.hostVersion == 26 ? API::TableSize26 : API::TableSize27, nullptr);
    InstallRegisteredModules(*this);
    // Done after the installers, which would otherwise fill the slot again. A slot can be given by
    // name or decimal number, but it must be one that was filled: an unused number ends in "no
    // slot named".
    for (const auto& b : options_.blanked) {
        bool done = false;
        for (auto& [index, name] : slotNames_) {
            if (name == b || std::to_string(index) == b) {
                table_[index] = nullptr;
                Log("host", "entry " + std::to_string(index) + " (" + name + ") empty");
                done = true;
            }
        }
        if (!done) {
            std::fprintf(stderr, "hostsim: no slot named %s\n", b.c_str());
            return 2;
        }
    }
    // Handed over once complete. The add-on gets a pointer into table_, so the vector must not be
    // resized while the library is loaded.
    setImported(table_.data());
    return 0;
}

int Host::Bind() {
    API::EnvironmentRecord env;
    const Int32 check = entries_.environmentCheck(&env);
    Log("host", "environment check -> " + std::to_string(check) + " name \"" + env.name.ToUtf8() +
                    "\" description \"" + env.description.ToUtf8() + "\"");
    // Any answer but 1 skips menus and initialisation yet is not an error for the host: the 0 lets
    // Run go on to the command, so `show` still works.
    if (check != 1) {
        std::fprintf(stderr, "hostsim: the add-on's environment check answered %d\n", check);
        return 0;
    }
    const GSErrCode menus = entries_.menusInstall();
    Log("host", "menu registration -> " + Hex(static_cast<UInt32>(menus)));
    // Set just before initialise, so that calls which the add-on makes from inside it already pass
    // the token check. A failed menu registration is logged and does not prevent this step.
    token_ = kToken;
    const GSErrCode init = entries_.initialise(kToken);
    Log("host", "initialisation -> " + Hex(static_cast<UInt32>(init)));
    return 0;
}

void Host::ShowMenus(std::FILE* out) {
    for (const auto& m : menus_)
        std::fprintf(out, "menu %d prompt %d position %d flags %d item \"%s\" prompt \"%s\"\n", m.itemListId,
                     m.promptListId, m.position, m.flags, m.itemText.c_str(), m.promptText.c_str());
    for (const auto& [id, fn] : handlers_)
        std::fprintf(out, "handler %d\n", id);
}

void Host::Show(std::FILE* out) {
    std::fprintf(out, "project %s\n", project_.Path().c_str());
    // A project without an "undo" area gives a null value here, which the array test below skips;
    // at() alone would throw. The reference keeps the temporary result alive to the end of the
    // function.
    const auto& undo = project_.Doc().contains("undo") ? project_.Doc().at("undo") : nlohmann::json();
    if (undo.is_array())
        for (const auto& u : undo)
            std::fprintf(out, "undoable command %d \"%s\" result %d\n", u.value("index", 0),
                         u.value("title", std::string()).c_str(), u.value("result", 0));
    for (auto& m : modules_)
        if (m.show)
            m.show(*this, out);
}

int Host::RunMenuCommand(Int32 listId) {
    if (handlers_.empty()) {
        std::fprintf(stderr, "hostsim: the add-on installed no menu handler\n");
        return 1;
    }
    auto it = handlers_.find(listId);
    // An id without its own handler still reaches the add-on's handler, as a stray menu id would.
    API::MenuHandlerFn handler = it != handlers_.end() ? it->second : handlers_.begin()->second;
    for (auto& m : modules_)
        if (m.beforeRun)
            m.beforeRun(*this);
    API::MenuParams params;
    params.listId = listId;
    params.itemIndex = 1;
    // Tracking covers the handler alone: the modules' beforeRun hooks come before it and their
    // afterRun hooks after EndTracking, so the host's own work there is not charged to the add-on.
    PlatformControl::BeginTracking();
    GSErrCode result = 0;
    try {
        result = handler(&params);
    } catch (...) {
        // The result stays 0 after an exception, so the line logged below shows 0x00000000; the
        // fault line before it tells the two cases apart.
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
        // One fault for the whole command, however many problems were listed.
        ++faults_;
    }
    for (auto& m : modules_)
        if (m.afterRun)
            m.afterRun(*this);
    // The handler's error code goes to the log and not into the exit status.
    return 0;
}

int Host::Command() {
    const std::string& cmd = options_.command;
    if (cmd == "menus") {
        ShowMenus(stdout);
        return 0;
    }
    if (cmd == "run") {
        if (options_.args.size() != 1) {
            std::fprintf(stderr, "hostsim: run needs one menu string-list id\n");
            return 2;
        }
        Int64 id = 0;
        if (!ParseCode(options_.args[0], &id)) {
            std::fprintf(stderr, "hostsim: '%s' is not a menu id\n", options_.args[0].c_str());
            return 2;
        }
        return RunMenuCommand(static_cast<Int32>(id));
    }
    if (cmd == "show") {
        Show(stdout);
        return 0;
    }
    std::fprintf(stderr, "hostsim: unknown command '%s'\n", cmd.c_str());
    return 2;
}

void Host::Unload() {
    if (library_ == nullptr)
        return;
    // An empty table means that Load stopped before the installers, so the add-on has nothing to
    // release.
    if (entries_.release != nullptr && !table_.empty()) {
        const GSErrCode r = entries_.release();
        Log("host", "release -> " + Hex(static_cast<UInt32>(r)));
    }
    // Set after release, so that calls made during it are still allowed, and before dlclose, so
    // that calls from the library's own destructors are counted as faults.
    released_ = true;
    dlclose(library_);
    library_ = nullptr;
    Log("host", "unloaded");
}

int Host::Run() {
    if (!options_.logFile.empty()) {
        log_ = std::fopen(options_.logFile.c_str(), "w");
        if (log_ == nullptr) {
            std::fprintf(stderr, "hostsim: cannot write log %s\n", options_.logFile.c_str());
            return 2;
        }
    }
    // Platform messages share the host's log, and those on the "debug" channel also go to stderr.
    // The sink holds this object's pointer, so it is removed at the end of the run.
    PlatformControl::SetLogSink([this](std::string_view channel, std::string_view text) {
        const std::string c(channel), t(text);
        if (channel == "debug")
            std::fprintf(stderr, "debug: %s\n", t.c_str());
        Log(c, t);
    });
    for (const auto& f : options_.faults) {
        PlatformControl::FaultRule rule;
        std::string error;
        if (!PlatformControl::ParseFault(f, &rule, &error)) {
            std::fprintf(stderr, "hostsim: %s\n", error.c_str());
            return 2;
        }
        PlatformControl::AddFault(rule);
    }
    // These rules use the same syntax as --fault but are kept in the host, where InjectedFailure
    // compares the operation name with the name of the call. The last field counts the calls seen.
    for (const auto& f : options_.callFails) {
        PlatformControl::FaultRule rule;
        std::string error;
        if (!PlatformControl::ParseFault(f, &rule, &error)) {
            std::fprintf(stderr, "hostsim: %s\n", error.c_str());
            return 2;
        }
        callFails_.push_back({rule.op, rule.nth, rule.code, 0});
    }
    PlatformControl::SetConsole(options_.consoleInput, options_.consoleOutput, options_.consoleAcceptsUtf8);
    fs::create_directories(options_.home + "/CommonDocuments");
    fs::create_directories(options_.home + "/Documents");
    PlatformControl::SetSpecialLocation(9, options_.home + "/CommonDocuments");
    PlatformControl::SetSpecialLocation(13, options_.home + "/Documents");
    std::string error;
    if (!project_.Load(options_.project, &error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return 2;
    }
    if (int rc = Load(); rc != 0) {
        // Closed directly and not through Unload, which could call release on an add-on that was
        // never initialised, for example after an unknown --blank-slot. This path also leaves the
        // project unsaved.
        if (library_ != nullptr)
            dlclose(library_);
        library_ = nullptr;
        return rc;
    }
    int rc = Bind();
    if (rc == 0)
        rc = Command();
    Unload();
    // Freed after Unload, because the add-on can still use the module handle during its release.
    if (resModule_ != InvalidResModule)
        RS::UnloadModule(resModule_);
    // Saved after the unload, so changes made during release are kept. A failed save turns status
    // 0 into 1 but does not hide an earlier error.
    if (!project_.Save(&error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        rc = rc == 0 ? 1 : rc;
    }
    PlatformControl::SetLogSink(nullptr);
    // The number of faults is logged and does not change the exit status.
    Log("host", "add-on faults " + std::to_string(faults_));
    return rc;
}

} // namespace HostSim
