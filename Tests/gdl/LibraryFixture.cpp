/*
 * Sets up the in-process host for the builder's tests and reads back what the builder stored. The
 * constructor loads the part texts, gives them to the host and puts a recording function into the
 * Environment slot, which notes each call and passes it on to the host. The record of calls is one
 * static list for the process, so each new fixture empties it.
 */
#include "LibraryFixture.hpp"

#include "library/LibraryModule.hpp"
#include "shell/ShellModule.hpp"

#include "API/Client.hpp"
#include "RS/Resources.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gdltest {

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

GSErrCode Environment(API::HostToken token, UInt32 code, void* p1, void* p2, void* p3) {
    HostSim::TheHost().CheckToken(token, "Environment");
    // For the code OWLP only whether p1 is null is noted, as off or on; other codes are noted by
    // the slot name alone.
    Calls().push_back(code == API::FourCC("OWLP") ? (p1 != nullptr ? "OWLP on" : "OWLP off") : "Environment");
    return HostSim::TheHost().Environment(code, p1, p2, p3);
}

} // namespace

namespace {

GSResModule LoadPartStrings() {
    std::string error;
    const GSResModule module =
        RS::LoadModule(std::string(TIBROVA_SOURCE_DIR) + "/Resources/LibPartStrings.res", &error);
    EXPECT_NE(module, InvalidResModule) << error;
    return module;
}

} // namespace

LibraryFixture::LibraryFixture(std::vector<std::string> settings)
    : module_(LoadPartStrings()),
      host_({HostSim::ShellModule(), HostSim::LibraryModule()}, std::move(settings)) {
    host_.Host().SetResModule(module_);
    host_.SetSlot(API::Slot::Environment, reinterpret_cast<API::FuncPtr>(&Environment));
    Calls().clear();
}

// The host must let go of the resource module before it is unloaded, because host_ is destroyed
// only after this body.
LibraryFixture::~LibraryFixture() {
    HostSim::ResetLibraryModule();
    host_.Host().SetResModule(InvalidResModule);
    RS::UnloadModule(module_);
}

HostSim::StoredPart LibraryFixture::part(const std::string& name) const {
    HostSim::StoredPart part;
    // Binary mode keeps the line ends as they were written.
    std::ifstream in(part_folder() / (name + ".libpart"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(HostSim::ReadPartFile(text.str(), &part, &error)) << name << ": " << error;
    return part;
}

bool LibraryFixture::has_part(const std::string& name) const {
    return std::filesystem::exists(part_folder() / (name + ".libpart"));
}

const std::vector<std::string>& LibraryFixture::reports() const {
    return host_.Reports();
}
const std::vector<std::string>& LibraryFixture::calls() const {
    return Calls();
}

void LibraryFixture::blank(API::Slot slot) {
    host_.Blank(slot);
}

API::LibPartRecord named_record(const std::u16string& name) {
    API::LibPartRecord record;
    std::memset(&record, 0, sizeof record);
    // The last unit is never written, so a name that is too long is cut and still ends in zero.
    for (std::size_t i = 0; i < name.size() && i + 1 < API::LibPartNameUnits; ++i)
        record.name[i] = name[i];
    return record;
}

std::string name_of(const API::LibPartRecord& record) {
    std::u16string units;
    for (UInt32 i = 0; i < API::LibPartNameUnits && record.name[i] != 0; ++i)
        units.push_back(record.name[i]);
    return GS::Utf16ToUtf8(units);
}

} // namespace gdltest
