#include "reader3ds/LoadFile3ds.hpp"

#include "IO/File.hpp"
#include "shell/Report.hpp"

#include <new>
#include <stdexcept>

namespace {

constexpr USize kBlockSize = 256; // the file is read in blocks of this size

// Room for the whole file at once, so the vector never holds two copies while it grows. Beyond 4 GiB
// (more than a reader's 32-bit offsets reach) and when that much cannot be had up front, the blocks
// are appended all the same.
constexpr UInt64 kLargestReservation = UInt64(1) << 32;

void reserve_for(std::vector<UInt8>& bytes, UInt64 length) {
    try {
        if (length <= kLargestReservation && length <= bytes.max_size() - bytes.size())
            bytes.reserve(bytes.size() + static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

} // namespace

GSErrCode load_3ds_file(std::vector<UInt8>& bytes, IO::Location location) {
    IO::File file(location, IO::File::Fail);
    UInt64 length = 0;
    GSErrCode err = file.GetDataLength(&length);
    if (err != NoError)
        return err;

    const GS::CStr display = location.ToDisplayText().ToCStr();
    err = file.Open(IO::File::ReadMode, IO::AcceptEmptyAccessRights);
    if (err != NoError) {
        ReportMessage("3ds (%s) file error: %d", display.Get(), err);
        return err;
    }

    char block[kBlockSize];
    USize got = 0;
    err = file.ReadBin(block, kBlockSize, &got);
    if (err != NoError) {
        ReportMessage("3ds (%s) file pre-read error: %d, read: %d, totalRead: %lld out of %lld",
                      display.Get(), err, static_cast<int>(got), 0LL, static_cast<long long>(length));
        return err;
    }
    reserve_for(bytes, length);
    UInt64 total = got;
    for (;;) {
        if (got == 0) {
            file.Close();
            if (total == length)
                return NoError;
            ReportMessage("3ds (%s) file read error totalRead: %lld out of %lld", display.Get(),
                          static_cast<long long>(total), static_cast<long long>(length));
            return FileEndedEarly3ds;
        }
        bytes.insert(bytes.end(), block, block + got);
        err = file.ReadBin(block, kBlockSize, &got);
        total += got;
        // An error of a later read is ignored once the total has reached the data length.
        if (total == length || err == NoError)
            continue;
        ReportMessage("3ds (%s) file read error: %d, read: %d, totalRead: %lld out of %lld", display.Get(),
                      err, static_cast<int>(got), static_cast<long long>(total),
                      static_cast<long long>(length));
        return err;
    }
}
