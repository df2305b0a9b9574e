// The library list: reading it, writing it back, adding a library, copying files into one.
#include "LibraryCommon.hpp"
#include "LibraryParams.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"
#include "IO/Codes.hpp"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace HostSim::Library {

// The caller's list is replaced, not added to. It is cleared only after the failure and argument
// checks, so a refused call leaves it as it was.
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
    // The setting changes only the answer; the index stored in the project stays, and
    // ShowLibraries still marks that one.
    if (auto v = SettingNumber(host, "library.reported-index"))
        reported = *v;
    *reportedIndex = static_cast<Int32>(reported);
    area.History("get");
    host.Log("library", "list read: " + std::to_string(list->GetSize()) + " libraries, reported index " +
                            std::to_string(*reportedIndex));
    return NoError;
}

// Replaces the whole list, so a caller who wants to add one library must hand back the others too.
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
    // Read before SetList, since afterwards there would be no earlier list to compare with.
    const auto before = area.List();
    bool same = before.size() == entries.size();
    // Order and kind count as well as paths: A, B written back as B, A is a change, while "/lib/x"
    // and "/lib/./x" are equal. Lists of different length start with same false, so the loop never
    // reads past the shorter one.
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = Normal(before[i].location) == Normal(entries[i].location) && before[i].kind == entries[i].kind;
    // The list is written even when nothing changed; the comparison only decides what the history
    // and the log say.
    area.SetList(entries);
    area.History(same ? "set unchanged" : "set changed");
    host.Log("library", std::string("list written: ") + (same ? "unchanged" : "changed"));
    return NoError;
}

// Adding a folder twice is a success without effect: the second call makes no new entry and no
// history line.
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
    // Goes to the end, so the libraries already listed keep their positions.
    list.push_back({path, API::LibraryKindLinked});
    area.SetList(list);
    area.History("add " + path);
    host.Log("library", "library added: " + path);
    return NoError;
}

// Files are handled one by one and a failure does not stop the rest; the answer is the first
// failure. With a missing file, then an existing target, then a good file, the third is still
// copied and the call returns FileNotFound.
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
        // Only the last part of the path is kept, so "/x/a.png" and "/y/a.png" meet in one target.
        // Without overwrite the second is then refused as existing.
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
        // Overwriting can be asked for unconditionally, because an existing target was already
        // turned away above when the caller did not allow it.
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            result = result == NoError ? IO::FileSystemCopyError : result;
            host.Log("library", "copy failed: " + from.string() + ": " + ec.message());
            continue;
        }
        // Recorded per file and only after its copy succeeded, so the history holds no failed
        // copies.
        Area(host).History("copy " + from.string() + " -> " + target->NativePath());
        host.Log("library", "copied " + from.string() + " -> " + to.string());
    }
    return result;
}

} // namespace HostSim::Library
