/*
 * Finds the central directory of a ZIP archive from the file's end, reads it as one block and
 * splits it into entries, then judges those entries by name, kind, declared sizes, local header
 * and clashing paths. ReadZipDirectory has to succeed first, because the refusal functions work on
 * the entries it fills in. Those functions keep no state between calls and answer with a text,
 * where an empty one means that the check passed. Numbers are put together byte by byte in
 * little-endian order, so neither the host's byte order nor alignment matters.
 */
#include "import/ZipDirectory.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Signatures are compared after a little-endian read, so 0x06054b50 stands for the bytes 50 4B 05
// 06 in the file.
constexpr UInt32 kEndSignature = 0x06054b50;
constexpr UInt32 kEnd64Signature = 0x06064b50;
constexpr UInt32 kEnd64LocatorSignature = 0x07064b50;
constexpr UInt32 kEntrySignature = 0x02014b50;
constexpr UInt32 kLocalSignature = 0x04034b50;
// The header sizes here cover the fixed part of a record only; names, extra fields and comments
// follow it with lengths of their own.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr UInt16 kSizesFollowData = 0x0008;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEnd64LocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kEntryHeaderSize = 46;
// The comment's length is a 16-bit field, so an end record starts at most 22 + 65535 = 65557 bytes
// before the end of its comment.
constexpr std::size_t kMaxCommentSize = 0xFFFF;

// The Le functions check no bounds: the caller must have made sure that 2, 4 or 8 bytes are there.
UInt16 Le16(const unsigned char* p) {
    return static_cast<UInt16>(p[0] | (p[1] << 8));
}

UInt32 Le32(const unsigned char* p) {
    // Each byte is widened before its shift, as p[3] << 24 on a plain int would overflow from 0x80
    // on.
    return static_cast<UInt32>(p[0]) | (static_cast<UInt32>(p[1]) << 8) | (static_cast<UInt32>(p[2]) << 16) |
           (static_cast<UInt32>(p[3]) << 24);
}

UInt64 Le64(const unsigned char* p) {
    return static_cast<UInt64>(Le32(p)) | (static_cast<UInt64>(Le32(p + 4)) << 32);
}

// Where the end record claims the directory to be. ReadPlace passes the values on unchecked;
// ReadZipDirectory holds them against the limits and the file's size.
struct DirectoryPlace {
    UInt64 entries = 0;
    UInt64 size = 0;
    UInt64 offset = 0;
};

// Always answers false, so that a caller can set the text and leave in one statement.
bool Fail(std::string* failure, const char* text) {
    *failure = text;
    return false;
}

// The end record: the last signature from which the record and its whole comment fit.
bool FindEnd(ZipByteSource& source, UInt64* endOffset, std::vector<unsigned char>* end,
             std::string* failure) {
    const UInt64 size = source.Size();
    // This also keeps tailSize - kEndSize below from wrapping.
    if (size < kEndSize)
        return Fail(failure, "the file is too short to be a ZIP archive");
    const std::size_t tailSize = static_cast<std::size_t>(std::min<UInt64>(size, kEndSize + kMaxCommentSize));
    std::vector<unsigned char> tail(tailSize);
    const UInt64 tailOffset = size - tailSize;
    if (!source.Read(tailOffset, tail.data(), tailSize))
        return Fail(failure, "the archive cannot be read");
    // The condition lowers p before the body runs, so the first position tried is tailSize - 22
    // and the last is 0. A file of exactly 22 bytes gets one try, at 0.
    for (std::size_t p = tailSize - kEndSize + 1; p-- > 0;) {
        if (Le32(&tail[p]) != kEndSignature)
            continue;
        const std::size_t comment = Le16(&tail[p + 20]);
        // Signature bytes may occur by chance, for instance inside a comment. In a tail of 100
        // bytes, a match at 70 with a comment length of 10 would need 102 bytes, so the search
        // goes on towards the front.
        if (p + kEndSize + comment > tailSize)
            continue;
        *endOffset = tailOffset + p;
        end->assign(tail.begin() + static_cast<std::ptrdiff_t>(p),
                    tail.begin() + static_cast<std::ptrdiff_t>(p + kEndSize));
        return true;
    }
    return Fail(failure, "no end of the central directory: not a ZIP archive");
}

