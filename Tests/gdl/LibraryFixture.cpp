#include "LibraryFixture.hpp"

#include "LibraryModule.hpp"

#include "API/Client.hpp"
#include "RS/Resources.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace gdltest {

namespace {

std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

GSResModule g_module = InvalidResModule;

void Report(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    const std::string fmt = format->ToUtf8();
    char text[8192];
    va_list args;
    va_start(args, flag);
    std::vsnprintf(text, sizeof text, fmt.c_str(), args);
    va_end(args);
    Reports().push_back(text);
}

GSErrCode OwnResModule(API::HostToken, GSResModule* module) {
    *module = g_module;
    return NoError;
}

GSErrCode Environment(API::HostToken token, UInt32 code, void* p1, void* p2, void* p3) {
    HostSim::TheHost().CheckToken(token, "Environment");
    Calls().push_back(code == API::FourCC("OWLP") ? (p1 != nullptr ? "OWLP on" : "OWLP off") : "Environment");
    return HostSim::TheHost().Environment(code, p1, p2, p3);
}

} // namespace

LibraryFixture::LibraryFixture(std::vector<std::string> settings) {
    std::random_device rd;
    home_ =
        std::filesystem::temp_directory_path() / ("gdltest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(home_);
    HostSim::Options options;
    options.home = home_.string();
    options.sets = std::move(settings);
    host_ = std::make_unique<HostSim::Host>(options);
    HostSim::ResetLibraryModule();
    host_->OnEnvironmentCode(API::FourCC("OWLP"),
                             [](void* p1, void*, void*) { return HostSim::LibraryOverwriteSwitch(p1); });
    std::string error;
    module_ = RS::LoadModule(std::string(TIBROVA_SOURCE_DIR) + "/Resources/LibPartStrings.res", &error);
    EXPECT_NE(module_, InvalidResModule) << error;
    g_module = module_;
    Reports().clear();
    Calls().clear();
    table_.assign(API::TableSize27, nullptr);
    table_[static_cast<std::size_t>(API::Slot::Report)] = reinterpret_cast<API::FuncPtr>(&Report);
    table_[static_cast<std::size_t>(API::Slot::OwnResModule)] = reinterpret_cast<API::FuncPtr>(&OwnResModule);
    table_[static_cast<std::size_t>(API::Slot::Environment)] = reinterpret_cast<API::FuncPtr>(&Environment);
    for (const auto& s : HostSim::LibrarySlots())
        table_[static_cast<std::size_t>(s.slot)] = s.fn;
    HostApi::Bind(table_.data(), API::TableSize27);
    HostApi::SetToken(0);
    HostSim::PrepareLibraries(*host_);
}

LibraryFixture::~LibraryFixture() {
    HostApi::Unbind();
    HostSim::ResetLibraryModule();
    RS::UnloadModule(module_);
    g_module = InvalidResModule;
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

HostSim::StoredPart LibraryFixture::part(const std::string& name) const {
    HostSim::StoredPart part;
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
    return Reports();
}
const std::vector<std::string>& LibraryFixture::calls() const {
    return Calls();
}

void LibraryFixture::blank(API::Slot slot) {
    table_[static_cast<std::size_t>(slot)] = nullptr;
}

API::LibPartRecord named_record(const std::u16string& name) {
    API::LibPartRecord record;
    std::memset(&record, 0, sizeof record);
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
