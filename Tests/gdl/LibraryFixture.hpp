// The builder's tests stand on the in-process host with its shell and library modules, the part
// texts as the add-on's resources, and every environment call recorded.
#pragma once

#include "InProcessHost.hpp"
#include "library/LibraryPartFile.hpp"

#include "API/LibraryRecords.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace gdltest {

class LibraryFixture {
public:
    explicit LibraryFixture(std::vector<std::string> settings = {});
    ~LibraryFixture();
    LibraryFixture(const LibraryFixture&) = delete;
    LibraryFixture& operator=(const LibraryFixture&) = delete;

    HostSim::Host& host() { return host_.Host(); }
    const std::filesystem::path& home() const { return host_.Home().Path(); }
    // The folder that the builder writes into.
    std::filesystem::path part_folder() const { return home() / "ProjectLibrary" / "TIBROVA Library"; }
    // Reads the stored part of that name; fails the test when it cannot.
    HostSim::StoredPart part(const std::string& name) const;
    bool has_part(const std::string& name) const;
    const std::vector<std::string>& reports() const;
    // Every call that the add-on made to the host, by slot name, in order.
    const std::vector<std::string>& calls() const;
    void blank(API::Slot slot);

private:
    GSResModule module_ = InvalidResModule;
    TestSupport::InProcessHost host_;
};

// A record that names a part, as the placement hands it to the builder.
API::LibPartRecord named_record(const std::u16string& name);
std::string name_of(const API::LibPartRecord& record);

} // namespace gdltest