bool ReadPlace(ZipByteSource& source, DirectoryPlace* place, std::string* failure) {
    UInt64 endOffset = 0;
    std::vector<unsigned char> end;
    if (!FindEnd(source, &endOffset, &end, failure))
        return false;
    const unsigned char* e = end.data();
    // In order: this disk's number, the disk where the directory starts, and the entry counts of
    // this disk and of the whole archive, which are equal when there is one disk.
    if (Le16(e + 4) != 0 || Le16(e + 6) != 0 || Le16(e + 8) != Le16(e + 10))
        return Fail(failure, "the archive spans several disks");
    place->entries = Le16(e + 10);
    place->size = Le32(e + 12);
    place->offset = Le32(e + 16);
    // An all-ones field says that the real value is in the ZIP64 end record; one such field is
    // enough to look for it.
    const bool wide = place->entries == 0xFFFF || place->size == 0xFFFFFFFFu || place->offset == 0xFFFFFFFFu;
    // The locator sits directly before the end record. The second test keeps the subtraction of
    // its size from wrapping.
    if (!wide || endOffset < kEnd64LocatorSize)
        return true;
    unsigned char locator[kEnd64LocatorSize];
    if (!source.Read(endOffset - kEnd64LocatorSize, locator, sizeof locator) ||
        Le32(locator) != kEnd64LocatorSignature)
        return true; // a plain archive whose values happen to be the largest
    // The disk that holds the wide end record, then the number of disks, for which 0 is accepted
    // as well as 1.
    if (Le32(locator + 4) != 0 || Le32(locator + 16) > 1)
        return Fail(failure, "the archive spans several disks");
    const UInt64 end64Offset = Le64(locator + 8);
    unsigned char end64[kEnd64Size];
    // From here a locator was found, so a bad wide record is a failure and no longer a reason to
    // fall back to the 32-bit values. The size is compared by subtraction because end64Offset + 56
    // could wrap.
    if (end64Offset > source.Size() || source.Size() - end64Offset < kEnd64Size ||
        !source.Read(end64Offset, end64, sizeof end64) || Le32(end64) != kEnd64Signature)
        return Fail(failure, "the wide end record of the central directory is missing");
    if (Le32(end64 + 16) != 0 || Le32(end64 + 20) != 0 || Le64(end64 + 24) != Le64(end64 + 32))
        return Fail(failure, "the archive spans several disks");
    // All three values are taken from the wide record, also those that were not all ones.
    place->entries = Le64(end64 + 32);
    place->size = Le64(end64 + 40);
    place->offset = Le64(end64 + 48);
    return true;
}

// The wide values of a ZIP64 extra field (header 0x0001) replace the 32-bit ones that are all
// ones, in the order of the format: the unpacked size, the packed size, then (in the central
// directory) the local header's offset. A field too short for them leaves the all-ones value,
// which is beyond every bound.
void ReadWideSizes(const unsigned char* extra, std::size_t size, ZipEntryInfo* entry, bool withOffset) {
    std::size_t at = 0;
    // `at` never passes `size`, as each length is checked before it is added, so the subtraction
    // cannot wrap.
    while (size - at >= 4) {
        const UInt16 id = Le16(extra + at);
        const std::size_t length = Le16(extra + at + 2);
        at += 4;
        if (length > size - at)
            return;
        if (id == 0x0001) {
            std::size_t field = 0;
            // Only values that are all ones use up bytes of the field. With an unpacked size of
            // 0xFFFFFFFF and a packed size of 500, the first 8 bytes are the unpacked size and the
            // packed size stays 500.
            for (UInt64* value : {&entry->uncompressedSize, &entry->compressedSize, &entry->localOffset}) {
                if (*value != 0xFFFFFFFFu || (value == &entry->localOffset && !withOffset))
                    continue;
                if (length - field < 8)
                    return;
                *value = Le64(extra + at + field);
                field += 8;
            }
            // The first field with this header decides; a later one is not read.
            return;
        }
        at += length;
    }
}

