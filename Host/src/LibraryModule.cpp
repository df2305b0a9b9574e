// The host's side of the library list and of library parts (see LibraryModule.hpp for switches,
// LibraryStore.hpp for the project area and LibraryPartFile.hpp for the part files).
#include "LibraryModule.hpp"

#include "Host.hpp"
#include "LibraryParams.hpp"
#include "LibraryPartFile.hpp"
#include "LibraryStore.hpp"

#include "API/Codes.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Memory.hpp"
#include "IO/Codes.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace HostSim {

namespace {

// What lasts between the calls of one part: the switch and the part being made.
struct Session {
    bool overwrite = false;
    bool making = false;
    StoredPart part;
    std::string file;
    int open = -1; // the open section's position in part.sections
};

Session& S() {
    static Session session;
    return session;
}

LibraryArea Area(Host& host) {
    LibraryArea area(host.TheProject().Area("libraries"));
    area.EnsureDefaults(host.Opts().home);
    return area;
}

std::string Hex(GSErrCode code) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", static_cast<UInt32>(code));
    return b;
}

std::optional<Int64> SettingNumber(Host& host, const std::string& key) {
    const auto text = host.Setting(key);
    if (!text)
        return std::nullopt;
    try {
        std::size_t used = 0;
        const long long v = std::stoll(*text, &used, 0);
        if (used == text->size())
            return v;
    } catch (...) {
    }
    host.Log("library", "setting " + key + " is not a number: " + *text);
    return std::nullopt;
}

// A failure chosen with --fail-call for the slot or with the given setting.
std::optional<GSErrCode> Injected(Host& host, const char* slot, const char* setting = nullptr) {
    if (auto f = host.InjectedFailure(slot))
        return f;
    if (setting != nullptr)
        if (auto v = SettingNumber(host, setting)) {
            host.Log("library",
                     std::string(slot) + " fails by " + setting + ": " + Hex(static_cast<GSErrCode>(*v)));
            return static_cast<GSErrCode>(*v);
        }
    return std::nullopt;
}

