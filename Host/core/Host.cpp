// The host's session: loads the add-on, checks its entry record, builds the function table from
// the modules, binds, runs one command and saves the project.
#include "Host.hpp"
#include "Text.hpp"

#include "API/Codes.hpp"
#include "PlatformControl/Control.hpp"
#include "RS/Resources.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace HostSim {

namespace {

// Set by the constructor and cleared by the destructor; plain functions without an object reach
// the session through it.
Host* g_host = nullptr;

constexpr API::HostToken kToken = 0x7A11B0C5u;

// Packs up to four characters with the first in the highest byte: "APPL" gives 0x4150504C. A
// shorter text gives a smaller number without padding. The cast to UInt8 stops a negative char
// from spreading its sign over the higher bytes.
UInt32 CodeOf(const char* text) {
    UInt32 code = 0;
    for (int i = 0; i < 4 && text[i] != 0; ++i)
        code = (code << 8) | static_cast<UInt8>(text[i]);
    return code;
}

} // namespace

// Needs a living Host, as the pointer is not tested; the two timing functions below do test it and
// do nothing without a host.
Host& TheHost() {
    return *g_host;
}

void SlotHandlerBegins() {
    if (g_host != nullptr)
        g_host->Clock().EnterHost();
}

void SlotHandlerEnds() {
    if (g_host != nullptr)
        g_host->Clock().LeaveHost();
}

Host::Host(Options options, std::vector<ModuleDef> modules, std::vector<std::string> summaryOrder)
    : options_(std::move(options)), modules_(std::move(modules)), summaryOrder_(std::move(summaryOrder)) {
    g_host = this;
}

// Changes nothing but the error text, so Run can call it before it opens or creates files. The
// first request that does not fit ends the check.
bool Host::CheckRequests(std::string* error) const {
    for (const auto& set : options_.sets) {
        const auto eq = set.find('=');
        // The text is split at the first "=": "a=b=c" is key "a" with value "b=c". An empty key is
        // refused here, while an empty value passes on to the key's own check.
        if (eq == std::string::npos || eq == 0) {
            *error = "--set takes KEY=VALUE, not '" + set + "'";
            return false;
        }
        const std::string key = set.substr(0, eq);
        const std::string value = set.substr(eq + 1);
        const SettingKey* known = nullptr;
        for (const auto& m : modules_)
            for (const auto& k : m.settings)
                if (key == k.key)
                    known = &k;
        if (known == nullptr) {
            *error = "--set " + set + ": no host module reads the key '" + key + "'";
            return false;
        }
        // A key without an accepts function takes any value.
        if (known->accepts != nullptr && !known->accepts(value)) {
            *error = "--set " + set + ": the value of " + key + " must be " + known->expects;
            return false;
        }
    }
    for (const auto& rule : options_.callFails) {
        PlatformControl::FaultRule parsed;
        if (!PlatformControl::ParseFault(rule, &parsed, error))
            return false;
        // A call can be named by a slot name or by the code of an environment handler; both come
        // from the module records, so a new slot becomes known here without further work.
        bool known = false;
        for (const auto& m : modules_) {
            for (const auto& s : m.slots)
                known = known || parsed.op == s.name;
            for (const auto& e : m.environment)
                known = known || parsed.op == e.code;
        }
        if (!known) {
            *error = "--fail-call " + rule + ": no host call is named '" + parsed.op + "'";
            return false;
        }
    }
    const auto& operations = PlatformControl::FaultOperations();
    for (const auto& rule : options_.faults) {
        PlatformControl::FaultRule parsed;
        if (!PlatformControl::ParseFault(rule, &parsed, error))
            return false;
        if (std::find(operations.begin(), operations.end(), parsed.op) == operations.end()) {
            *error = "--fault " + rule + ": the platform has no operation '" + parsed.op + "'";
            return false;
        }
    }
    return true;
}

// No file name counts as success and leaves logging to the file off. An existing file is emptied,
// and a second call closes the earlier stream first.
bool Host::OpenLog() {
    if (options_.logFile.empty())
        return true;
    if (log_ != nullptr)
        std::fclose(log_);
    log_ = std::fopen(options_.logFile.c_str(), "w");
    return log_ != nullptr;
}

