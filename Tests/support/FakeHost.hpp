// A small stand-in for the host's function table in unit tests of add-on code: it records
// reports and menu registrations and answers the own location, the resource module and 'APPL'.
// Tests that need the whole host run hostsim instead (see Hostsim.hpp).
#pragma once

#include "API/Client.hpp"

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct FakeMenu {
    Int32 itemListId;
    Int32 promptListId;
    Int32 position;
    Int32 flags;
};

// Binds itself as the add-on's table for its lifetime; one at a time.
class FakeHost {
public:
    explicit FakeHost(UInt32 tableSize = API::TableSize27);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // What the host answers.
    std::vector<std::string> languages{"ENG"}; // one per 'APPL' call; the last repeats
    std::optional<GSErrCode> applFailure;
    std::string ownLocation;                  // the add-on file's path
    std::optional<GSErrCode> ownLocationFailure;
    GSResModule resModule = InvalidResModule;
    int failMenuRegistrationAt = 0; // 1-based; 0 = never
    GSErrCode menuFailure = 0;

    // What the add-on did.
    std::vector<std::string> reports;       // formatted texts
    std::vector<std::string> reportFormats; // the format of each
    std::vector<FakeMenu> menus;
    std::vector<Int32> handlers;
    int applCalls = 0;

    void Blank(API::Slot slot);
    void Set(API::Slot slot, API::FuncPtr fn);
    static FakeHost& Current();

private:
    std::vector<API::FuncPtr> table_;
};

} // namespace TestSupport