std::string Normal(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

std::string RecordName(const API::LibPartRecord& part) {
    std::u16string units;
    for (UInt32 i = 0; i < API::LibPartNameUnits && part.name[i] != 0; ++i)
        units.push_back(part.name[i]);
    return GS::Utf16ToUtf8(units);
}

std::string RecordParent(const API::LibPartRecord& part) {
    return std::string(part.parentId, strnlen(part.parentId, sizeof part.parentId));
}

// A file name for a part name: separators become "_"; a long name is cut and keeps a hash of
// the whole name, so that the file name stays within the file system's 255 bytes.
std::string PartFileName(const std::string& name) {
    constexpr std::size_t MaxBase = 200;
    std::string base;
    for (char c : name)
        base += (c == '/' || c == '\\') ? '_' : c;
    if (base.size() > MaxBase) {
        std::size_t cut = MaxBase;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        UInt32 hash = 2166136261u; // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08X", hash);
        base = base.substr(0, cut) + tail;
    }
    if (base == "." || base == "..")
        base = "_" + base;
    return base + ".libpart";
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool InsideLibrary(Host& host, const std::string& folder) {
    for (const auto& e : Area(host).List()) {
        const std::string lib = Normal(e.location);
        if (folder == lib || folder.compare(0, lib.size() + 1, lib + "/") == 0)
            return true;
    }
    return false;
}

void UpdateEntry(Host& host, const std::string& file, const StoredPart& part) {
    nlohmann::json& entry = Area(host).PartFor(file);
    entry["name"] = part.name;
    entry["type"] = part.type;
    entry["finished"] = part.finished;
    auto sections = nlohmann::json::array();
    for (const auto& s : part.sections)
        sections.push_back(SectionName(s.type));
    entry["sections"] = sections;
    entry["parameters"] = part.params.list.size();
}

void SavePart(Host& host) {
    Session& s = S();
    if (!WriteText(s.file, WritePartFile(s.part)))
        host.Log("library", "cannot write " + s.file);
    UpdateEntry(host, s.file, s.part);
}

// ---- the library list ----

GSErrCode LibraryListGet(API::HostToken token, GS::Array<API::LibraryInfo>* list, Int32* reportedIndex) {
    Host& host = TheHost();
    host.CheckToken(token, "LibraryListGet");
    if (auto f = Injected(host, "LibraryListGet", "library.list-fail"))
        return *f;
    if (list == nullptr || reportedIndex == nullptr)
        return API::APIERR_BADPARS;
    LibraryArea area = Area(host);
    list->Clear();
    for (const auto& e : area.List())
        list->Push({IO::Location(GS::UniString::FromUtf8(e.location)), e.kind});
    Int64 reported = area.Reported();
    if (auto v = SettingNumber(host, "library.reported-index"))
        reported = *v;
    *reportedIndex = static_cast<Int32>(reported);
    area.History("get");
    host.Log("library", "list read: " + std::to_string(list->GetSize()) + " libraries, reported index " +
                            std::to_string(*reportedIndex));
    return NoError;
}

GSErrCode LibraryListSet(API::HostToken token, const GS::Array<API::LibraryInfo>* list) {
    Host& host = TheHost();
    host.CheckToken(token, "LibraryListSet");
    if (auto f = Injected(host, "LibraryListSet"))
        return *f;
    if (list == nullptr)
        return API::APIERR_BADPARS;
    LibraryArea area = Area(host);
    std::vector<LibraryEntry> entries;
    for (const auto& e : *list)
        entries.push_back({e.location.NativePath(), e.kind});
    const auto before = area.List();
    bool same = before.size() == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = Normal(before[i].location) == Normal(entries[i].location) && before[i].kind == entries[i].kind;
    area.SetList(entries);
    area.History(same ? "set unchanged" : "set changed");
    host.Log("library", std::string("list written: ") + (same ? "unchanged" : "changed"));
    return NoError;
}

GSErrCode LibraryAdd(API::HostToken token, const IO::Location* folder) {
    Host& host = TheHost();
    host.CheckToken(token, "LibraryAdd");
    if (auto f = Injected(host, "LibraryAdd", "library.add-fail"))
        return *f;
    if (folder == nullptr || folder->IsEmpty())
        return API::APIERR_BADPARS;
    const std::string path = folder->NativePath();
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        host.Log("library", "add refused, no folder: " + path);
        return IO::FolderNotFound;
    }
    LibraryArea area = Area(host);
    auto list = area.List();
    for (const auto& e : list)
        if (Normal(e.location) == Normal(path)) {
            host.Log("library", "add: already listed: " + path);
            return NoError;
        }
    list.push_back({path, API::LibraryKindLinked});
    area.SetList(list);
    area.History("add " + path);
    host.Log("library", "library added: " + path);
    return NoError;
}

GSErrCode CopyFiles(API::HostToken token, const IO::Location* target, const GS::Array<IO::Location>* files,
                    bool overwrite) {
    Host& host = TheHost();
    host.CheckToken(token, "CopyFiles");
    if (auto f = Injected(host, "CopyFiles"))
        return *f;
    if (target == nullptr || files == nullptr)
        return API::APIERR_BADPARS;
    std::error_code ec;
    if (!fs::is_directory(target->NativePath(), ec)) {
        host.Log("library", "copy refused, no folder: " + target->NativePath());
        return IO::FolderNotFound;
    }
    GSErrCode result = NoError;
    for (const auto& file : *files) {
        const fs::path from(file.NativePath());
        const fs::path to = fs::path(target->NativePath()) / from.filename();
        if (!fs::is_regular_file(from, ec)) {
            result = result == NoError ? IO::FileNotFound : result;
            host.Log("library", "copy: no file " + from.string());
            continue;
        }
        if (!overwrite && fs::exists(to, ec)) {
            result = result == NoError ? IO::FileSystemCopyError : result;
            host.Log("library", "copy: exists " + to.string());
            continue;
        }
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            result = result == NoError ? IO::FileSystemCopyError : result;
            host.Log("library", "copy failed: " + from.string() + ": " + ec.message());
            continue;
        }
        Area(host).History("copy " + from.string() + " -> " + target->NativePath());
        host.Log("library", "copied " + from.string() + " -> " + to.string());
    }
    return result;
}

// ---- making a part ----

