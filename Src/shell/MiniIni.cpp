#include "shell/MiniIni.hpp"

#include "API/Client.hpp"
#include "IO/Folder.hpp"
#include "shell/ErrorNames.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One byte of each array is kept for the NUL, so the longest key is 255 bytes and the longest
// value 1791.
constexpr UInt32 kMaxKey = kMiniIniKeySize - 1;
constexpr UInt32 kMaxValue = kMiniIniValueSize - 1;

// Puts the prefix first and formats the rest into the space behind it; snprintf ends the text with
// a NUL even when it cuts it.
template <class... A> void SetError(char* errorText, const char* prefix, const char* format, A... values) {
    // Texts longer than the buffer are cut, never overrun.
    const std::size_t used = std::min<std::size_t>(std::strlen(prefix), kMiniIniErrorSize - 1);
    std::memcpy(errorText, prefix, used);
    errorText[used] = '\0';
    std::snprintf(errorText + used, kMiniIniErrorSize - used, format, values...);
}

// Builds the format in two passes: the doubled percent signs survive the first one, so the step
// "IO::File::Open" becomes "IO::File::Open *%d:%s:%s*". The step is therefore part of a format and
// must hold no percent sign of its own.
void SetCodeError(char* errorText, const char* prefix, const char* step, GSErrCode code) {
    char format[256];
    std::snprintf(format, sizeof format, "%s *%%d:%%s:%%s*", step);
    SetError(errorText, prefix, format, static_cast<int>(code), ErrorName(code), ErrorDescription(code));
}

// The file's location: the path itself, or the path next to the add-on's own file.
bool LocateFile(const GS::UniString& path, bool absolute, IO::Location* location, char* errorText,
                const char* prefix) {
    if (absolute) {
        *location = IO::Location(path);
        return true;
    }
    // Dropping the last name from the add-on's own location leaves its folder, to which the
    // relative path is then appended. The result is handed out only after all three steps worked.
    IO::Location own;
    if (GSErrCode err = HostApi::GetOwnLocation(&own); err != NoError) {
        SetCodeError(errorText, prefix, "query IO::FileSystem::ApplicationFilePath", err);
        return false;
    }
    if (GSErrCode err = own.DeleteLastLocalName(); err != NoError) {
        SetCodeError(errorText, prefix, "query IO::FileSystem::ApplicationFolder", err);
        return false;
    }
    if (GSErrCode err = own.AppendToLocal(IO::Name(path)); err != NoError) {
        SetCodeError(errorText, prefix, "IO::FileSystem::ApplicationFolder + path3", err);
        return false;
    }
    *location = own;
    return true;
}

// Position of the first byte c at or after from, or end.
UInt32 Find(const unsigned char* data, UInt32 from, UInt32 end, unsigned char c) {
    // The test of from against end comes first because end - from is unsigned and would wrap to a
    // huge length. A miss answers end, which is why the parser compares each result with length.
    const void* hit = from < end ? std::memchr(data + from, c, end - from) : nullptr;
    return hit == nullptr ? end : static_cast<UInt32>(static_cast<const unsigned char*>(hit) - data);
}

} // namespace

// The key runs to the first '=' and the value to the first ']' after it, so a value may hold '['
// or '=' but not ']'. In "[a=1]\r\n[b=2]" the first round finds '[' at 0, '=' at 2 and ']' at 4,
// and the next search starts at 4 and finds '[' at 7. An entry cut off by the end of the data is
// dropped, and repeated keys are stored again in file order.
UInt32 MiniIniParse(const unsigned char* data, UInt32 length, MiniIniEntry table[], UInt32 maxEntries) {
    UInt32 count = 0;
    UInt32 pos = 0;
    while (count < maxEntries) {
        const UInt32 open = Find(data, pos, length, '[');
        if (open >= length)
            return count;
        const UInt32 keyStart = open + 1;
        if (keyStart >= length)
            return count;
        const UInt32 eq = Find(data, keyStart, length, '=');
        if (eq >= length)
            return count;
        const UInt32 valueStart = eq + 1;
        if (valueStart >= length)
            return count;
        const UInt32 close = Find(data, valueStart, length, ']');
        if (close >= length)
            return count;
        pos = close;
        const UInt32 keyLength = eq - keyStart;
        const UInt32 valueLength = close - valueStart;
        // An entry with an empty or overlong part is skipped without using up a slot, so the
        // stored entries stay contiguous and have nonempty keys. "[k=]" is such a case: its value
        // length is 0.
        if (keyLength == 0 || keyLength > kMaxKey || valueLength == 0 || valueLength > kMaxValue)
            continue;
        std::memcpy(table[count].key, data + keyStart, keyLength);
        table[count].key[keyLength] = '\0';
        std::memcpy(table[count].value, data + valueStart, valueLength);
        table[count].value[valueLength] = '\0';
        ++count;
    }
    return count;
}

