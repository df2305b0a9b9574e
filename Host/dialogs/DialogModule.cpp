/*
 * Connects the dialog manager to the host. Install loads the script, fills the attribute tables
 * and builds a manager, which then serves both as the driver behind the platform's dialog calls
 * and as the target of the pop-up slot. The slot, Install and the after-run hook share that
 * manager through a function-local static pointer. It is null until Install has run; until then
 * the slot has no manager to pass a request to and the hook does nothing.
 */
#include "DialogModule.hpp"

#include "DialogManager.hpp"
#include "core/Host.hpp"

#include "API/Codes.hpp"

#include <cstdlib>
#include <filesystem>

namespace HostSim {

namespace {

std::unique_ptr<DialogManager>& Manager() {
    static std::unique_ptr<DialogManager> manager;
    return manager;
}

GSErrCode PopupSetup(API::HostToken token, UInt32 code, void* setup) {
    Host& host = TheHost();
    host.CheckToken(token, "PopupSetup");
    if (auto f = host.InjectedFailure("PopupSetup"))
        return *f;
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
            std::exit(2);
        }
    }
    script.Expand(host.Opts().home, std::filesystem::path(host.AddOnPath()).parent_path().string());
    AttributeTables attributes(host.TheProject());
    attributes.EnsureDefaults();
    Host* h = &host;
    // The driver is cleared first because the assignment below destroys any earlier manager, and
    // the platform layer must not keep a pointer to it.
    PlatformControl::SetDialogDriver(nullptr);
    Manager() = std::make_unique<DialogManager>(
        std::move(script), attributes, [h](const std::string& text) { h->Log("dialog", text); },
        [h]() { h->CountFault(); });
    if (auto folder = host.Setting("dialog-pictures"); folder && !folder->empty()) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        Manager()->SetPictureFolder(*folder);
    }
    PlatformControl::SetDialogDriver(Manager().get());
}

void AfterRun(Host&) {
    if (Manager())
        Manager()->FinishScript();
}

} // namespace

ModuleDef DialogModule() {
    ModuleDef m;
    m.name = "dialogs";
    m.slots = {MakeSlot(API::Slot::PopupSetup, &PopupSetup, "PopupSetup")};
    m.settings = {{"dialog-pictures", "a folder", nullptr}};
    m.install = &Install;
    m.afterRun = &AfterRun;
    return m;
}

} // namespace HostSim
