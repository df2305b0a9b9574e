// The host's side of the library list and of library parts (see LibraryModule.hpp for switches,
// LibraryStore.hpp for the project area and LibraryPartFile.hpp for the part files): the table of
// slots, the 'OWLP' switch, installation and `show`.
#include "LibraryModule.hpp"

#include "LibraryCommon.hpp"

#include <set>

namespace HostSim {

namespace {

using namespace Library;

GSErrCode OverwriteSwitchEntry(void* p1, void*, void*) {
    return LibraryOverwriteSwitch(p1);
}

void Install(Host& host) {
    ResetLibraryModule();
    PrepareLibraries(host);
}

// The import summary's line of the parts that the command made, by name.
void Summary(Host& host, const nlohmann::json& before, std::FILE* out) {
    std::set<std::string> partsBefore;
    for (const auto& p : Member(Member(before, "libraries"), "parts"))
        partsBefore.insert(MemberOr(p, "file", std::string()));
    std::string parts;
    int partCount = 0;
    for (const auto& p : Member(Member(host.TheProject().Doc(), "libraries"), "parts"))
        if (!partsBefore.count(MemberOr(p, "file", std::string()))) {
            ++partCount;
            parts += " \"" + MemberOr(p, "name", std::string()) + "\"";
        }
    std::fprintf(out, "library parts: %d%s\n", partCount, parts.c_str());
}

} // namespace

ModuleDef LibraryModule() {
    ModuleDef m;
    m.name = "libraries";
    m.slots = {
        MakeSlot(API::Slot::LibraryListGet, &LibraryListGet, "LibraryListGet"),
        MakeSlot(API::Slot::LibraryListSet, &LibraryListSet, "LibraryListSet"),
        MakeSlot(API::Slot::LibraryAdd, &LibraryAdd, "LibraryAdd"),
        MakeSlot(API::Slot::CopyFiles, &CopyFiles, "CopyFiles"),
        MakeSlot(API::Slot::LibPartCreate, &LibPartCreate, "LibPartCreate"),
        MakeSlot(API::Slot::SectionOpen, &SectionOpen, "SectionOpen"),
        MakeSlot(API::Slot::SectionWrite, &SectionWrite, "SectionWrite"),
        MakeSlot(API::Slot::SectionClose, &SectionClose, "SectionClose"),
        MakeSlot(API::Slot::ParamContentBuild, &ParamContentBuild, "ParamContentBuild"),
        MakeSlot(API::Slot::ParamSetDetails, &ParamSetDetails, "ParamSetDetails"),
        MakeSlot(API::Slot::SectionAdd, &SectionAdd, "SectionAdd"),
        MakeSlot(API::Slot::LibPartSave, &LibPartSave, "LibPartSave"),
        MakeSlot(API::Slot::LibPartSearch, &LibPartSearch, "LibPartSearch"),
        MakeSlot(API::Slot::LibPartGetParams, &LibPartGetParams, "LibPartGetParams"),
        MakeSlot(API::Slot::LibPartRegister, &LibPartRegister, "LibPartRegister"),
    };
    m.environment = {{"OWLP", &OverwriteSwitchEntry}};
    m.settings = {
        {"library.list-fail", "an integer code", &IsInteger},
        {"library.reported-index", "an integer", &IsInteger},
        {"library.create-refuse", "an integer code", &IsInteger},
        {"library.readonly", "0 or 1", &IsFlag},
        {"library.add-fail", "an integer code", &IsInteger},
    };
    m.install = &Install;
    m.show = &ShowLibraries;
    m.summary = &Summary;
    return m;
}

// The pointer is the value: it is compared with null and never followed. The switch then holds
// until the next OWLP or a reset.
GSErrCode LibraryOverwriteSwitch(void* p1) {
    S().overwrite = p1 != nullptr;
    TheHost().Log("library", std::string("OWLP ") + (S().overwrite ? "on" : "off"));
    return NoError;
}

// Besides the part and the switch, this drops the remembered parameters, so later requests read
// the part files again, and sets the open section back to -1.
void ResetLibraryModule() {
    S() = Session{};
}

// Called only for what Area does on the way, which is to fill in the defaults; the returned
// wrapper is not needed.
void PrepareLibraries(Host& host) {
    Area(host);
}

void ShowLibraries(Host& host, std::FILE* out) {
    LibraryArea area = Area(host);
    const auto list = area.List();
    // An index that lies outside the list matches no line, so nothing is marked as reported.
    for (std::size_t i = 0; i < list.size(); ++i)
        std::fprintf(out, "library %zu kind %d \"%s\"%s\n", i, list[i].kind, list[i].location.c_str(),
                     static_cast<int>(i) == area.Reported() ? " reported" : "");
    // Every field is read with a default, because a part that was only registered has no sections
    // or parameter count. It prints as: part 3 "logo.png" type 2 parameters 0 registered file
    // "/p/logo.png". If an entry is both finished and registered, only finished is shown.
    for (const auto& p : area.Parts()) {
        std::string sections;
        if (p.contains("sections"))
            for (const auto& s : p["sections"])
                sections += " " + s.get<std::string>();
        std::fprintf(out, "part %d \"%s\" type %d%s parameters %d%s file \"%s\"\n", p.value("index", 0),
                     p.value("name", std::string()).c_str(), p.value("type", 0),
                     sections.empty() ? "" : (" sections" + sections).c_str(), p.value("parameters", 0),
                     p.value("finished", false) ? " finished"
                                                : (p.value("registered", false) ? " registered" : ""),
                     p.value("file", std::string()).c_str());
    }
}

} // namespace HostSim
