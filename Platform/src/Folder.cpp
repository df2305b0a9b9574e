/*
 * Implements folders, folder listing and the path-based file operations on top of std::filesystem,
 * turning its errors into status codes. Folder and TreeEnumerator share ListEntries, which takes a
 * sorted snapshot before any callback runs. Folder settles its status when constructed, and its
 * methods that work on entries refuse to go on if that failed. FileSystem keeps no result between
 * calls; its special locations come from PlatformState, where Init and End also keep their count.
 */
#include "IO/Folder.hpp"
#include "IO/Codes.hpp"
#include "PlatformState.hpp"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace IO {

FileSystem fileSystem;

namespace {

// A folder entry as seen when the list was read; a link to a folder has isFolder set, because the
// test follows links.
struct Entry {
    std::string name;
    bool isFolder;
};

// The folder's own entries in byte order of their names.
bool ListEntries(const std::string& path, std::vector<Entry>* entries) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec)
        return false;
    for (const auto& e : it) {
        // An entry whose type cannot be read is kept and counted as a non-folder, so one bad entry
        // does not fail the whole listing.
        std::error_code ec2;
        entries->push_back({e.path().filename().string(), e.is_directory(ec2)});
    }
    // Directory iteration has no defined order, so sorting makes listings repeatable. Byte order
    // puts "B" before "a".
    std::sort(entries->begin(), entries->end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

} // namespace

// With Create, missing parent folders are made as well. If the path exists but is not a folder,
// nothing is created and the status is FolderNotFound.
Folder::Folder(const Location& location, OnNotFound onNotFound) : location_(location) {
    const std::string& path = location_.NativePath();
    if (path.empty()) {
        status_ = LocationIsEmpty;
        return;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        status_ = NoError;
    } else if (onNotFound == Create && !fs::exists(path, ec)) {
        status_ = fs::create_directories(path, ec) ? NoError : FolderCreationError;
    } else {
        status_ = FolderNotFound;
    }
}

GSErrCode Folder::GetLocation(Location* location) const {
    *location = location_;
    return NoError;
}

// Removes a file, or a folder with everything in it. AppendToLocal rejects names such as ".." or
// ones with a slash, so the target is a direct entry of this folder.
GSErrCode Folder::Delete(const Name& name, int, AccessDeniedTreatment) {
    if (status_ != NoError)
        return status_;
    Location target = location_;
    if (GSErrCode err = target.AppendToLocal(name); err != NoError)
        return err;
    if (auto f = PlatformControl::CheckFault("Folder::Delete", target.NativePath()))
        return f->code;
    std::error_code ec;
    if (!fs::exists(target.NativePath(), ec))
        return FolderEntryNotFound;
    fs::remove_all(target.NativePath(), ec);
    return ec ? FolderAccessDenied : NoError;
}

// A folder that is already there counts as success, so the call can be repeated. A file of that
// name makes it fail.
GSErrCode Folder::CreateFolder(const Name& name, AccessDeniedTreatment) {
    if (status_ != NoError)
        return status_;
    Location target = location_;
    if (GSErrCode err = target.AppendToLocal(name); err != NoError)
        return err;
    if (auto f = PlatformControl::CheckFault("Folder::CreateFolder", target.NativePath()))
        return f->code;
    std::error_code ec;
    if (fs::is_directory(target.NativePath(), ec))
        return NoError;
    return fs::create_directory(target.NativePath(), ec) ? NoError : FolderCreationError;
}

GSErrCode Folder::Enumerate(FolderEnumCallback callback, void* userData) const {
    if (status_ != NoError)
        return status_;
    if (auto f = PlatformControl::CheckFault("Folder::Enumerate", location_.NativePath()))
        return f->code;
    // The callback works from a finished list, so it may add or delete entries without disturbing
    // the loop; such changes are not reflected in this run.
    std::vector<Entry> entries;
    if (!ListEntries(location_.NativePath(), &entries))
        return EnumerationError;
    // A false answer from the callback ends the listing early, and the result is still NoError.
    for (const auto& e : entries)
        if (!callback(*this, Name(GS::UniString::FromUtf8(e.name)), e.isFolder, userData))
            break;
    return NoError;
}

