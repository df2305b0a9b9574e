// The simulated host inside the test process: the host modules a test names answer the add-on's
// calls through a function table bound for the host's lifetime, the report call is captured
// (ReportCapture), the host's log goes to a file in a fresh home folder, and handles are tracked
// from the start, so that a test can ask whether its command leaked or released twice.
//
//   TestSupport::InProcessHost host({HostSim::ShellModule(), HostSim::ElementModule()},
//                                   {"mesh.irregular=never"});
//
// One at a time (the host and the add-on's table are one per process).
#pragma once

#include "ReportCapture.hpp"
#include "TempHome.hpp"

#include "API/Client.hpp"
#include "core/Host.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class InProcessHost {
public:
    // sets: --set key=value of the host modules; languages: the answers of 'APPL', one per call
    // (the last repeats).
    explicit InProcessHost(std::vector<HostSim::ModuleDef> modules, std::vector<std::string> sets = {},
                           std::vector<std::string> languages = {"ENG"});
    ~InProcessHost();
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    HostSim::Host& Host() { return *host_; }
    const TempDir& Home() const { return home_; }
    // Runs body as the undoable command "title" through the add-on's call.
    GSErrCode Undoable(const std::function<GSErrCode()>& body,
                       const std::string& title = "Placing TIBROVA mesh elements");
    // Replaces or empties one entry of the table.
    void SetSlot(API::Slot slot, API::FuncPtr fn);
    void Blank(API::Slot slot);
    // A call failure as --fail-call gives it ("Slot[@n]=code"); fails the test when malformed.
    void FailCall(const std::string& rule);
    // The memory problems since the host was made (leaks, double releases); tracking starts again.
    std::vector<std::string> MemoryProblems();
    // Lines of the host's log on one channel ("host", "menu", "library" ...), without the channel.
    std::vector<std::string> Log(const std::string& channel) const;
    // What `hostsim show` prints of the project: every module's `show`, in the order of the modules.
    std::string Show();

    const std::vector<std::string>& Reports() const { return reports_.texts; }
    const std::vector<std::string>& ReportFormats() const { return reports_.formats; }
    void ClearReports();
    std::vector<std::string> debug; // lines of the debug output

private:
    TempDir home_;
    ReportCapture reports_;
    std::unique_ptr<HostSim::Host> host_;
};

} // namespace TestSupport