GSErrCode LibPartCreate(API::HostToken token, API::LibPartRecord* part) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartCreate");
    Session& s = S();
    if (auto f = Injected(host, "LibPartCreate", "library.create-refuse"))
        return *f;
    if (part == nullptr || part->location == nullptr)
        return API::APIERR_BADPARS;
    const std::string name = RecordName(*part);
    if (name.empty())
        return API::APIERR_BADNAME;
    LibraryArea area = Area(host);
    const std::string folder = Normal(part->location->NativePath());
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !InsideLibrary(host, folder)) {
        host.Log("library", "create refused, no library holds " + folder);
        return API::APIERR_NOLIB;
    }
    if (host.Setting("library.readonly").value_or("0") != "0") {
        host.Log("library", "create refused, read-only: " + folder);
        return API::APIERR_READONLY;
    }
    const std::string file = (fs::path(folder) / PartFileName(name)).string();
    const bool exists = fs::exists(file, ec) || area.PartByFile(file) != nullptr;
    if (exists && !s.overwrite) {
        host.Log("library", "create refused, \"" + name + "\" exists and OWLP is off");
        return API::APIERR_NAMEALREADYUSED;
    }
    if (s.making)
        host.Log("library", "part \"" + s.part.name + "\" abandoned unfinished");
    s = Session{s.overwrite, true, {}, file, -1};
    s.part.name = name;
    s.part.type = part->typeCode;
    s.part.firstFlag = part->firstFlag;
    s.part.secondFlag = part->secondFlag;
    s.part.parentId = RecordParent(*part);
    s.part.overwriteSwitch = s.overwrite ? 1 : 0;
    s.part.index = area.PartFor(file).value("index", 0);
    part->index = s.part.index;
    SavePart(host);
    host.Log("library", "create \"" + name + "\" in " + folder + " OWLP " + (s.overwrite ? "on" : "off") +
                            (exists ? " replacing" : "") + " index " + std::to_string(s.part.index));
    return NoError;
}

GSErrCode SectionOpen(const API::SectionHeader* section) {
    Host& host = TheHost();
    Session& s = S();
    if (auto f = Injected(host, "SectionOpen"))
        return *f;
    if (section == nullptr)
        return API::APIERR_BADPARS;
    if (!s.making || s.open >= 0) {
        host.Log("library",
                 s.making ? "section open refused: another is open" : "section open without a part");
        return API::APIERR_GENERAL;
    }
    s.part.sections.push_back({section->type, {}, false});
    s.open = static_cast<int>(s.part.sections.size()) - 1;
    host.Log("library", "section " + SectionName(section->type) + " opened");
    return NoError;
}

GSErrCode SectionWrite(Int32 length, const char* text) {
    Host& host = TheHost();
    Session& s = S();
    if (s.open < 0) {
        host.Log("library", "section write without an open section");
        return API::APIERR_GENERAL;
    }
    if (length < 0 || (length > 0 && text == nullptr))
        return API::APIERR_BADPARS;
    s.part.sections[static_cast<std::size_t>(s.open)].bytes.append(text == nullptr ? "" : text,
                                                                   static_cast<std::size_t>(length));
    return NoError;
}

GSErrCode SectionClose(API::HostToken token) {
    Host& host = TheHost();
    host.CheckToken(token, "SectionClose");
    Session& s = S();
    if (auto f = Injected(host, "SectionClose"))
        return *f;
    if (s.open < 0) {
        host.Log("library", "section close without an open section");
        return API::APIERR_GENERAL;
    }
    const StoredSection& section = s.part.sections[static_cast<std::size_t>(s.open)];
    host.Log("library", "section " + SectionName(section.type) + " closed, " +
                            std::to_string(section.bytes.size()) + " bytes");
    s.open = -1;
    return NoError;
}

GSErrCode ParamContentBuild(API::HostToken token, const API::LibPartRecord* part, GSHandle params, double a,
                            double b, Int32 hiddenA, Int32 hiddenB, GSHandle* content) {
    Host& host = TheHost();
    host.CheckToken(token, "ParamContentBuild");
    if (content != nullptr)
        *content = nullptr;
    if (auto f = Injected(host, "ParamContentBuild"))
        return *f;
    if (part == nullptr || content == nullptr)
        return API::APIERR_BADPARS;
    StoredParams stored;
    std::string problem;
    if (!DecodeParamRecords(params, &stored, &problem)) {
        host.Log("library", "parameter records refused: " + problem);
        return API::APIERR_BADPARS;
    }
    if (!problem.empty())
        host.Log("library", "parameter records: " + problem);
    stored.a = a;
    stored.b = b;
    stored.hiddenA = hiddenA;
    stored.hiddenB = hiddenB;
    return ContentHandle(stored, content);
}