TreeEnumerator::TreeEnumerator(const Folder& folder) : root_(folder.Where()) {}
TreeEnumerator::~TreeEnumerator() = default;
// These are the default hooks for derived classes to override, called by Do while it walks the
// list.
bool TreeEnumerator::EntryFound(const Name&, bool) {
    return true;
}
bool TreeEnumerator::FileFound(const Name&) {
    return true;
}
bool TreeEnumerator::FolderFound(const Name&) {
    return false;
}
bool TreeEnumerator::LinkFound(const Name&) {
    return true;
}
bool TreeEnumerator::FolderEntered(const Name&) {
    return true;
}
bool TreeEnumerator::FolderExited(const Name&) {
    return true;
}

// The answers of FileFound and FolderFound decide nothing here: every own entry is
// visited and no folder is entered.
GSErrCode TreeEnumerator::Do() {
    if (auto f = PlatformControl::CheckFault("TreeEnumerator::Do", root_.NativePath()))
        return f->code;
    std::vector<Entry> entries;
    if (root_.IsEmpty() || !ListEntries(root_.NativePath(), &entries))
        return EnumerationError;
    for (const auto& e : entries) {
        const Name name(GS::UniString::FromUtf8(e.name));
        // Each entry is announced twice: first through EntryFound, then through the hook for its
        // kind. A link is announced as what it leads to.
        EntryFound(name, e.isFolder);
        if (e.isFolder)
            FolderFound(name);
        else
            FileFound(name);
    }
    return NoError;
}

// Looks the code up in the table held by PlatformState. The fault check gets the code as decimal
// text, so a fault can be aimed at one location.
GSErrCode FileSystem::GetSpecialLocation(int code, Location* location) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::GetSpecialLocation", std::to_string(code)))
        return f->code;
    const auto& special = PlatformState::Get().special;
    auto it = special.find(code);
    if (it == special.end())
        return SpecialLocationUnknown;
    *location = Location(GS::UniString::FromUtf8(it->second));
    return NoError;
}

// Creates one level only, so the parent must exist, unlike the Folder constructor with Create.
GSErrCode FileSystem::CreateFolder(const Location& location, AccessDeniedTreatment) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::CreateFolder", location.NativePath()))
        return f->code;
    std::error_code ec;
    if (location.IsEmpty())
        return LocationIsEmpty;
    if (fs::is_directory(location.NativePath(), ec))
        return NoError;
    return fs::create_directory(location.NativePath(), ec) ? NoError : FolderCreationError;
}

GSErrCode FileSystem::Move(const Location& from, const Location& to) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::Move", from.NativePath()))
        return f->code;
    std::error_code ec;
    if (!fs::exists(from.NativePath(), ec))
        return FileNotFound;
    // Moving onto an existing name fails; the source keeps its name.
    if (fs::exists(to.NativePath(), ec))
        return FileSystemMoveError;
    // The check above is needed because a POSIX rename silently replaces an existing file.
    // Renaming also cannot cross file systems, and that case ends as a move error.
    fs::rename(from.NativePath(), to.NativePath(), ec);
    return ec ? FileSystemMoveError : NoError;
}

GSErrCode FileSystem::Copy(const Location& from, const Location& to) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::Copy", from.NativePath()))
        return f->code;
    std::error_code ec;
    // Without overwrite_existing, a target that already exists would be an error.
    fs::copy_file(from.NativePath(), to.NativePath(), fs::copy_options::overwrite_existing, ec);
    return ec ? FileSystemCopyError : NoError;
}

