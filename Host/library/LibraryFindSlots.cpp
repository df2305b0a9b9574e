// Finding parts: search by name, the parameters of a part for placement, registration.
#include "LibraryCommon.hpp"
#include "LibraryParams.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"
#include "IO/Codes.hpp"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace HostSim::Library {

namespace {

// Searching and handing out parameters need no section's bytes.
bool NoSection(UInt32) {
    return false;
}

} // namespace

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
        if (!LoadPart(file, &found, &error, &NoSection)) {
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
    const std::string file = entry->value("file", std::string());
    if (auto saved = S().savedParams.find(Normal(file)); saved != S().savedParams.end()) {
        part.params = saved->second;
    } else {
        std::string error;
        if (!LoadPart(file, &part, &error, &NoSection)) {
            host.Log("library", "parameters of index " + std::to_string(libIndex) + ": " + error);
            return API::APIERR_BADINDEX;
        }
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

// Takes a file that already exists without reading its content; the type is what the caller says
// it is.
GSErrCode LibPartRegister(API::HostToken token, API::LibPartRecord* part) {
    Host& host = TheHost();
    host.CheckToken(token, "LibPartRegister");
    if (auto f = Injected(host, "LibPartRegister"))
        return *f;
    if (part == nullptr || part->location == nullptr)
        return API::APIERR_BADPARS;
    const std::string file = Normal(part->location->NativePath());
    std::error_code ec;
    // With ec given, a missing path yields false instead of an exception.
    if (!fs::is_regular_file(file, ec)) {
        host.Log("library", "register refused, no file " + file);
        return IO::FileNotFound;
    }
    nlohmann::json& entry = Area(host).PartFor(file);
    // The name here is the file name with its extension, such as "logo.png", while UpdateEntry
    // stores the name of the part.
    entry["name"] = fs::path(file).filename().string();
    entry["type"] = part->typeCode;
    entry["registered"] = true;
    part->index = entry.value("index", 0);
    host.Log("library", "registered " + file + " type " + std::to_string(part->typeCode) + " index " +
                            std::to_string(part->index));
    return NoError;
}

} // namespace HostSim::Library