bool Host::AddCallFailure(const std::string& rule, std::string* error) {
    PlatformControl::FaultRule parsed;
    if (!PlatformControl::ParseFault(rule, &parsed, error))
        return false;
    callFails_.push_back({parsed.op, parsed.nth, parsed.code, 0});
    return true;
}

void Host::SetAddOnPath(const std::string& path) {
    // An absolute path always holds a slash, so dlopen later takes it as a file and does not
    // search the library folders for it.
    addonPath_ = fs::absolute(path).lexically_normal().string();
}

void Host::InstallModules(UInt32 size) {
    // Clears what an earlier call installed. The size must exceed the highest slot number in use,
    // or SetSlot throws.
    table_.assign(size, nullptr);
    for (const auto& m : modules_) {
        // A module's slots and environment codes are entered before its install hook runs, so the
        // hook finds them in place and can replace them. If two modules fill the same slot, the
        // later one stays.
        for (const auto& s : m.slots)
            SetSlot(s.slot, s.fn, s.name);
        for (const auto& e : m.environment) {
            const auto answer = e.answer;
            OnEnvironmentCode(CodeOf(e.code),
                              [answer](void* p1, void* p2, void* p3) { return answer(p1, p2, p3); });
        }
        if (m.install != nullptr)
            m.install(*this);
    }
}

Host::~Host() {
    if (log_ != nullptr)
        std::fclose(log_);
    g_host = nullptr;
}

// The timing clock gets the line even when no log file is open. Flushing after each line keeps the
// log complete up to the last call if the add-on brings the process down.
void Host::Log(const std::string& channel, const std::string& text) {
    timing_.Line(channel, text);
    if (log_ != nullptr) {
        std::fprintf(log_, "%s: %s\n", channel.c_str(), text.c_str());
        std::fflush(log_);
    }
}

// Records the problem but lets the call go on. The two checks are independent, so a call with a
// wrong token after release adds two faults.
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

// Each rule for this name counts the call, even after another rule has hit, so their counts stay
// in step. With nth 2, the first call passes, the second fails and the third passes; nth 0 hits
// each call. If several rules hit at once, the first in the list gives the code.
std::optional<GSErrCode> Host::InjectedFailure(const std::string& name) {
    std::optional<GSErrCode> hit;
    for (auto& f : callFails_) {
        if (f.name != name)
            continue;
        ++f.seen;
        if (!hit && (f.nth == 0 || f.seen == f.nth))
            hit = f.code;
    }
    if (hit)
        Log("host", "injected failure of " + name + ": " + Hex(*hit));
    return hit;
}

void Host::SetSlot(API::Slot slot, API::FuncPtr fn, const std::string& name) {
    const auto index = static_cast<UInt32>(slot);
    if (index >= table_.size())
        throw std::logic_error("slot beyond the table: " + name);
    table_[index] = fn;
    // The name is kept beside the entry so that Load can find slots to empty by name or number.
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
    // With "GER" and "ENG" the answers are GER, ENG, ENG and so on: the counter keeps growing, and
    // min holds it at the last entry.
    const std::string& lang = langs[std::min(languageIndex_, langs.size() - 1)];
    ++languageIndex_;
    return lang;
}

// Goes through all settings without stopping, which is what makes the last one count. The size
// test comes first so that the character after the key exists, and the find test makes sure that
// it is the first "=".
std::optional<std::string> Host::Setting(const std::string& key) const {
    std::optional<std::string> found;
    for (const auto& s : options_.sets) {
        // Compared in place: only the value found is copied.
        if (s.size() > key.size() && s[key.size()] == '=' && s.compare(0, key.size(), key) == 0 &&
            s.find('=') == key.size())
            found = s.substr(key.size() + 1);
    }
    return found;
}

// A missing setting and one that is not a number both give none, but the second also leaves a log
// line.
std::optional<Int64> Host::SettingInteger(const std::string& key, const char* channel) {
    const auto text = Setting(key);
    if (!text)
        return std::nullopt;
    if (auto v = ParseInteger(*text))
        return v;
    Log(channel, "setting " + key + " is not a number: " + *text);
    return std::nullopt;
}

// A missing text comes back as a visible placeholder with its list and index, so callers need no
// error path.
std::string Host::StringItem(Int32 listId, Int32 index) const {
    GS::UniString text;
    if (!RSGetIndString(&text, listId, index, resModule_))
        return "<missing string " + std::to_string(listId) + "/" + std::to_string(index) + ">";
    return text.ToUtf8();
}

