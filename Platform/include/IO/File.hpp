// IO::File: a file of the host's file-system library.
#pragma once

#include "IO/Location.hpp"

#include <cstdio>

namespace IO {

enum AccessDeniedTreatment { FailOnAccessDenied = 0, AcceptAccessDenied = 1, AcceptEmptyAccessRights = 2 };

class PLATFORM_EXPORT File {
public:
    enum OnNotFound { Fail = 0, Create = 1 };
    // ReadMode reads; WriteEmptyMode truncates, so the file afterwards holds exactly what is written.
    enum OpenMode { ReadMode = 0, WriteMode = 1, WriteEmptyMode = 2 };

    explicit File(const Location& location, OnNotFound onNotFound = Fail);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // NoError exactly when the file exists (or was created).
    GSErrCode GetStatus() const { return status_; }
    GSErrCode GetDataLength(UInt64* length) const;
    GSErrCode Open(OpenMode mode, AccessDeniedTreatment adt = AcceptEmptyAccessRights);
    // A short read at the end succeeds with its count; a read at the end gives 0 bytes and no error.
    GSErrCode ReadBin(char* destination, USize count, USize* read);
    GSErrCode WriteBin(const char* source, USize count, USize* written);
    // Moves the read and write position to `position` bytes from the start.
    GSErrCode SetDataPosition(UInt64 position);
    GSErrCode Close();
    const Location& GetLocation() const { return location_; }

private:
    Location location_;
    GSErrCode status_ = NoError;
    std::FILE* handle_ = nullptr;
    UInt32 readCalls_ = 0;
};

} // namespace IO