namespace {

// Appends bytes while the length stays below the capacity.
bool Append(unsigned char* buffer, UInt32 capacity, UInt32* length, const char* bytes, std::size_t n) {
    // The byte is stored before the length is checked, so capacity must be at least 1 and the
    // caller must stop at the first false. Reaching the capacity already counts as full: with a
    // capacity of 4, three bytes succeed and the fourth is stored but answers false.
    for (std::size_t i = 0; i < n; ++i) {
        buffer[*length] = static_cast<unsigned char>(bytes[i]);
        ++*length;
        if (*length >= capacity)
            return false;
    }
    return true;
}

// Writes the whole buffer into the file (created when missing), so that it holds exactly
// those bytes; false with the failure text.
bool WriteWhole(const IO::Location& location, const unsigned char* buffer, UInt32 length, char* errorText,
                const char* prefix) {
    IO::File file(location, IO::File::Create);
    GSErrCode err = file.GetStatus();
    if (err == NoError)
        err = file.Open(IO::File::WriteEmptyMode, IO::AcceptEmptyAccessRights);
    if (err != NoError) {
        SetCodeError(errorText, prefix, "IO::File::Open", err);
        return false;
    }
    USize put = 0;
    err = file.WriteBin(reinterpret_cast<const char*>(buffer), length, &put);
    // Closing comes before the checks so that each of the returns below leaves the file closed.
    // Its error is kept and examined last, which lets a failed or short write be reported first.
    const GSErrCode closeErr = file.Close();
    if (err != NoError) {
        SetCodeError(errorText, prefix, "IO::File::WriteBin", err);
        return false;
    }
    if (put < length) {
        SetError(errorText, prefix, "IO::File::WriteBin, file length: %lld bytes, output data: %lld bytes",
                 static_cast<long long>(put), static_cast<long long>(length));
        return false;
    }
    // A failed close counts as a failed write, because the caller is about to put this file in
    // place of the old one.
    if (closeErr != NoError) {
        SetCodeError(errorText, prefix, "IO::File::WriteBin", closeErr);
        return false;
    }
    return true;
}

} // namespace

bool MiniIniConfigRead(GS::UniString path, bool absolute, MiniIniEntry table[], UInt32 maxEntries,
                       unsigned char buffer[], UInt32 capacity, char errorText[]) {
    static constexpr char kPrefix[] = "MiniIniConfigRead# ";
    errorText[0] = '\0';
    IO::Location location;
    if (!LocateFile(path, absolute, &location, errorText, kPrefix))
        return false;
    IO::File file(location, IO::File::Fail);
    UInt64 length = 0;
    if (GSErrCode err = file.GetDataLength(&length); err != NoError) {
        SetCodeError(errorText, kPrefix, "IO::File::GetDataLength", err);
        return false;
    }
    // An empty file is an error here, not an empty table. The upper limit also makes the later
    // narrowing of the 64-bit length to UInt32 harmless, as capacity itself is a UInt32.
    if (length < 1 || length > capacity) {
        SetError(errorText, kPrefix, "IO::File::GetDataLength - Illegal file length (%lld bytes)",
                 static_cast<long long>(length));
        return false;
    }
    if (GSErrCode err = file.Open(IO::File::ReadMode, IO::AcceptEmptyAccessRights); err != NoError) {
        SetCodeError(errorText, kPrefix, "IO::File::Open", err);
        return false;
    }
    USize read = 0;
    const GSErrCode readErr =
        file.ReadBin(reinterpret_cast<char*>(buffer), static_cast<USize>(length), &read);
    if (readErr != NoError) {
        file.Close();
        SetCodeError(errorText, kPrefix, "IO::File::ReadBin", readErr);
        return false;
    }
    if (read < length) {
        file.Close();
        SetError(errorText, kPrefix, "IO::File::ReadBin, file length: %lld bytes, input data: %lld bytes",
                 static_cast<long long>(length), static_cast<long long>(read));
        return false;
    }
    file.Close();
    // Clearing waits until the file has been read, so a failed read leaves the table as it was.
    // Afterwards an empty key marks the end of the entries, which lets callers do without the
    // parser's count.
    for (UInt32 i = 0; i < maxEntries; ++i) {
        table[i].key[0] = '\0';
        table[i].value[0] = '\0';
    }
    MiniIniParse(buffer, static_cast<UInt32>(length), table, maxEntries);
    return true;
}

