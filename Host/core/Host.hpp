// The simulated host: loads one add-on, hands it the function table, keeps the open project,
// logs everything it is told and answers as the real host would.
//
// The face of core: every module includes "core/Host.hpp" and nothing else of core, and finds
// here the session, the module record (HostModule.hpp), the project (Project.hpp) and the text
// and handle helpers (Text.hpp, HandleView.hpp).
#pragma once

#include "API/ShellRecords.hpp"
#include "HandleView.hpp"
#include "HostModule.hpp"
#include "OutputRedirect.hpp"
#include "Project.hpp"
#include "Text.hpp"
#include "Timing.hpp"

#include <any>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace HostSim {

struct Options {
    int hostVersion = 27;
    std::vector<std::string> languages{"ENG"}; // answers of 'APPL', one per call; the last repeats
    std::string home;                          // special locations live below it
    std::string project;                       // the open project's file
    std::string script;                        // the user's actions for dialogs
    std::string logFile;
    std::string stdoutFile;          // the add-on's standard output goes here; hostsim's own lines stay put
    std::string timingFile;          // every log line with its time, the steps' peak memory (Timing.hpp)
    std::vector<std::string> faults; // platform faults "op[@n][#path]=code[,bytes]"
    std::vector<std::string> callFails; // table calls "Slot[@n]=code"
    std::vector<std::string> blanked;   // slots left empty, by name or number
    bool callBeforeTable = false;       // call the entries before handing the table (guard test)
    bool consoleAcceptsUtf8 = true;
    unsigned consoleInput = 850;
    unsigned consoleOutput = 850;
    std::string addon;
    std::string command;
    std::vector<std::string> args;
    std::vector<std::string> sets; // free-form "key=value" settings of host modules
};

class Host {
public:
    // The modules answer in the order given: their slots, installation, hooks and `show`. The
    // summary of `import` gives the lines of the modules named in `summaryOrder` in that order,
    // then those of the others in module order.
    Host(Options options, std::vector<ModuleDef> modules, std::vector<std::string> summaryOrder = {});
    ~Host();

    // Runs the whole session of hostsim; returns the exit status.
    int Run();
    // Makes a table of `size` entries and installs the modules into it (hostsim does this when
    // it loads the add-on; an in-process host calls it itself and binds Table()).
    void InstallModules(UInt32 size);
    std::vector<API::FuncPtr>& Table() { return table_; }
    // Checks what hostsim is told against what the modules and the platform know: --set keys and
    // values, --fail-call names, --fault operations; false with the reason.
    bool CheckRequests(std::string* error) const;
    // Opens the --log file, if one is given; false when it cannot be written.
    bool OpenLog();
    // A table call failure "Slot[@n]=code", as --fail-call gives it; false with the reason.
    bool AddCallFailure(const std::string& rule, std::string* error);
    void ClearCallFailures() { callFails_.clear(); }
    // The add-on file and its resources, as loading the add-on sets them.
    void SetAddOnPath(const std::string& path);
    void SetResModule(GSResModule module) { resModule_ = module; }
    const std::vector<ModuleDef>& Modules() const { return modules_; }

    // --- used by the slot implementations of every module ---
    const Options& Opts() const { return options_; }
    Project& TheProject() { return project_; }
    // Logs one line to the log file (and to the given stream if any).
    void Log(const std::string& channel, const std::string& text);
    // Checks a call's token; logs a mismatch or a call after release.
    void CheckToken(API::HostToken token, const char* what);
    // A call failure injected with --fail-call for this slot name, counted per call.
    std::optional<GSErrCode> InjectedFailure(const std::string& name);
    void SetSlot(API::Slot slot, API::FuncPtr fn, const std::string& name);
    // Handlers of the four-character codes of the environment call.
    using EnvHandler = std::function<GSErrCode(void* p1, void* p2, void* p3)>;
    void OnEnvironmentCode(UInt32 code, EnvHandler handler) { envHandlers_[code] = std::move(handler); }
    GSErrCode Environment(UInt32 code, void* p1, void* p2, void* p3);
    std::string NextLanguage();
    GSResModule ResModule() const { return resModule_; }
    const std::string& AddOnPath() const { return addonPath_; }
    // A module's own state for this session (its type is the module's), made on first use and
    // kept as long as the host: the shell's menus and undoable commands, for example.
    template <class T> T& ModuleState(const std::string& module) {
        std::any& state = moduleStates_[module];
        if (!state.has_value())
            state.emplace<T>();
        return std::any_cast<T&>(state);
    }
    // A host module setting given with --set key=value (the last one given counts).
    std::optional<std::string> Setting(const std::string& key) const;
    // A setting that holds an integer; a value that is not one is logged on `channel` and ignored.
    std::optional<Int64> SettingInteger(const std::string& key, const char* channel = "host");
    // The text of item `index` of string list `listId` of the add-on's resources.
    std::string StringItem(Int32 listId, Int32 index) const;
    void CountFault() { ++faults_; }
    // hostsim's own output (reports, `show`, `menus`): standard output as it was at the start,
    // also when --stdout sends the add-on's standard output to a file.
    std::FILE* Out() const { return output_.Host(); }
    int Faults() const { return faults_; }
    // The --timing file and the clock of the time inside slot handlers.
    Timing& Clock() { return timing_; }

private:
    int Load();
    int Bind();
    int Command();
    void Unload();
    void ShowMenus(std::FILE* out);
    void Show(std::FILE* out);
    int RunMenuCommand(Int32 listId);
    // hostsim ... import ZIP: the usual answers as the dialog script (unless --script is given)
    // and the picture switches, before the add-on is loaded; then the command and its summary.
    bool PrepareImport(std::string* error);
    int RunImport();
    void PrintImportSummary(const nlohmann::json& before, std::FILE* out);

    Options options_;
    OutputRedirect output_;
    Timing timing_;
    std::string importZip_;   // the package of `import`
    std::string picturesDir_; // where `import` asks for the pictures
    Project project_;
    std::FILE* log_ = nullptr;
    void* library_ = nullptr;
    std::string addonPath_;
    GSResModule resModule_ = InvalidResModule;
    API::HostEntryRecord entries_{};
    std::vector<API::FuncPtr> table_;
    std::map<UInt32, std::string> slotNames_;
    API::HostToken token_ = 0;
    bool released_ = false;
    std::map<UInt32, EnvHandler> envHandlers_;
    std::size_t languageIndex_ = 0;
    std::vector<ModuleDef> modules_;
    std::vector<std::string> summaryOrder_;
    struct CallFail {
        std::string name;
        UInt32 nth;
        GSErrCode code;
        UInt32 seen;
    };
    std::vector<CallFail> callFails_;
    std::map<std::string, std::any> moduleStates_;
    int faults_ = 0; // add-on faults: exceptions out of bodies, leaks, token mismatches
};

// The project name of a package: its file name up to its last ".".
std::string ImportProjectName(const std::string& zipPath);
// The dialog script of the usual answers to the Import command for the package.
std::string ImportScript(const std::string& zipPath);

// The one host of this process (table entries are plain functions).
Host& TheHost();

} // namespace HostSim