// The name's bytes with lower-case ASCII and Latin-1 letters (in UTF-8) made upper-case, as the
// host's file library compares names that ignore case.
std::string FoldCase(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 0x20);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // Such a letter is two bytes, of which only the second changes: C3 A9 becomes C3 89.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) // U+00E0 to U+00FE but the division sign
                out[i + 1] = static_cast<char>(next - 0x20);
            else if (next == 0xBF) // U+00FF, whose upper case is U+0178
                out.replace(i, 2, "\xC5\xB8");
            // Steps over the second byte, which has been dealt with. The replacement for U+00FF is
            // also two bytes long, so the positions stay right.
            ++i;
        }
    }
    return out;
}

// One folder or file along the entries' paths: its name as first seen and the entry it came from.
struct PathNode {
    // Ids start at 1; as a parent, 0 stands for the top of the archive.
    std::size_t id = 0;
    std::string name;
    std::size_t entry = 0;
};

// A name together with the id of its folder, so "a/x" and "b/x" give different keys for "x".
struct PathKey {
    std::size_t parent;
    std::string folded;
    bool operator==(const PathKey&) const = default;
};

struct PathKeyHash {
    std::size_t operator()(const PathKey& k) const {
        // The multiplication spreads the small, consecutive ids over the whole word, so that one
        // name in many folders does not gather in neighbouring hashes.
        return std::hash<std::string>()(k.folded) ^ (k.parent * 0x9E3779B97F4A7C15ull);
    }
};

std::string Bytes(UInt64 n) {
    return std::to_string(n) + " bytes";
}

} // namespace

bool ZipMemorySource::Read(UInt64 offset, unsigned char* out, std::size_t count) {
    // Compared by subtraction, since offset + count could wrap for a large offset.
    if (offset > size_ || size_ - offset < count)
        return false;
    // memcpy must not be given null pointers even for a count of 0, and an empty vector's data()
    // may be null.
    if (count > 0)
        std::memcpy(out, data_ + offset, count);
    return true;
}

// After a failure `entries` may hold those read before the damage, so it is to be used only when
// the answer is true.
bool ReadZipDirectory(ZipByteSource& source, std::vector<ZipEntryInfo>* entries, std::string* failure) {
    entries->clear();
    DirectoryPlace place;
    if (!ReadPlace(source, &place, failure))
        return false;
    // Checked before anything is allocated; it also keeps the multiplication below far from
    // overflowing.
    if (place.entries > kZipMaxEntries || place.size > kZipMaxDirectoryBytes)
        return Fail(failure, "the central directory is larger than an archive of map data can be");
    if (place.offset > source.Size() || source.Size() - place.offset < place.size)
        return Fail(failure, "the central directory lies outside the file");
    // Each entry takes at least its fixed 46 bytes, so 3 entries need a directory of 138 bytes or
    // more.
    if (place.entries * kEntryHeaderSize > place.size)
        return Fail(failure, "the central directory is shorter than its entries");
    const std::size_t size = static_cast<std::size_t>(place.size);
    std::vector<unsigned char> directory(size);
    if (!source.Read(place.offset, directory.data(), size))
        return Fail(failure, "the archive cannot be read");
    std::size_t at = 0;
    for (UInt64 i = 0; i < place.entries; ++i) {
        // The size is tested first, so the signature is read only where a whole fixed header
        // remains.
        if (size - at < kEntryHeaderSize || Le32(&directory[at]) != kEntrySignature)
            return Fail(failure, "an entry of the central directory is damaged");
        const unsigned char* h = &directory[at];
        const std::size_t nameSize = Le16(h + 28);
        // The lengths of the name, the extra field and the entry's comment, which follow the fixed
        // header in this order.
        const std::size_t rest = nameSize + Le16(h + 30) + Le16(h + 32);
        // Makes sure that the name and extra field read below lie in the buffer, and that `at`
        // cannot pass `size`.
        if (size - at - kEntryHeaderSize < rest)
            return Fail(failure, "an entry of the central directory is damaged");
        if (Le16(h + 34) != 0)
            return Fail(failure, "the archive spans several disks");
        ZipEntryInfo entry;
        entry.madeBy = Le16(h + 4);
        entry.externalAttributes = Le32(h + 38);
        entry.compressedSize = Le32(h + 20);
        entry.uncompressedSize = Le32(h + 24);
        entry.localOffset = Le32(h + 42);
        entry.name.assign(reinterpret_cast<const char*>(h + kEntryHeaderSize), nameSize);
        // Has to come after the 32-bit values are set, because it replaces only those it finds to
        // be all ones.
        ReadWideSizes(h + kEntryHeaderSize + nameSize, Le16(h + 30), &entry, true);
        entries->push_back(std::move(entry));
        at += kEntryHeaderSize + rest;
    }
    // More entries than the end record counts would escape the check of their names.
    if (at + 4 <= size && Le32(&directory[at]) == kEntrySignature)
        return Fail(failure, "the central directory holds more entries than its end record counts");
    return true;
}