GSErrCode ParamSetDetails(API::HostToken token, GSHandle content, const API::ParamDetails* details) {
    Host& host = TheHost();
    host.CheckToken(token, "ParamSetDetails");
    if (auto f = Injected(host, "ParamSetDetails"))
        return *f;
    StoredParams stored;
    if (details == nullptr || !ReadContent(content, &stored))
        return API::APIERR_BADPARS;
    stored.detailsSet = true;
    stored.details = {details->firstFlag, details->secondFlag, details->thirdFlag};
    return RewriteContent(stored, content);
}

GSErrCode SectionAdd(API::HostToken token, const API::SectionHeader* section, GSHandle content) {
    Host& host = TheHost();
    host.CheckToken(token, "SectionAdd");
    Session& s = S();
    if (auto f = Injected(host, "SectionAdd"))
        return *f;
    if (section == nullptr || content == nullptr || !s.making || s.open >= 0) {
        host.Log("library", "section add refused");
        return section == nullptr || content == nullptr ? API::APIERR_BADPARS : API::APIERR_GENERAL;
    }
    if (section->type == API::SectionParameters) {
        StoredParams stored;
        if (!ReadContent(content, &stored) || s.part.Find(API::SectionParameters) != nullptr)
            return API::APIERR_BADPARS;
        s.part.params = std::move(stored);
        s.part.sections.push_back({section->type, {}, true});
    } else {
        const GSSize size = BMGetHandleSize(content);
        s.part.sections.push_back(
            {section->type, std::string(*content, static_cast<std::size_t>(size)), false});
    }
    host.Log("library", "section " + SectionName(section->type) + " added");
    return NoError;
}

GSErrCode LibPartSave(API::HostToken token, API::LibPartRecord* part) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartSave");
    Session& s = S();
    if (auto f = Injected(host, "LibPartSave"))
        return *f;
    if (part == nullptr)
        return API::APIERR_BADPARS;
    if (!s.making) {
        host.Log("library", "finish without a part");
        return API::APIERR_GENERAL;
    }
    if (RecordName(*part) != s.part.name)
        host.Log("library",
                 "finish names \"" + RecordName(*part) + "\", the part is \"" + s.part.name + "\"");
    s.part.openAtFinish =
        s.open >= 0 ? SectionName(s.part.sections[static_cast<std::size_t>(s.open)].type) : "none";
    s.part.finished = true;
    SavePart(host);
    part->index = s.part.index;
    std::string list;
    for (const auto& sec : s.part.sections)
        list += (list.empty() ? "" : " ") + SectionName(sec.type);
    host.Log("library", "finish \"" + s.part.name + "\" index " + std::to_string(s.part.index) +
                            " sections [" + list + "] parameters " +
                            std::to_string(s.part.params.list.size()) + " open at finish " +
                            s.part.openAtFinish);
    s.making = false;
    s.open = -1;
    return NoError;
}

// ---- finding parts ----

// The part files under every listed library, in list order.
std::vector<std::string> PartFiles(Host& host) {
    std::vector<std::string> files;
    for (const auto& e : Area(host).List()) {
        std::error_code ec;
        fs::recursive_directory_iterator it(e.location, fs::directory_options::skip_permission_denied, ec),
            end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (it->is_regular_file(fe) && it->path().extension() == ".libpart")
                files.push_back(Normal(it->path().string()));
        }
    }
    return files;
}

bool LoadPart(const std::string& file, StoredPart* part, std::string* error) {
    std::string text;
    if (!ReadText(file, &text)) {
        *error = "cannot read";
        return false;
    }
    return ReadPartFile(text, part, error);
}

