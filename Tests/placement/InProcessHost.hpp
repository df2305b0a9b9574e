// The simulated host inside the test process: its element, split and story slots, a report call
// that records, and undoable commands, bound as the add-on's table. Handles are tracked from the
// start, so a test can ask whether its command leaked or released twice.
#pragma once

#include "ElementMesh.hpp"
#include "Host.hpp"

#include "API/Client.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlacementTest {

class InProcessHost {
public:
    explicit InProcessHost(std::vector<std::string> sets = {});
    ~InProcessHost();
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    HostSim::Host& Host() { return *host_; }
    // Runs body as the undoable command "title" through the add-on's call.
    GSErrCode Undoable(const std::function<GSErrCode()>& body,
                       const std::string& title = "Placing TIBROVA mesh elements");
    // Replaces one slot of the table.
    void SetSlot(API::Slot slot, API::FuncPtr fn);
    std::vector<HostSim::MeshData> Meshes();
    // The memory problems since the host was made (leaks, double releases); tracking starts again.
    std::vector<std::string> MemoryProblems();

    std::vector<std::string> reports; // texts of the report call
    std::vector<std::string> debug;   // lines of the debug output

private:
    std::unique_ptr<HostSim::Host> host_;
    std::vector<API::FuncPtr> table_;
};

} // namespace PlacementTest