// Returns 0 when the add-on holds the table, 3 when it is built for another host version and 2 for
// other failures. On failure the library may still be open; Run closes it.
int Host::Load() {
    SetAddOnPath(options_.addon);
    // The resources lie beside the add-on under the same name: "dir/tool.so" needs "dir/tool.res".
    // They are loaded first because dlopen already runs the add-on's static constructors.
    fs::path res = fs::path(addonPath_).replace_extension(".res");
    std::string error;
    resModule_ = RS::LoadModule(res.string(), &error);
    if (resModule_ == InvalidResModule) {
        std::fprintf(stderr, "hostsim: the add-on's resources cannot be loaded: %s\n", error.c_str());
        return 2;
    }
    // RTLD_NOW makes a missing function fail here instead of in the middle of a command, and
    // RTLD_LOCAL keeps the add-on's symbols from serving libraries loaded later.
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
    // A record that was not cleared is noted in the log but does not stop loading.
    bool cleared = entries_.reserved0 == 0;
    for (UInt32 r : entries_.reserved)
        cleared = cleared && r == 0;
    if (!cleared)
        Log("host", "entry record not cleared by the add-on");
    // The word holds the version in its upper half, 0x1A being 26 and 0x1B being 27. Host versions
    // other than 26 are treated as 27.
    const UInt32 wantWord = options_.hostVersion == 26 ? 0x001A0001u : 0x001B0001u;
    const UInt32 wantNumber = options_.hostVersion == 26 ? 26000u : 27000u;
    Log("host", "add-on version word " + Hex(entries_.versionWord) + ", version number " +
                    std::to_string(entries_.versionNumber));
    // Word and number must both match. The version named in the message comes from the word alone,
    // so an add-on with the right word and a wrong number is still shown with its version.
    if (entries_.versionWord != wantWord || entries_.versionNumber != wantNumber) {
        const int theirs = entries_.versionWord == 0x001A0001u   ? 26
                           : entries_.versionWord == 0x001B0001u ? 27
                                                                 : 0;
        std::fprintf(stderr,
                     "hostsim: %s is built for host version %s (version word %s, number %u); this host is "
                     "version %d and refuses it\n",
                     fs::path(addonPath_).filename().c_str(),
                     theirs ? std::to_string(theirs).c_str() : "unknown", Hex(entries_.versionWord).c_str(),
                     entries_.versionNumber, options_.hostVersion);
        return 3;
    }
    // Later code calls these four without testing them again, apart from release, so an incomplete
    // record has to stop here.
    if (entries_.environmentCheck == nullptr || entries_.menusInstall == nullptr ||
        entries_.initialise == nullptr || entries_.release == nullptr) {
        std::fprintf(stderr, "hostsim: the add-on's entry record lacks an entry function\n");
        return 2;
    }
    // Calls the four entries while the add-on has no table from this host yet. Their answers are
    // logged and do not affect loading; token_ is still 0 during these calls.
    if (options_.callBeforeTable) {
        API::EnvironmentRecord env;
        Log("host",
            "before the table: environment check -> " + std::to_string(entries_.environmentCheck(&env)));
        Log("host",
            "before the table: menu registration -> " + Hex(static_cast<UInt32>(entries_.menusInstall())));
        Log("host",
            "before the table: initialisation -> " + Hex(static_cast<UInt32>(entries_.initialise(kToken))));
        Log("host", "before the table: release -> " + Hex(static_cast<UInt32>(entries_.release())));
    }
    InstallModules(options_.hostVersion == 26 ? API::TableSize26 : API::TableSize27);
    // Must follow InstallModules, which fills the table and the names, and come before
    // setImported. A name or decimal number empties each slot that matches, and one that matches
    // none ends loading with 2.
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
    // Hands over the address of the vector's own storage. Another InstallModules after this could
    // move that storage.
    setImported(table_.data());
    return 0;
}