GSErrCode LibPartSearch(API::HostToken token, API::LibPartRecord* part) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartSearch");
    if (auto f = Injected(host, "LibPartSearch"))
        return *f;
    if (part == nullptr)
        return API::APIERR_BADPARS;
    const std::string name = RecordName(*part);
    for (const std::string& file : PartFiles(host)) {
        StoredPart found;
        std::string error;
        if (!LoadPart(file, &found, &error)) {
            host.Log("library", "unreadable part file " + file + ": " + error);
            continue;
        }
        if (found.name != name)
            continue;
        nlohmann::json& entry = Area(host).PartFor(file);
        if (!entry.contains("name"))
            UpdateEntry(host, file, found);
        part->index = entry.value("index", 0);
        part->typeCode = found.type;
        part->firstFlag = static_cast<UInt8>(found.firstFlag);
        part->secondFlag = static_cast<UInt8>(found.secondFlag);
        std::strncpy(part->parentId, found.parentId.c_str(), sizeof part->parentId - 1);
        host.Log("library", "search \"" + name + "\" -> index " + std::to_string(part->index));
        return NoError;
    }
    part->index = 0;
    host.Log("library", "search \"" + name + "\" -> not found");
    return API::APIERR_BADNAME;
}

GSErrCode LibPartGetParams(API::HostToken token, Int32 libIndex, double* a, double* b, Int32* count,
                           GSHandle* params) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartGetParams");
    if (params != nullptr)
        *params = nullptr;
    if (auto f = Injected(host, "LibPartGetParams"))
        return *f;
    if (a == nullptr || b == nullptr || count == nullptr || params == nullptr)
        return API::APIERR_BADPARS;
    const nlohmann::json* entry = Area(host).PartByIndex(libIndex);
    if (entry == nullptr || entry->value("type", 0) == API::LibPartTypePicture) {
        host.Log("library", "parameters of index " + std::to_string(libIndex) + " refused");
        return API::APIERR_BADINDEX;
    }
    StoredPart part;
    std::string error;
    if (!LoadPart(entry->value("file", std::string()), &part, &error)) {
        host.Log("library", "parameters of index " + std::to_string(libIndex) + ": " + error);
        return API::APIERR_BADINDEX;
    }
    const GSErrCode made = EncodeParamRecords(part.params, params);
    if (made != NoError)
        return made;
    *a = part.params.a;
    *b = part.params.b;
    *count = static_cast<Int32>(part.params.list.size());
    host.Log("library", "parameters of index " + std::to_string(libIndex) + ": " + std::to_string(*count));
    return NoError;
}

GSErrCode LibPartRegister(API::HostToken token, API::LibPartRecord* part) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartRegister");
    if (auto f = Injected(host, "LibPartRegister"))
        return *f;
    if (part == nullptr || part->location == nullptr)
        return API::APIERR_BADPARS;
    const std::string file = Normal(part->location->NativePath());
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        host.Log("library", "register refused, no file " + file);
        return IO::FileNotFound;
    }
    nlohmann::json& entry = Area(host).PartFor(file);
    entry["name"] = fs::path(file).filename().string();
    entry["type"] = part->typeCode;
    entry["registered"] = true;
    part->index = entry.value("index", 0);
    host.Log("library", "registered " + file + " type " + std::to_string(part->typeCode) + " index " +
                            std::to_string(part->index));
    return NoError;
}

void Show(Host& host, std::FILE* out) {
    ShowLibraries(host, out);
}

void Install(Host& host) {
    ResetLibraryModule();
    PrepareLibraries(host);
    for (const auto& s : LibrarySlots())
        host.SetSlot(s.slot, s.fn, s.name);
    host.OnEnvironmentCode(API::FourCC("OWLP"),
                           [](void* p1, void*, void*) { return LibraryOverwriteSwitch(p1); });
    host.AddModule({"libraries", nullptr, nullptr, &Show});
}

ModuleRegistrar registrar{"libraries", &Install};

template <class Fn> API::FuncPtr F(Fn fn) {
    return reinterpret_cast<API::FuncPtr>(fn);
}

} // namespace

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
    S().overwrite = p1 != nullptr;
    TheHost().Log("library", std::string("OWLP ") + (S().overwrite ? "on" : "off"));
    return NoError;
}

void ResetLibraryModule() {
    S() = Session{};
}

void PrepareLibraries(Host& host) {
    Area(host);
}

void ShowLibraries(Host& host, std::FILE* out) {
    LibraryArea area = Area(host);
    const auto list = area.List();
    for (std::size_t i = 0; i < list.size(); ++i)
        std::fprintf(out, "library %zu kind %d \"%s\"%s\n", i, list[i].kind, list[i].location.c_str(),
                     static_cast<int>(i) == area.Reported() ? " reported" : "");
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
