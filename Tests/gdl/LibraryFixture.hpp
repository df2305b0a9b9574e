// A host for the builder's tests: the simulated host's library module bound as the add-on's
// table, with the report call captured, the part texts as resources and a fresh home folder.
#pragma once

#include "Host.hpp"
#include "LibraryPartFile.hpp"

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

    HostSim::Host& host() { return *host_; }
    const std::filesystem::path& home() const { return home_; }
    // The folder that the builder writes into.
    std::filesystem::path part_folder() const { return home_ / "ProjectLibrary" / "TIBROVA Library"; }
    // Reads the stored part of that name; fails the test when it cannot.
    HostSim::StoredPart part(const std::string& name) const;
    bool has_part(const std::string& name) const;
    const std::vector<std::string>& reports() const;
    // Every call that the add-on made to the host, by slot name, in order.
    const std::vector<std::string>& calls() const;
    void blank(API::Slot slot);

private:
    std::filesystem::path home_;
    std::unique_ptr<HostSim::Host> host_;
    std::vector<API::FuncPtr> table_;
    GSResModule module_ = InvalidResModule;
};

// A record that names a part, as the placement hands it to the builder.
API::LibPartRecord named_record(const std::u16string& name);
std::string name_of(const API::LibPartRecord& record);

} // namespace gdltest
