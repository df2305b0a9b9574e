// IO::Folder, IO::FileSystem and folder enumeration.
#pragma once

#include "IO/File.hpp"

namespace IO {

class Folder;

// Called for every entry of a folder; answer true to go on.
using FolderEnumCallback = bool (*)(const Folder& folder, const Name& entry, bool isFolder, void* userData);

class PLATFORM_EXPORT Folder {
public:
    enum OnNotFound { Fail = 0, Create = 1 };
    explicit Folder(const Location& location, OnNotFound onNotFound = Fail);

    GSErrCode GetStatus() const { return status_; }
    GSErrCode GetLocation(Location* location) const;
    const Location& Where() const { return location_; }
    // Deletes the named entry of this folder with all it holds.
    GSErrCode Delete(const Name& name, int dataSafety = 0,
                     AccessDeniedTreatment adt = AcceptEmptyAccessRights);
    GSErrCode CreateFolder(const Name& name, AccessDeniedTreatment adt = AcceptEmptyAccessRights);
    // Visits the folder's own entries (no descent) in name order.
    GSErrCode Enumerate(FolderEnumCallback callback, void* userData) const;

private:
    Location location_;
    GSErrCode status_ = NoError;
};

// Walks the entries of one folder; derived classes override what they need.
class PLATFORM_EXPORT TreeEnumerator {
public:
    explicit TreeEnumerator(const Folder& folder);
    virtual ~TreeEnumerator();
    virtual bool EntryFound(const Name& name, bool isFolder);
    virtual bool FileFound(const Name& name);
    virtual bool FolderFound(const Name& name);
    virtual bool LinkFound(const Name& name);
    virtual bool FolderEntered(const Name& name);
    virtual bool FolderExited(const Name& name);
    // Lists only the folder's own entries, files through FileFound, folders through FolderFound.
    virtual GSErrCode Do();

protected:
    Location root_;
};

class PLATFORM_EXPORT FileSystem {
public:
    enum SpecialLocation { CommonDocuments = 9, UserDocuments = 13 };
    GSErrCode GetSpecialLocation(int code, Location* location) const;
    GSErrCode CreateFolder(const Location& location,
                           AccessDeniedTreatment adt = AcceptEmptyAccessRights) const;
    GSErrCode Move(const Location& from, const Location& to) const;
    GSErrCode Copy(const Location& from, const Location& to) const;
    // Moves a file onto another name in the same folder, replacing what was there.
    GSErrCode Replace(const Location& from, const Location& to) const;
    GSErrCode DeleteFile(const Location& location) const;
    // The location that a chain of symbolic links ends at, or the location itself when it is no
    // link; the end need not exist. A chain that does not end fails.
    GSErrCode ResolveLinks(const Location& location, Location* target) const;
    // NoError when the current user may write the existing file, AccessDenied when not.
    GSErrCode CheckWriteAccess(const Location& location) const;
    // Gives the file `to` the access rights of the file `from`.
    GSErrCode CopyAccessRights(const Location& from, const Location& to) const;
    bool IsFolder(const Location& location) const;
    bool IsFile(const Location& location) const;
    // True when the location itself is a link (of any kind, also one whose target is missing).
    bool IsLink(const Location& location) const;
};

PLATFORM_EXPORT extern FileSystem fileSystem;

// Start and end of the file-system library; once per menu command.
PLATFORM_EXPORT GSErrCode Init(bool useDefaults, const GS::UniString& logName, int logLevel);
PLATFORM_EXPORT GSErrCode End();

} // namespace IO