bool MiniIniConfigWrite(GS::UniString path, bool absolute, const MiniIniEntry table[], UInt32 count,
                        unsigned char buffer[], UInt32 capacity, char errorText[]) {
    static constexpr char kPrefix[] = "MiniIniConfigWrite# ";
    errorText[0] = '\0';
    // Append stores a byte before it compares lengths, so a buffer of no size must be turned away
    // first.
    if (capacity == 0) {
        SetError(errorText, kPrefix, "%s", "output buffer has zero length");
        return false;
    }
    UInt32 length = 0;
    for (UInt32 i = 0; i < count; ++i) {
        const MiniIniEntry& e = table[i];
        // An empty key is a gap and not the end of the table; the entries behind it are still
        // written.
        if (e.key[0] == '\0')
            continue;
        // The limit keeps the scan inside the arrays even if an entry has no NUL; such a text is
        // cut at the limit.
        const std::size_t keyLength = strnlen(e.key, kMaxKey);
        const std::size_t valueLength = strnlen(e.value, kMaxValue);
        // An entry takes its key and value lengths plus 5 bytes: "pen_water" with "3" gives 9 + 1
        // + 5 = 15. The chain stops at the first part that fails, and as no file has been opened
        // yet, a buffer that is too small leaves the disk unchanged.
        if (!Append(buffer, capacity, &length, "[", 1) ||
            !Append(buffer, capacity, &length, e.key, keyLength) ||
            !Append(buffer, capacity, &length, "=", 1) ||
            !Append(buffer, capacity, &length, e.value, valueLength) ||
            !Append(buffer, capacity, &length, "]\r\n", 3)) {
            SetError(errorText, kPrefix, "%s", "output buffer is not large enough to process data");
            return false;
        }
    }
    IO::Location location;
    if (!LocateFile(path, absolute, &location, errorText, kPrefix))
        return false;
    // Through a link, the file it names is written and the link stays as it is.
    IO::Location target;
    if (GSErrCode err = IO::fileSystem.ResolveLinks(location, &target); err != NoError) {
        SetCodeError(errorText, kPrefix, "IO::File::Open", err);
        return false;
    }
    // A file the user may not write is not replaced, as writing it in place would fail too.
    const bool existed = IO::fileSystem.IsFile(target);
    if (existed) {
        if (GSErrCode err = IO::fileSystem.CheckWriteAccess(target); err != NoError) {
            SetCodeError(errorText, kPrefix, "IO::File::Open", err);
            return false;
        }
    }
    // The new content goes into a file beside the old one, which it replaces only when whole
    // and with the old file's access rights. Where no such file can be made (a folder the user
    // may not write to), the file is written in place.
    IO::Location temporary = target;
    IO::Name name;
    if (GSErrCode err = target.GetLastLocalName(&name); err != NoError) {
        SetCodeError(errorText, kPrefix, "IO::File::Open", err);
        return false;
    }
    // The side file is built from the resolved target, not from the link, so it lies in the same
    // folder as the file it will replace: "a.ini" gets "a.ini.part".
    temporary.DeleteLastLocalName();
    temporary.AppendToLocal(IO::Name(name.ToString() + GS::UniString(".part")));
    IO::fileSystem.DeleteFile(temporary); // what an interrupted write may have left
    bool madeTemporary = false;
    {
        // The probe lives in its own block so that it is destroyed before WriteWhole opens the
        // same path.
        IO::File probe(temporary, IO::File::Create);
        madeTemporary = probe.GetStatus() == NoError;
    }
    if (!madeTemporary)
        return WriteWhole(target, buffer, length, errorText, kPrefix);
    // Once the side file could be made, a failure to fill it does not lead to writing in place:
    // the old file keeps its content and the call fails.
    bool written = WriteWhole(temporary, buffer, length, errorText, kPrefix);
    if (written && existed) {
        if (GSErrCode err = IO::fileSystem.CopyAccessRights(target, temporary); err != NoError) {
            // The old rights cannot be kept beside it: the old file is written in place instead.
            IO::fileSystem.DeleteFile(temporary);
            return WriteWhole(target, buffer, length, errorText, kPrefix);
        }
    }
    if (written) {
        if (GSErrCode err = IO::fileSystem.Replace(temporary, target); err != NoError) {
            SetCodeError(errorText, kPrefix, "IO::File::WriteBin", err);
            written = false;
        }
    }
    // Covers both a failed write and a failed replacement, so no partial file stays beside the
    // target.
    if (!written)
        IO::fileSystem.DeleteFile(temporary);
    return written;
}