// The checks run in a fixed order and the first that applies gives the text.
std::string ZipEntryRefusal(const ZipEntryInfo& entry) {
    const std::string& n = entry.name;
    if (n.empty())
        return "an entry without a name";
    // The loop variable is unsigned, so bytes from 0x80 on, as in UTF-8 names, are not taken for
    // values below 0x20.
    for (unsigned char c : n)
        if (c < 0x20 || c == 0x7F)
            return "an entry whose name holds a control character";
    if (n[0] == '/' || n[0] == '\\')
        return "an absolute entry";
    // A colon is refused anywhere in the name, which covers both "C:x" and "a.txt:s".
    if (n.find(':') != std::string::npos)
        return "an entry with a drive or stream prefix";
    std::size_t start = 0;
    // Both slashes separate components, and only a whole component counts: "a/../b" and "a\..\b"
    // are refused, "a..b" is not. After a trailing slash `start` equals the length, and the empty
    // component compared there is harmless.
    while (start <= n.size()) {
        std::size_t stop = n.find_first_of("/\\", start);
        if (stop == std::string::npos)
            stop = n.size();
        if (n.compare(start, stop - start, "..") == 0)
            return "an entry with a \"..\" component";
        start = stop + 1;
    }
    const unsigned system = entry.madeBy >> 8;
    if (system == 3 || system == 19) { // Unix and OS X keep the file mode in the high half
        // The mask keeps the file type and drops the permissions: mode 0120777 gives 0120000, a
        // symbolic link. A type of 0 means that no type was recorded, and the entry passes.
        const UInt32 type = (entry.externalAttributes >> 16) & 0170000u;
        if (type == 0120000u)
            return "a link entry";
        if (type != 0 && type != 0100000u && type != 0040000u)
            return "an entry that is neither a file nor a folder";
    }
    constexpr UInt32 kReparsePoint = 0x400; // a Windows link
    // The attribute bit is looked at for these four systems only; entries of systems 3 and 19 are
    // judged by their file mode alone.
    if ((system == 0 || system == 10 || system == 11 || system == 14) &&
        (entry.externalAttributes & kReparsePoint) != 0)
        return "a link entry";
    return {};
}

// `source` must be the archive that `entry` was read from, as the entry's offset is used to find
// the header.
std::string ZipLocalHeaderRefusal(ZipByteSource& source, const ZipEntryInfo& entry) {
    unsigned char h[kLocalHeaderSize];
    const UInt64 size = source.Size();
    if (entry.localOffset > size || size - entry.localOffset < kLocalHeaderSize ||
        !source.Read(entry.localOffset, h, sizeof h) || Le32(h) != kLocalSignature)
        return "an entry whose local header is missing";
    const std::size_t nameSize = Le16(h + 26);
    const std::size_t extraSize = Le16(h + 28);
    const UInt64 start = entry.localOffset + kLocalHeaderSize;
    if (size - start < nameSize + extraSize)
        return "an entry whose local header is missing";
    // Name and extra field are read together: the name starts at 0, the extra field at nameSize.
    std::vector<unsigned char> rest(nameSize + extraSize);
    if (!rest.empty() && !source.Read(start, rest.data(), rest.size()))
        return "an entry whose local header is missing";
    // The names are compared byte for byte, without folding case.
    if (std::string_view(reinterpret_cast<const char*>(rest.data()), nameSize) != entry.name)
        return "an entry whose local header names another file";
    // Tested after the name, so the names are compared in either case.
    if ((Le16(h + 6) & kSizesFollowData) != 0)
        return {};
    ZipEntryInfo local;
    local.compressedSize = Le32(h + 18);
    local.uncompressedSize = Le32(h + 22);
    // The directory's sizes have already been widened, so the local ones must be too before they
    // can be compared. A local header has no offset field, hence false.
    ReadWideSizes(rest.data() + nameSize, extraSize, &local, false);
    if (local.uncompressedSize != entry.uncompressedSize || local.compressedSize != entry.compressedSize)
        return "an entry whose local header declares other sizes";
    return {};
}

