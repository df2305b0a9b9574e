/*
 * Wraps a C stdio stream behind status codes. The constructor classifies the path once and keeps
 * the outcome in status_, which Open and GetDataLength return if it is an error. Open sets the
 * handle that reading, writing and positioning need, and Close or the destructor releases it. Most
 * operations first ask CheckFault, which can make them fail on demand or, for reads and writes,
 * stop after a set number of bytes.
 */
#include "IO/File.hpp"
#include "IO/Codes.hpp"
#include "PlatformControl/Control.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace IO {

File::File(const Location& location, OnNotFound onNotFound) : location_(location) {
    const std::string& path = location_.NativePath();
    if (path.empty()) {
        status_ = LocationIsEmpty;
        return;
    }
    std::error_code ec;
    const auto st = fs::status(path, ec);
    if (fs::is_regular_file(st)) {
        status_ = NoError;
    } else if (fs::exists(st)) {
        status_ = NotAFile;
    } else if (onNotFound == Create) {
        if (auto f = PlatformControl::CheckFault("File::Create", path)) {
            status_ = f->code;
            return;
        }
        // Append mode creates the file but does not truncate it, so content that appears between
        // the status check and this call survives.
        std::FILE* created = std::fopen(path.c_str(), "ab");
        if (created == nullptr) {
            status_ = CreationError;
        } else {
            std::fclose(created);
            status_ = NoError;
        }
    } else {
        status_ = FileNotFound;
    }
}

// The result of Close is dropped here, so a writer that must know whether its last buffered bytes
// arrived has to call Close itself.
File::~File() {
    Close();
}

// Measures the file by path and needs no open handle. Bytes still in the stream's write buffer are
// not counted, and the output is set only on success.
GSErrCode File::GetDataLength(UInt64* length) const {
    if (auto f = PlatformControl::CheckFault("File::GetDataLength", location_.NativePath()))
        return f->code;
    if (status_ != NoError)
        return status_;
    std::error_code ec;
    const auto size = fs::file_size(location_.NativePath(), ec);
    if (ec)
        return FileNotFound;
    *length = static_cast<UInt64>(size);
    return NoError;
}

GSErrCode File::Open(OpenMode mode, AccessDeniedTreatment) {
    if (auto f = PlatformControl::CheckFault("File::Open", location_.NativePath()))
        return f->code;
    if (status_ != NoError)
        return status_;
    // Opening again first closes the earlier stream, which would otherwise leak.
    Close();
    // WriteEmptyMode empties the file on opening. The modes other than ReadMode and WriteEmptyMode
    // keep the content and need the file to exist.
    const char* how = mode == ReadMode ? "rb" : (mode == WriteEmptyMode ? "wb" : "r+b");
    handle_ = std::fopen(location_.NativePath().c_str(), how);
    if (handle_ == nullptr)
        return errno == EMFILE ? NoMoreOSFile : AccessDenied;
    readCalls_ = 0;
    return NoError;
}

// Reaching the end of the file is not an error: asking for 100 bytes with 30 left returns NoError
// and sets the read count to 30. Callers must therefore look at that count.
GSErrCode File::ReadBin(char* destination, USize count, USize* read) {
    if (read != nullptr)
        *read = 0;
    if (handle_ == nullptr)
        return FileNotOpened;
    ++readCalls_;
    USize limit = count;
    GSErrCode injected = NoError;
    if (auto f = PlatformControl::CheckFault("File::ReadBin", location_.NativePath())) {
        injected = f->code;
        // A fault with bytes 10 on a read of 100 still delivers 10 bytes before its code is
        // returned; a negative value delivers none.
        limit = f->bytes >= 0 ? static_cast<USize>(std::min<Int64>(f->bytes, count)) : 0;
    }
    const std::size_t got = limit == 0 ? 0 : std::fread(destination, 1, limit, handle_);
    if (read != nullptr)
        *read = static_cast<USize>(got);
    if (injected != NoError)
        return injected;
    if (got < limit && std::ferror(handle_))
        return FileReadError;
    return NoError;
}

GSErrCode File::SetDataPosition(UInt64 position) {
    if (handle_ == nullptr)
        return FileNotOpened;
    if (auto f = PlatformControl::CheckFault("File::SetDataPosition", location_.NativePath()))
        return f->code;
    // The range is checked before the cast, since a larger value could turn into a negative
    // offset.
    if (position > static_cast<UInt64>(std::numeric_limits<off_t>::max()) ||
        fseeko(handle_, static_cast<off_t>(position), SEEK_SET) != 0)
        return IllegalPosition;
    return NoError;
}

GSErrCode File::WriteBin(const char* source, USize count, USize* written) {
    if (written != nullptr)
        *written = 0;
    if (handle_ == nullptr)
        return FileNotOpened;
    USize limit = count;
    GSErrCode injected = NoError;
    if (auto f = PlatformControl::CheckFault("File::WriteBin", location_.NativePath())) {
        injected = f->code;
        limit = f->bytes >= 0 ? static_cast<USize>(std::min<Int64>(f->bytes, count)) : 0;
    }
    const std::size_t put = limit == 0 ? 0 : std::fwrite(source, 1, limit, handle_);
    if (written != nullptr)
        *written = static_cast<USize>(put);
    if (injected != NoError)
        return injected;
    // A short write is an error, unlike a short read. Success only means that stdio took the
    // bytes; a failure to flush them can still appear in Close.
    if (put < limit)
        return FileWriteError;
    return NoError;
}

GSErrCode File::Close() {
    if (handle_ == nullptr)
        return NoError;
    const int rc = std::fclose(handle_);
    // Cleared even if fclose fails, because the stream may not be used again after that call.
    handle_ = nullptr;
    return rc == 0 ? NoError : FileWriteError;
}

} // namespace IO
