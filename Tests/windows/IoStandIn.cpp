// The file-system calls that the unpack step makes, on Windows paths and Windows calls: the
// platform layer's own IO is the Linux simulation of the host's library and is not built here.
// A location keeps its text as it was given (a trailing backslash too); names are appended
// with one backslash.
#include "IO/Codes.hpp"
#include "IO/File.hpp"
#include "IO/Folder.hpp"
#include "IO/Location.hpp"

#include <windows.h>
#undef DeleteFile

#include <cstdio>
#include <string>

namespace {

// Converts a location's UTF-8 text for the wide Windows calls. The cast holds because wchar_t is a
// 16-bit UTF-16 unit on Windows, as char16_t is.
std::wstring Wide(const std::string& utf8) {
    const GS::UniString text = GS::UniString::FromUtf8(utf8);
    return std::wstring(reinterpret_cast<const wchar_t*>(text.Units().c_str()), text.Units().size());
}

// Describes the entry itself: a symbolic link is not followed. A path that cannot be queried gives
// INVALID_FILE_ATTRIBUTES, whatever the cause.
DWORD Attributes(const IO::Location& location) {
    return GetFileAttributesW(Wide(location.NativePath()).c_str());
}

// Removes a file, or a folder with its contents first, since Windows deletes only empty folders.
// It may have removed part of the tree when it returns false.
bool RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // A link to a folder is removed as a link. Descending into it would delete the contents of its
    // target.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(path.c_str()) != 0
                                                            : DeleteFileW(path.c_str()) != 0;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Results of the nested calls can be ignored: an entry that stays behind makes the
            // final RemoveDirectoryW fail. Skipping the two dot entries keeps the recursion from
            // running into the folder itself or its parent.
            if (name != L"." && name != L"..")
                RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

} // namespace

namespace IO {

FileSystem fileSystem;

void Location::Set(const GS::UniString& path) {
    path_ = path.ToUtf8();
}

// Both checks come before the first change, so a refused name leaves the path as it was. "C:\a"
// and "C:\a\" both become "C:\a\b" for the name "b".
GSErrCode Location::AppendToLocal(const Name& name) {
    if (path_.empty())
        return LocationIsEmpty;
    if (!name.IsLegal())
        return IllegalName;
    if (path_.back() != '\\')
        path_ += '\\';
    path_ += name.ToString().ToUtf8();
    return NoError;
}

GS::UniString Location::ToDisplayText() const {
    return GS::UniString::FromUtf8(path_);
}

// Only records what is at the path; nothing is opened or created, whatever the second argument
// asks.
File::File(const Location& location, OnNotFound) : location_(location) {
    const DWORD attributes = Attributes(location);
    status_ = attributes == INVALID_FILE_ATTRIBUTES          ? FileNotFound
              : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NotAFile
                                                             : NoError;
}

// A null handle_ means not open. Close resets it, so the file is not closed a second time here.
File::~File() {
    if (handle_ != nullptr)
        std::fclose(handle_);
}

// Asks by path, so the file need not be open. The size comes in two 32-bit halves: high 1 and low
// 5 give 4294967301. The cast comes before the shift because a 32-bit value cannot be shifted by
// 32.
GSErrCode File::GetDataLength(UInt64* length) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(location_.NativePath()).c_str(), GetFileExInfoStandard, &data))
        return FileNotFound;
    *length = (static_cast<UInt64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return NoError;
}

GSErrCode File::Open(OpenMode mode, AccessDeniedTreatment) {
    if (mode != ReadMode)
        return AccessDenied;
    // Binary mode keeps line ends and the Ctrl-Z byte as they are. A failed open reports
    // AccessDenied for every cause, a missing file included.
    handle_ = _wfopen(Wide(location_.NativePath()).c_str(), L"rb");
    return handle_ != nullptr ? NoError : AccessDenied;
}

// Fewer bytes than asked for is no error: at the end of the file the result is NoError with a
// smaller count, down to 0.
GSErrCode File::ReadBin(char* destination, USize count, USize* read) {
    if (handle_ == nullptr)
        return FileNotOpened;
    *read = static_cast<USize>(std::fread(destination, 1, count, handle_));
    return std::ferror(handle_) ? FileReadError : NoError;
}

GSErrCode File::SetDataPosition(UInt64 position) {
    if (handle_ == nullptr)
        return FileNotOpened;
    // The 64-bit call is needed because long has 32 bits on Windows, which would limit fseek to 2
    // GB.
    return _fseeki64(handle_, static_cast<long long>(position), SEEK_SET) == 0 ? NoError : IllegalPosition;
}

GSErrCode File::Close() {
    if (handle_ == nullptr)
        return FileNotOpened;
    std::fclose(handle_);
    handle_ = nullptr;
    return NoError;
}

// A link to a folder is accepted here, unlike in IsFolder. A file at the path counts as
// FolderNotFound.
Folder::Folder(const Location& location, OnNotFound) : location_(location) {
    const DWORD attributes = Attributes(location);
    status_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                  ? NoError
                  : FolderNotFound;
}

// Works on a copy, so the folder's own location stays unchanged. The entry may be a file or a
// whole tree; a missing one gives FolderAccessDenied.
GSErrCode Folder::Delete(const Name& name, int, AccessDeniedTreatment) {
    Location entry = location_;
    if (entry.AppendToLocal(name) != NoError)
        return IllegalName;
    return RemoveTree(Wide(entry.NativePath())) ? NoError : FolderAccessDenied;
}

GSErrCode Folder::CreateFolder(const Name& name, AccessDeniedTreatment) {
    Location entry = location_;
    if (entry.AppendToLocal(name) != NoError)
        return IllegalName;
    // Creates one level, and fails when the name already exists.
    return CreateDirectoryW(Wide(entry.NativePath()).c_str(), nullptr) ? NoError : FolderCreationError;
}

GSErrCode Folder::Enumerate(FolderEnumCallback callback, void* userData) const {
    std::wstring pattern = Wide(location_.NativePath());
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((pattern + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return EnumerationError;
    do {
        const std::wstring name = found.cFileName;
        // In a do-while loop, continue goes on to the condition, so the search still advances.
        if (name == L"." || name == L"..")
            continue;
        const Name entry(GS::UniString(reinterpret_cast<const char16_t*>(name.c_str())));
        // A callback that returns false ends the listing early, and the result is still NoError.
        if (!callback(*this, entry, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, userData))
            break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return NoError;
}

GSErrCode FileSystem::Move(const Location& from, const Location& to) const {
    // MoveFileW does not replace an existing target; that is reported as a move error.
    return MoveFileW(Wide(from.NativePath()).c_str(), Wide(to.NativePath()).c_str()) ? NoError
                                                                                     : FileSystemMoveError;
}

GSErrCode FileSystem::DeleteFile(const Location& location) const {
    return DeleteFileW(Wide(location.NativePath()).c_str()) ? NoError : AccessDenied;
}

// Links are excluded here and in IsFile, so a path satisfies at most one of IsFolder, IsFile and
// IsLink, and a missing path none.
bool FileSystem::IsFolder(const Location& location) const {
    const DWORD attributes = Attributes(location);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool FileSystem::IsFile(const Location& location) const {
    const DWORD attributes = Attributes(location);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool FileSystem::IsLink(const Location& location) const {
    const DWORD attributes = Attributes(location);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace IO
