// The host's side of the library list and of library parts (see LibraryModule.hpp for switches,
// LibraryStore.hpp for the project area and LibraryPartFile.hpp for the part files): the table of
// slots, the 'OWLP' switch, installation and `show`.
#include "LibraryModule.hpp"

#include "LibraryCommon.hpp"

namespace HostSim {

namespace {

using namespace Library;

void Show(Host& host, std::FILE* out) {
    ShowLibraries(host, out);
}

void Install(Host& host) {
    // The session is cleared first, so the slots start without state from an earlier installation.
    ResetLibraryModule();
    PrepareLibraries(host);
    for (const auto& s : LibrarySlots())
        host.SetSlot(s.slot, s.fn, s.name);
    // The environment passes three pointers; this switch needs the first alone, so the lambda
    // drops the others.
    host.OnEnvironmentCode(API::FourCC("OWLP"),
                           [](void* p1, void*, void*) { return LibraryOverwriteSwitch(p1); });
    // The two null hooks mean that this module does nothing around a menu command and takes part
    // in `show` alone.
    host.AddModule({"libraries", nullptr, nullptr, &Show});
}

ModuleRegistrar registrar{"libraries", &Install};

// Gives functions of different signatures one pointer type for the table. The cast turns off the
// compiler's check, so each function must match the type through which the add-on calls its slot;
// a call through any other type is undefined.
template <class Fn> API::FuncPtr F(Fn fn) {
    return reinterpret_cast<API::FuncPtr>(fn);
}

} // namespace

// Built on the first call and shared afterwards. Install passes each name to SetSlot, so these are
// the names that --blank-slot accepts.
const std::vector<LibrarySlot>& LibrarySlots() {
    static const std::vector<LibrarySlot> slots = {
        {API::Slot::LibraryListGet, F(&LibraryListGet), "LibraryListGet"},
        {API::Slot::LibraryListSet, F(&LibraryListSet), "LibraryListSet"},
        {API::Slot::LibraryAdd, F(&LibraryAdd), "LibraryAdd"},
        {API::Slot::CopyFiles, F(&CopyFiles), "CopyFiles"},
        {API::Slot::LibPartCreate, F(&LibPartCreate), "LibPartCreate"},
        {API::Slot::SectionOpen, F(&SectionOpen), "SectionOpen"},
        {API::Slot::SectionWrite, F(&SectionWrite), "SectionWrite"},
        {API::Slot::SectionClose, F(&SectionClose), "SectionClose"},
        {API::Slot::ParamContentBuild, F(&ParamContentBuild), "ParamContentBuild"},
        {API::Slot::ParamSetDetails, F(&ParamSetDetails), "ParamSetDetails"},
        {API::Slot::SectionAdd, F(&SectionAdd), "SectionAdd"},
        {API::Slot::LibPartSave, F(&LibPartSave), "LibPartSave"},
        {API::Slot::LibPartSearch, F(&LibPartSearch), "LibPartSearch"},
        {API::Slot::LibPartGetParams, F(&LibPartGetParams), "LibPartGetParams"},
        {API::Slot::LibPartRegister, F(&LibPartRegister), "LibPartRegister"},
    };
    return slots;
}

GSErrCode LibraryOverwriteSwitch(void* p1) {
    // The pointer serves as a flag and is not read: null turns overwriting off and any other value
    // turns it on. The setting stays until the next call or ResetLibraryModule.
    S().overwrite = p1 != nullptr;
    TheHost().Log("library", std::string("OWLP ") + (S().overwrite ? "on" : "off"));
    return NoError;
}

void ResetLibraryModule() {
    // Assigning a new Session puts all its fields back to their defaults, the overwrite switch
    // included.
    S() = Session{};
}

void PrepareLibraries(Host& host) {
    Area(host);
}

void ShowLibraries(Host& host, std::FILE* out) {
    LibraryArea area = Area(host);
    const auto list = area.List();
    // The mark " reported" goes to the entry whose position equals Reported(). The position is
    // cast to int, so a negative value matches no library.
    for (std::size_t i = 0; i < list.size(); ++i)
        std::fprintf(out, "library %zu kind %d \"%s\"%s\n", i, list[i].kind, list[i].location.c_str(),
                     static_cast<int>(i) == area.Reported() ? " reported" : "");
    for (const auto& p : area.Parts()) {
        // Each name brings its own leading space, so sections A and B print as " sections A B",
        // and a part without sections prints nothing there.
        std::string sections;
        if (p.contains("sections"))
            for (const auto& s : p["sections"])
                sections += " " + s.get<std::string>();
        // "finished" takes precedence over "registered" when both are set. value() supplies a
        // default for a missing key, so an incomplete part still prints. The temporary strings
        // live until the call ends, which keeps their c_str() pointers valid.
        std::fprintf(out, "part %d \"%s\" type %d%s parameters %d%s file \"%s\"\n", p.value("index", 0),
                     p.value("name", std::string()).c_str(), p.value("type", 0),
                     sections.empty() ? "" : (" sections" + sections).c_str(), p.value("parameters", 0),
                     p.value("finished", false) ? " finished"
                                                : (p.value("registered", false) ? " registered" : ""),
                     p.value("file", std::string()).c_str());
    }
}

} // namespace HostSim