// Returns 0 on both paths. When the check does not answer 1, menus and initialisation are skipped
// and token_ stays 0, but the command still runs. Failing codes from the other two entries are
// just logged.
int Host::Bind() {
    API::EnvironmentRecord env;
    const Int32 check = entries_.environmentCheck(&env);
    Log("host", "environment check -> " + std::to_string(check) + " name \"" + env.name.ToUtf8() +
                    "\" description \"" + env.description.ToUtf8() + "\"");
    if (check != 1) {
        std::fprintf(stderr, "hostsim: the add-on's environment check answered %d\n", check);
        return 0;
    }
    const GSErrCode menus = entries_.menusInstall();
    Log("host", "menu registration -> " + Hex(static_cast<UInt32>(menus)));
    // Stored before initialise runs, because the add-on may already call table functions from
    // there and CheckToken compares with this value.
    token_ = kToken;
    const GSErrCode init = entries_.initialise(kToken);
    Log("host", "initialisation -> " + Hex(static_cast<UInt32>(init)));
    return 0;
}

// Does nothing when no library is open, so a second call is harmless.
void Host::Unload() {
    if (library_ == nullptr)
        return;
    if (entries_.release != nullptr && !table_.empty()) {
        const GSErrCode r = entries_.release();
        Log("host", "release -> " + Hex(static_cast<UInt32>(r)));
    }
    // Set after the release entry returns, so calls made during it are still accepted, and before
    // dlclose, so a call from the add-on's static destructors is reported.
    released_ = true;
    dlclose(library_);
    library_ = nullptr;
    Log("host", "unloaded");
}

// Goes from checks and files to platform setup, project, add-on, command and saving. Returns up to
// and including a failed Load leave without saving the project.
int Host::Run() {
    std::string refused;
    if (!CheckRequests(&refused)) {
        std::fprintf(stderr, "hostsim: %s\n", refused.c_str());
        return 2;
    }
    if (!OpenLog()) {
        std::fprintf(stderr, "hostsim: cannot write log %s\n", options_.logFile.c_str());
        return 2;
    }
    PlatformControl::SetLogSink([this](std::string_view channel, std::string_view text) {
        // The views need not end in a zero byte, so they are copied before c_str() is used.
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
    for (const auto& f : options_.callFails) {
        std::string error;
        if (!AddCallFailure(f, &error)) {
            std::fprintf(stderr, "hostsim: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options_.timingFile.empty() && !timing_.Open(options_.timingFile)) {
        std::fprintf(stderr, "hostsim: cannot write %s\n", options_.timingFile.c_str());
        return 2;
    }
    if (!options_.stdoutFile.empty()) {
        std::string why;
        if (!output_.Start(options_.stdoutFile, &why)) {
            std::fprintf(stderr, "hostsim: %s\n", why.c_str());
            return 2;
        }
    }
    PlatformControl::SetConsole(options_.consoleInput, options_.consoleOutput, options_.consoleAcceptsUtf8);
    for (const char* folder : {"/CommonDocuments", "/Documents"}) {
        std::error_code ec;
        // Folders that already exist are not an error; ec is set when a folder cannot be made.
        fs::create_directories(options_.home + folder, ec);
        if (ec) {
            std::fprintf(stderr, "hostsim: the home folder %s cannot be made: %s\n", options_.home.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    PlatformControl::SetSpecialLocation(9, options_.home + "/CommonDocuments");
    PlatformControl::SetSpecialLocation(13, options_.home + "/Documents");
    std::string error;
    if (options_.command == "import" && !PrepareImport(&error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return 2;
    }
    // Comes before Load, because the modules' install hooks run there and may write defaults into
    // the project.
    if (!project_.Load(options_.project, &error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return 2;
    }
    // The add-on was never bound, so the library is closed directly and its release entry is not
    // called from here.
    if (int rc = Load(); rc != 0) {
        if (library_ != nullptr)
            dlclose(library_);
        library_ = nullptr;
        return rc;
    }
    int rc = Bind();
    if (rc == 0)
        rc = Command();
    // The add-on goes before its resources, since its release entry may still read them.
    Unload();
    if (resModule_ != InvalidResModule)
        RS::UnloadModule(resModule_);
    Log("host", "project saving");
    // The project is saved even when the command failed. A failed save turns status 0 into 1 but
    // keeps an earlier code, so 2 stays 2.
    if (!project_.Save(&error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        rc = rc == 0 ? 1 : rc;
    }
    Log("host", "project saved");
    // The sink holds a pointer to this host and must not outlive it. The fault total that follows
    // is logged directly and does not change the exit status.
    PlatformControl::SetLogSink(nullptr);
    Log("host", "add-on faults " + std::to_string(faults_));
    output_.Restore();
    return rc;
}

} // namespace HostSim
