/*
 * Keeps a simulated host in the test process and routes the add-on's calls into it through a slot
 * table bound to the client. The constructor fills the table before it binds it, then publishes
 * the object through a file-wide pointer so that the plain report function can reach its list; the
 * destructor undoes this. The pointer holds a single object, so two hosts must not be alive at
 * once: the second takes over the reports, and the end of either clears the pointer.
 */
#include "InProcessHost.hpp"

#include "ElementModule.hpp"
#include "Printf.hpp"

#include "PlatformControl/Control.hpp"

#include <cstdarg>

namespace PlacementTest {

namespace {

InProcessHost* g_current = nullptr;

// Slot functions are plain pointers and capture nothing, hence the detour through g_current. A
// null format records nothing.
void Report(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    if (format == nullptr || g_current == nullptr)
        return;
    va_list args;
    va_start(args, flag);
    std::vector<std::string> values;
    g_current->reports.push_back(HostSim::FormatValues(format->ToUtf8(), args, &values));
    va_end(args);
}

GSErrCode RunCommand(API::HostToken, const GS::UniString* title, API::UndoableBodyFn body, void* context) {
    return HostSim::TheHost().RunUndoable(title->ToUtf8(), body, context);
}

} // namespace

// The table gets its full size here and is not resized later, so the pointer handed to Bind stays
// valid and SetSlot can write by index.
InProcessHost::InProcessHost(std::vector<std::string> sets) : table_(API::TableSize27, nullptr) {
    HostSim::Options options;
    options.sets = std::move(sets);
    host_ = std::make_unique<HostSim::Host>(options);
    HostSim::InstallElementSlots([this](API::Slot slot, API::FuncPtr fn, const char*) {
        table_[static_cast<std::size_t>(slot)] = fn;
    });
    SetSlot(API::Slot::Report, reinterpret_cast<API::FuncPtr>(&Report));
    SetSlot(API::Slot::UndoableCommand, reinterpret_cast<API::FuncPtr>(&RunCommand));
    HostApi::Bind(table_.data(), static_cast<UInt32>(table_.size()));
    HostApi::SetToken(0);
    g_current = this;
    PlatformControl::SetLogSink([this](std::string_view channel, std::string_view text) {
        if (channel == "debug")
            debug.emplace_back(text);
    });
    PlatformControl::BeginTracking();
}

InProcessHost::~InProcessHost() {
    PlatformControl::EndTracking();
    // The sink's lambda holds this object's address, so it must be gone before the debug list is
    // destroyed.
    PlatformControl::SetLogSink(nullptr);
    PlatformControl::ClearFaults();
    HostApi::Unbind();
    g_current = nullptr;
}

GSErrCode InProcessHost::Undoable(const std::function<GSErrCode()>& body, const std::string& title) {
    return HostApi::CallUndoableCommand(GS::UniString::FromUtf8(title), body);
}

void InProcessHost::SetSlot(API::Slot slot, API::FuncPtr fn) {
    table_[static_cast<std::size_t>(slot)] = fn;
}

std::vector<HostSim::MeshData> InProcessHost::Meshes() {
    std::vector<HostSim::MeshData> meshes;
    const auto& doc = host_->TheProject().Doc();
    if (doc.contains("elements"))
        for (const auto& e : doc.at("elements"))
            meshes.push_back(HostSim::MeshFromJson(e));
    return meshes;
}

std::vector<std::string> InProcessHost::MemoryProblems() {
    // Ending the tracking yields the report; starting it again makes the next call cover later
    // handles only.
    auto report = PlatformControl::EndTracking();
    PlatformControl::BeginTracking();
    return report.problems;
}

} // namespace PlacementTest
