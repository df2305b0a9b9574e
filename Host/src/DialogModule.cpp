// The host's dialog module: installs the dialog manager behind the DG calls, the 'SUCC'
// pop-up preparation call, and the project's attribute tables that the pop-ups list.
// Settings: --set dialog-pictures=DIR writes an SVG picture of every dialog state into DIR.
#include "DialogManager.hpp"
#include "Host.hpp"

#include "API/Codes.hpp"

#include <cstdlib>
#include <filesystem>

namespace HostSim {

namespace {

// Holds the one manager for the whole process. It is null until Install has run, so the callers
// below test it before use.
std::unique_ptr<DialogManager>& Manager() {
    static std::unique_ptr<DialogManager> manager;
    return manager;
}

GSErrCode PopupSetup(API::HostToken token, UInt32 code, void* setup) {
    Host& host = TheHost();
    host.CheckToken(token, "PopupSetup");
    if (auto f = host.InjectedFailure("PopupSetup"))
        return *f;
    // The code is checked before the cast, since the void pointer carries no type: it is read as
    // an AttributePopupSetup just for 'SUCC'.
    if (code != API::FourCC("SUCC") || setup == nullptr || !Manager())
        return API::APIERR_BADPARS;
    const auto* record = static_cast<const API::AttributePopupSetup*>(setup);
    return Manager()->PreparePopup(record->attributeKind, record->dialogId, record->itemId);
}

void Install(Host& host) {
    Script script;
    if (!host.Opts().script.empty()) {
        std::string error;
        if (!script.Load(host.Opts().script, &error)) {
            std::fprintf(stderr, "hostsim: bad script: %s\n", error.c_str());
            // An installer returns nothing, so a bad script ends the program here, with the same
            // status 2 that main gives for bad arguments.
            std::exit(2);
        }
    }
    script.Expand(host.Opts().home, std::filesystem::path(host.AddOnPath()).parent_path().string());
    AttributeTables attributes(host.TheProject());
    attributes.EnsureDefaults();
    Host* h = &host;
    // Assigning the new manager destroys any earlier one. The driver is detached first so that the
    // platform does not keep a pointer to the destroyed object.
    PlatformControl::SetDialogDriver(nullptr);
    Manager() = std::make_unique<DialogManager>(
        std::move(script), attributes, [h](const std::string& text) { h->Log("dialog", text); },
        [h]() { h->CountFault(); });
    if (auto folder = host.Setting("dialog-pictures"); folder && !folder->empty()) {
        // With an error_code, create_directories reports failure without throwing, so a folder
        // that cannot be made does not stop the installation.
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        Manager()->SetPictureFolder(*folder);
    }
    // Attached last, once the script, the tables and the picture folder are set.
    PlatformControl::SetDialogDriver(Manager().get());
    host.Slot(API::Slot::PopupSetup, &PopupSetup, "PopupSetup");
    host.AddModule({"dialogs", nullptr,
                    [](Host&) {
                        if (Manager())
                            Manager()->FinishScript();
                    },
                    [](Host& hst, std::FILE* out) {
                        // The tables are built again from the project, so the counts show its
                        // contents at the time of `show`.
                        AttributeTables t(hst.TheProject());
                        std::fprintf(out, "attributes: %zu pens, %zu fill types, %zu surfaces, %zu layers\n",
                                     t.PopupList(0).size(), t.PopupList(2).size(), t.PopupList(17).size(),
                                     t.PopupList(18).size());
                    }});
}

// Constructed during static initialisation, before main. The installers later run in name order,
// so "dialogs" comes before "libraries".
ModuleRegistrar registrar{"dialogs", &Install};

} // namespace

} // namespace HostSim