std::string ZipSizeRefusal(const std::vector<ZipEntryInfo>& entries, std::size_t* at) {
    UInt64 total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntryInfo& e = entries[i];
        *at = i;
        // Exactly the bound is still allowed; only a larger size is refused.
        if (e.uncompressedSize > kZipMaxEntryBytes)
            return "an entry that unpacks to " + Bytes(e.uncompressedSize) + ", more than the " +
                   Bytes(kZipMaxEntryBytes) + " one file may have";
        // Dividing avoids the overflow that compressedSize * 200 could have. The quotient is
        // rounded down: from 10000 packed bytes, 2000199 unpacked give 10000 and pass, 2000200
        // give 10001 and are refused. A packed size of 0 is refused for any entry above the free
        // size.
        if (e.uncompressedSize > kZipRatioFreeBytes && e.uncompressedSize / kZipMaxRatio > e.compressedSize)
            return "an entry that unpacks to " + Bytes(e.uncompressedSize) + " from " +
                   Bytes(e.compressedSize) + ", more than " + std::to_string(kZipMaxRatio) +
                   " times its packed size";
        total += e.uncompressedSize; // each at most 1 GiB, at most 2^20 entries: no overflow
        if (total > kZipMaxTotalBytes)
            return "entries that unpack to more than the " + Bytes(kZipMaxTotalBytes) +
                   " an archive may have in all, the last";
    }
    *at = entries.size();
    return {};
}

std::string ZipTwinRefusal(const std::vector<ZipEntryInfo>& entries, std::size_t* first,
                           std::size_t* second) {
    // Each path is walked one name at a time below its folder's node, so the work grows with the
    // directory's size whatever the depth of its names.
    std::unordered_map<PathKey, PathNode, PathKeyHash> nodes;
    // Kept apart from `nodes`, where a folder also appears by being passed through: "a/b" followed
    // by "a/" is no clash, while "a" followed by "a/" is.
    std::unordered_map<std::size_t, std::size_t> fullPaths; // node of a whole entry name -> entry
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string_view name = entries[i].name;
        while (!name.empty() && name.back() == '/')
            name.remove_suffix(1);
        std::size_t parent = 0;
        std::size_t start = 0;
        for (;;) {
            // When no slash is left, find answers npos and the minimum makes the rest of the name
            // the last part.
            const std::size_t stop = std::min(name.find('/', start), name.size());
            const std::string_view part = name.substr(start, stop - start);
            // An existing node is left as it is, so it keeps the first spelling and entry. Nodes
            // are never removed, so the size plus 1 is an id not yet given.
            const auto [it, added] = nodes.try_emplace(PathKey{parent, FoldCase(part)},
                                                       PathNode{nodes.size() + 1, std::string(part), i});
            // The folded names are equal here, so a different spelling means a difference in case.
            // For "3ds/a" and then "3DS/b", the second entry meets the node named "3ds" and is
            // refused at its folder.
            if (!added && it->second.name != part) {
                *first = it->second.entry;
                *second = i;
                return "two entries whose names differ only in case";
            }
            parent = it->second.id;
            if (stop >= name.size())
                break;
            start = stop + 1;
        }
        // After the loop `parent` is the node of the entry's last name, which stands for its whole
        // path.
        if (const auto [it, added] = fullPaths.try_emplace(parent, i); !added) {
            *first = it->second;
            *second = i;
            return "two entries of one name";
        }
    }
    return {};
}

std::string PrintableZipName(const std::string& name) {
    constexpr std::size_t kMax = 200;
    std::string out;
    for (unsigned char c : name) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Byte 0xE9 becomes the four characters \xE9. A backslash is printable and stays as it is,
        // so the result cannot be turned back into the name with certainty.
        const std::string piece = c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c))
                                                        : std::string{'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        // Tested for a whole piece, so an escape is never cut in half; with the dots the result
        // has at most 203 characters.
        if (out.size() + piece.size() > kMax)
            return out + "...";
        out += piece;
    }
    return out;
}
