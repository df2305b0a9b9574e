// Making a part: creation, its sections line by line, the parameter section, finishing.
#include "LibraryCommon.hpp"
#include "LibraryParams.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"
#include "IO/Codes.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace HostSim::Library {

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
    std::map<std::string, StoredParams> saved = std::move(s.savedParams); // kept from part to part
    s = Session{s.overwrite, true, {}, file, -1, std::move(saved), {}};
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
    StoredSection opened{section->type, {}, false};
    if (s.spool.Ready()) {
        opened.spooled = true;
        opened.at = s.spool.Size();
    }
    s.part.sections.push_back(std::move(opened));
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
    StoredSection& section = s.part.sections[static_cast<std::size_t>(s.open)];
    if (!section.spooled) {
        section.bytes.append(text == nullptr ? "" : text, static_cast<std::size_t>(length));
        return NoError;
    }
    const auto n = static_cast<std::size_t>(length);
    if (n > 0 && !s.spool.Append(text, n)) {
        host.Log("library", "section write: the host's spool file cannot be written");
        return API::APIERR_GENERAL;
    }
    section.size += n;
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
                            std::to_string(section.Size()) + " bytes");
    s.open = -1;
    return NoError;
}

// Works without the session: records go in, a content handle comes out, and SectionAdd later puts
// it into the part. The part record is checked for null and not used otherwise.
GSErrCode ParamContentBuild(API::HostToken token, const API::LibPartRecord* part, GSHandle params, double a,
                            double b, Int32 hiddenA, Int32 hiddenB, GSHandle* content) {
    Host& host = TheHost();
    host.CheckToken(token, "ParamContentBuild");
    // Cleared before the first early return, so a caller that ignores the error code finds null
    // and not an old handle.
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
    // Decoding can succeed and still report a problem, such as an array with fewer values than its
    // dimensions; that is logged and the build goes on.
    if (!problem.empty())
        host.Log("library", "parameter records: " + problem);
    stored.a = a;
    stored.b = b;
    stored.hiddenA = hiddenA;
    stored.hiddenB = hiddenB;
    return ContentHandle(stored, content);
}

// Decodes the content, changes the details and writes it back to the same handle, so the caller's
// handle stays the one to pass on. It must run before SectionAdd, which takes its own decoded
// copy.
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

// Adds a whole section in one call, as an alternative to opening, writing and closing. It is
// refused while a section is open, so the order of sections stays the order of calls.
GSErrCode SectionAdd(API::HostToken token, const API::SectionHeader* section, GSHandle content) {
    Host& host = TheHost();
    host.CheckToken(token, "SectionAdd");
    Session& s = S();
    if (auto f = Injected(host, "SectionAdd"))
        return *f;
    if (section == nullptr || content == nullptr || !s.making || s.open >= 0) {
        host.Log("library", "section add refused");
        // Missing arguments win over a wrong state when both apply.
        return section == nullptr || content == nullptr ? API::APIERR_BADPARS : API::APIERR_GENERAL;
    }
    if (section->type == API::SectionParameters) {
        StoredParams stored;
        // Unreadable content and a second parameter section give the same code. Decoding into a
        // local first leaves the part's parameters untouched in both cases.
        if (!ReadContent(content, &stored) || s.part.Find(API::SectionParameters) != nullptr)
            return API::APIERR_BADPARS;
        s.part.params = std::move(stored);
        // This entry has no bytes; it marks where WritePartFile puts the parameter block.
        s.part.sections.push_back({section->type, {}, true});
    } else {
        // The size comes from the handle, so zero bytes in the content are kept. The string is a
        // copy, and the handle is not disposed here.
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
    s.spool = SpoolFile(); // the sections are in the part file now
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

} // namespace HostSim::Library
