#include "reader3ds/LoadFile3ds.hpp"

#include "IO/File.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// A read asks for what is left of the data length, so that a file comes in one piece, but for at
// most this much at a time (a data length can be wrong, and a read's count is 32-bit); once the
// length is reached, for a small block that finds the end.
constexpr UInt64 kLargestPiece = UInt64(64) << 20;
constexpr USize kEndBlock = 256;

// Room for the whole file at once and the block that finds its end, so the vector never holds two
// copies while it grows. Beyond 4 GiB (more than a reader's 32-bit offsets reach) and when that much
// cannot be had up front, the pieces are appended all the same.
constexpr UInt64 kLargestReservation = UInt64(1) << 32;

void reserve_for(std::vector<UInt8>& bytes, UInt64 length) {
    try {
        const UInt64 room = length + kEndBlock;
        if (length <= kLargestReservation && room <= bytes.max_size() - bytes.size())
            bytes.reserve(bytes.size() + static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

USize piece_size(UInt64 total, UInt64 length) {
    return total < length ? static_cast<USize>(std::min(length - total, kLargestPiece)) : kEndBlock;
}

// Reads the next piece straight onto the end of the vector, which keeps the bytes it gave.
GSErrCode read_piece(IO::File& file, std::vector<UInt8>& bytes, USize count, USize* got) {
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    const GSErrCode err = file.ReadBin(reinterpret_cast<char*>(bytes.data() + start), count, got);
    *got = std::min(*got, count);
    bytes.resize(start + *got);
    return err;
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

    reserve_for(bytes, length);
    USize got = 0;
    err = read_piece(file, bytes, piece_size(0, length), &got);
    if (err != NoError) {
        bytes.resize(bytes.size() - got);
        ReportMessage("3ds (%s) file pre-read error: %d, read: %d, totalRead: %lld out of %lld",
                      display.Get(), err, static_cast<int>(got), 0LL, static_cast<long long>(length));
        return err;
    }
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
        err = read_piece(file, bytes, piece_size(total, length), &got);
        total += got;
        // An error of a later read is ignored once the total has reached the data length.
        if (total == length || err == NoError)
            continue;
        bytes.resize(bytes.size() - got); // the bytes of the failing read are not kept
        ReportMessage("3ds (%s) file read error: %d, read: %d, totalRead: %lld out of %lld", display.Get(),
                      err, static_cast<int>(got), static_cast<long long>(total),
                      static_cast<long long>(length));
        return err;
    }
}
