/*
 * Runs a simulated host inside the test process and binds its function table, so that tests can
 * call add-on code directly. The constructor opens the log, installs the modules, binds the table
 * and then starts memory tracking; the destructor takes this down again. In between, tests swap
 * slots, make calls fail and read back reports, log lines and memory problems. The log sink, the
 * faults and the binding are shared by the whole process, so only one host may exist at a time.
 */
#include "InProcessHost.hpp"

#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

namespace {

InProcessHost* g_current = nullptr;

} // namespace

InProcessHost::InProcessHost(std::vector<HostSim::ModuleDef> modules, std::vector<std::string> sets,
                             std::vector<std::string> languages) {
    if (g_current != nullptr)
        throw std::logic_error("one in-process host at a time");
    g_current = this;
    HostSim::Options options;
    options.home = home_.Path().string();
    options.logFile = home_ / "host.log";
    options.sets = std::move(sets);
    options.languages = std::move(languages);
    host_ = std::make_unique<HostSim::Host>(options, std::move(modules));
    if (!host_->OpenLog())
        throw std::runtime_error("cannot write the host's log in " + home_.Path().string());
    HostSim::Host* host = host_.get();
    PlatformControl::SetLogSink([this, host](std::string_view channel, std::string_view text) {
        // Debug lines are kept in memory as well and still go to the log.
        if (channel == "debug")
            debug.emplace_back(text);
        host->Log(std::string(channel), std::string(text));
    });
    host_->InstallModules(API::TableSize27);
    // Comes after the modules are installed, so the capture is what stays in the slot.
    SetSlot(API::Slot::Report, ReportCapture::Slot());
    HostApi::Bind(host_->Table().data(), static_cast<UInt32>(host_->Table().size()));
    HostApi::SetToken(0);
    // Starts last, so what the setup allocated is not tracked.
    PlatformControl::BeginTracking();
}

InProcessHost::~InProcessHost() {
    PlatformControl::EndTracking();
    // The sink holds a plain pointer to the host and the bound table belongs to it, so both are
    // let go before the host is destroyed.
    PlatformControl::SetLogSink(nullptr);
    PlatformControl::ClearFaults();
    HostApi::Unbind();
    host_.reset();
    g_current = nullptr;
}

GSErrCode InProcessHost::Undoable(const std::function<GSErrCode()>& body, const std::string& title) {
    return HostApi::CallUndoableCommand(GS::UniString::FromUtf8(title), body);
}

void InProcessHost::SetSlot(API::Slot slot, API::FuncPtr fn) {
    host_->Table().at(static_cast<std::size_t>(slot)) = fn;
}

void InProcessHost::Blank(API::Slot slot) {
    SetSlot(slot, nullptr);
}

void InProcessHost::FailCall(const std::string& rule) {
    std::string error;
    EXPECT_TRUE(host_->AddCallFailure(rule, &error)) << rule << ": " << error;
}

// Ends one tracking period and starts the next, so each call covers only the time since the one
// before.
std::vector<std::string> InProcessHost::MemoryProblems() {
    auto report = PlatformControl::EndTracking();
    PlatformControl::BeginTracking();
    return report.problems;
}

std::vector<std::string> InProcessHost::Log(const std::string& channel) const {
    std::ifstream in(home_ / "host.log");
    std::vector<std::string> lines;
    std::string line;
    // With the colon in the prefix, "report" does not match a line of "reports: x".
    const std::string prefix = channel + ": ";
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

void InProcessHost::ClearReports() {
    reports_.texts.clear();
    reports_.formats.clear();
}

std::string InProcessHost::Show() {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    for (const auto& m : host_->Modules())
        if (m.show != nullptr)
            m.show(*host_, out);
    // The stream sets buffer and size for good only when closed, so the text is copied afterwards;
    // the buffer is then ours to free.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

} // namespace TestSupport
