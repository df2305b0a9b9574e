// A small world for the settings and link objects: an add-on folder, the common documents
// folder (special location 9) and the documents folder (13), all in a fresh temporary folder,
// and a fake host table that answers the add-on's own location. Also a fake dialog manager.
#pragma once

#include "Hostsim.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"
#include "PlatformControl/Dialogs.hpp"
#include "shell/ShellModule.hpp"

#include <map>
#include <string>
#include <vector>

namespace SettingsTest {

struct World {
    TestSupport::TempDir dir;
    TestSupport::InProcessHost host{{HostSim::ShellModule()}};
    std::string addon;  // the add-on's folder
    std::string common; // special location 9
    std::string docs;   // special location 13
    World();
    ~World();
    void WriteAddonCopy(const std::string& text) const;
    void WriteUserCopy(const std::string& text) const;
    std::string UserCopyPath() const { return common + "/Tibrova/terrainsettings.txt"; }
};

// The 53 entries, in file order, of a table of key=value pairs given as "key=value" texts;
// keys not named take the value the add-on's defaults give.
std::string SettingsFile(const std::map<std::string, std::string>& values);
std::vector<std::string> AllKeys();

// The bytes of a string as upper-case hex.
std::string Hex(const std::string& bytes);

// A dialog manager that keeps item values and texts, and answers file dialogs with `answer`.
class FakeDialogs : public PlatformControl::DialogDriver {
public:
    FakeDialogs();
    ~FakeDialogs() override;
    std::map<Int16, Int32> values;
    std::map<Int16, std::string> texts;
    std::map<Int16, bool> enabled;
    std::map<Int16, Int16> images;
    std::vector<std::string> calls; // "set 60 1", "popup 0 32502 60", ...
    PlatformControl::FileDialogAnswer answer;
    std::vector<PlatformControl::FileDialogRequest> requests;

    Int16 ModalDialog(GSResModule, Int16, DGDialCallBack, DGUserData) override { return -1; }
    void SetItemValue(Int16, Int16 item, Int32 value) override;
    Int32 GetItemValue(Int16, Int16 item) override { return values[item]; }
    // Text edits hold at most their limit of characters (ASCII in these tests), as the host's do.
    std::map<Int16, std::size_t> textLimits;
    void SetItemText(Int16, Int16 item, const std::string& utf8) override;
    std::string GetItemText(Int16, Int16 item) override { return texts[item]; }
    void SetItemEnabled(Int16, Int16 item, bool on) override { enabled[item] = on; }
    void SetItemVisible(Int16, Int16, bool) override {}
    void SetItemImage(Int16, Int16 item, GSResModule, Int16 id) override { images[item] = id; }
    PlatformControl::FileDialogAnswer FileDialog(const PlatformControl::FileDialogRequest& request) override;

    // Also records the host's 'SUCC' calls into `calls`.
    static FakeDialogs* current;
};

} // namespace SettingsTest