// Relies on rename replacing an existing target in one step, which is what Move prevents. The
// fault check looks at the target here, while Move and Copy look at the source.
GSErrCode FileSystem::Replace(const Location& from, const Location& to) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::Replace", to.NativePath()))
        return f->code;
    std::error_code ec;
    fs::rename(from.NativePath(), to.NativePath(), ec);
    return ec ? FileSystemMoveError : NoError;
}

GSErrCode FileSystem::DeleteFile(const Location& location) const {
    std::error_code ec;
    // remove returns false both for a failure and for a missing file; only the error code tells
    // them apart.
    if (!fs::remove(location.NativePath(), ec))
        return ec ? AccessDenied : FileNotFound;
    return NoError;
}

// Follows a chain of links at the end of the path; links in the folders before it are kept. A path
// that does not exist is not a link, so it is returned in normal form with NoError.
GSErrCode FileSystem::ResolveLinks(const Location& location, Location* target) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::ResolveLinks", location.NativePath()))
        return f->code;
    if (location.IsEmpty())
        return LocationIsEmpty;
    // As many links as the system itself follows in one path.
    constexpr int kMaxLinks = 40;
    fs::path path = location.NativePath();
    // The bound also ends link cycles. The loop tests 41 paths, so a chain of 40 links still
    // resolves and one of 41 gives TooManyLinks.
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            *target = Location(GS::UniString::FromUtf8(path.lexically_normal().string()));
            return NoError;
        }
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            return AccessDenied;
        // A relative target counts from the folder of the link: "/a/l" pointing to "../b/f" gives
        // "/a/../b/f", which is normalised to "/b/f" on return.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return TooManyLinks;
}

GSErrCode FileSystem::CheckWriteAccess(const Location& location) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::CheckWriteAccess", location.NativePath()))
        return f->code;
    if (location.IsEmpty())
        return LocationIsEmpty;
    // access reports failure for a missing file too, so AccessDenied does not prove that the file
    // exists.
    return ::access(location.NativePath().c_str(), W_OK) == 0 ? NoError : AccessDenied;
}

GSErrCode FileSystem::CopyAccessRights(const Location& from, const Location& to) const {
    if (auto f = PlatformControl::CheckFault("FileSystem::CopyAccessRights", to.NativePath()))
        return f->code;
    std::error_code ec;
    const fs::perms rights = fs::status(from.NativePath(), ec).permissions();
    if (ec)
        return FileNotFound;
    // replace sets exactly the source's permission bits, dropping those that only the target had.
    fs::permissions(to.NativePath(), rights, fs::perm_options::replace, ec);
    return ec ? AccessRightsError : NoError;
}

bool FileSystem::IsFolder(const Location& location) const {
    std::error_code ec;
    return !location.IsEmpty() && fs::is_directory(location.NativePath(), ec);
}

bool FileSystem::IsFile(const Location& location) const {
    std::error_code ec;
    return !location.IsEmpty() && fs::is_regular_file(location.NativePath(), ec);
}

bool FileSystem::IsLink(const Location& location) const {
    std::error_code ec;
    // symlink_status looks at the link itself, where a plain status would look at its target. A
    // link to a file is therefore both IsLink and IsFile.
    return !location.IsEmpty() && fs::is_symlink(fs::symlink_status(location.NativePath(), ec));
}

GSErrCode Init(bool, const GS::UniString&, int) {
    if (auto f = PlatformControl::CheckFault("IO::Init"))
        return f->code;
    // Counted only after the fault check, so a failed Init needs no matching End.
    ++PlatformState::Get().ioStarted;
    PlatformControl::Log("io", "IO::Init");
    return NoError;
}

GSErrCode End() {
    auto& s = PlatformState::Get();
    // The count goes down before the fault check, so an End that reports an error has still ended
    // one Init. It stops at zero.
    if (s.ioStarted > 0)
        --s.ioStarted;
    PlatformControl::Log("io", "IO::End");
    if (auto f = PlatformControl::CheckFault("IO::End"))
        return f->code;
    return NoError;
}

} // namespace IO
