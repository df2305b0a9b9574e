/*
 * Builds the surroundings the settings tests run in and records what the add-on asks of them.
 * World lays out the folders, tells the simulated host where they are and puts PopupSetup into the
 * host's function table. FakeDialogs registers itself as dialog driver and stores item values and
 * texts. PopupSetup and SetItemValue append to the same calls list through FakeDialogs::current,
 * so a test can check the order of preparing and setting a pop-up. The remaining functions write
 * settings files and produce their text with complete keys.
 */
#include "SettingsFixture.hpp"

#include "API/ShellRecords.hpp"
#include "PlatformControl/Control.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace SettingsTest {

namespace {

// The record is read only after the code has matched, since other codes may pass a different
// structure. Without a live FakeDialogs nothing is recorded, and the answer is NoError in all
// cases.
GSErrCode PopupSetup(API::HostToken, UInt32 code, void* setup) {
    const auto* r = static_cast<const API::AttributePopupSetup*>(setup);
    if (FakeDialogs::current != nullptr && code == API::FourCC("SUCC"))
        FakeDialogs::current->calls.push_back("popup " + std::to_string(r->attributeKind) + " " +
                                              std::to_string(r->dialogId) + " " + std::to_string(r->itemId));
    return NoError;
}

} // namespace

World::World() {
    addon = dir / "addon";
    common = dir / "CommonDocuments";
    docs = dir / "Documents";
    for (const auto& d : {addon, common, docs})
        fs::create_directories(d);
    host.Host().SetAddOnPath(addon + "/TIBROVA_27_x64_int.apx");
    host.SetSlot(API::Slot::PopupSetup, reinterpret_cast<API::FuncPtr>(&PopupSetup));
    PlatformControl::SetSpecialLocation(9, common);
    PlatformControl::SetSpecialLocation(13, docs);
}

// Faults are held outside the object, so they are cleared here to keep them from reaching the next
// test.
World::~World() {
    PlatformControl::ClearFaults();
}

void World::WriteAddonCopy(const std::string& text) const {
    TestSupport::WriteFile(addon + "/terrainsettings.txt", text);
}

void World::WriteUserCopy(const std::string& text) const {
    // The constructor does not make the Tibrova folder, so until this call a test sees a user
    // without a copy.
    fs::create_directories(common + "/Tibrova");
    TestSupport::WriteFile(UserCopyPath(), text);
}

// The order is that of the file: all categories of one group before the next group, then the four
// single keys, 7 * 7 + 4 = 53.
std::vector<std::string> AllKeys() {
    std::vector<std::string> keys;
    const char* suffixes[] = {"terrain", "houses", "roads", "fences", "customobj", "water", "vegetation"};
    for (const char* g : {"include_", "pen_", "fill_", "fillpen_", "bckgrnd_", "surface_", "layer_"})
        for (const char* s : suffixes)
            keys.push_back(std::string(g) + s);
    for (const char* k : {"include_customs_2d", "customs_2d_pen", "customs_2d_layer", "user_import_folder"})
        keys.push_back(k);
    return keys;
}

// Goes through AllKeys and not through values, so the order stays fixed and a key missing from
// that list is ignored. The prefix test also covers include_customs_2d, which gets 0, while an
// unnamed user_import_folder stays empty.
std::string SettingsFile(const std::map<std::string, std::string>& values) {
    std::string out;
    for (const auto& k : AllKeys()) {
        std::string v;
        if (auto it = values.find(k); it != values.end())
            v = it->second;
        else if (k.rfind("include_", 0) == 0 || k.rfind("bckgrnd_", 0) == 0 || k.rfind("surface_", 0) == 0)
            v = "0";
        else if (k != "user_import_folder")
            v = "1";
        out += "[" + k + "=" + v + "]\r\n";
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, a byte above 0x7F cannot give a negative index; 0xC3 becomes "C" and then
    // "3".
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

FakeDialogs* FakeDialogs::current = nullptr;

// Only one object can be current, so a second one alive at the same time would take over the
// driver and the recording.
FakeDialogs::FakeDialogs() {
    current = this;
    PlatformControl::SetDialogDriver(this);
}

FakeDialogs::~FakeDialogs() {
    PlatformControl::SetDialogDriver(nullptr);
    current = nullptr;
}

void FakeDialogs::SetItemValue(Int16, Int16 item, Int32 value) {
    values[item] = value;
    calls.push_back("set " + std::to_string(item) + " " + std::to_string(value));
}

void FakeDialogs::SetItemText(Int16, Int16 item, const std::string& utf8) {
    const auto limit = textLimits.find(item);
    texts[item] = limit == textLimits.end() ? utf8 : utf8.substr(0, limit->second);
}

PlatformControl::FileDialogAnswer FakeDialogs::FileDialog(const PlatformControl::FileDialogRequest& request) {
    requests.push_back(request);
    return answer;
}

} // namespace SettingsTest
