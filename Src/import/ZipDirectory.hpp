// The entries of a ZIP archive as its central directory names them, read before anything of
// the archive is unpacked, and the rule of which entries may be unpacked at all.
#pragma once

#include "GS/Types.hpp"

#include <cstddef>
#include <string>
#include <vector>

// Random access to the archive's bytes.
class ZipByteSource {
public:
    virtual ~ZipByteSource() = default;
    virtual UInt64 Size() const = 0;
    // Reads exactly count bytes at offset; false when they cannot all be read.
    virtual bool Read(UInt64 offset, unsigned char* out, std::size_t count) = 0;
};

// The bytes of an archive held in memory.
class ZipMemorySource : public ZipByteSource {
public:
    ZipMemorySource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    UInt64 Size() const override { return size_; }
    bool Read(UInt64 offset, unsigned char* out, std::size_t count) override;

private:
    const unsigned char* data_;
    std::size_t size_;
};

struct ZipEntryInfo {
    std::string name;  // the name's bytes as stored
    UInt16 madeBy = 0; // "version made by": its high byte is the system of the attributes
    UInt32 externalAttributes = 0;
    // The sizes the directory declares (the wide ones of its ZIP64 field where it has one).
    UInt64 compressedSize = 0;
    UInt64 uncompressedSize = 0;
    UInt64 localOffset = 0; // where the entry's local header starts
};

// Limits of the reader: the central directory is read whole into memory.
constexpr std::size_t kZipMaxDirectoryBytes = 64u << 20;
constexpr UInt64 kZipMaxEntries = 1u << 20;

// Bounds of what an archive may unpack to, so that a small archive cannot fill the disk or the
// memory of the readers behind it (a deflate bomb). Real map packages stay far below them: a
// package of a 790 x 790 terrain is 25 MB zipped and 68 MB unpacked, its largest file a model of
// about 40 MB, and real models compress far less than 100:1.
// - One entry: 1 GiB, about 25 times the largest real model.
// - All entries together: 4 GiB, about 60 times that package.
// - The ratio of an entry's unpacked to its packed size: at most 200:1. Entries of up to 1 MiB
//   unpacked may compress as well as they do (a small file of blanks or zeros goes beyond 200:1).
constexpr UInt64 kZipMaxEntryBytes = 1ull << 30;
constexpr UInt64 kZipMaxTotalBytes = 4ull << 30;
constexpr UInt64 kZipMaxRatio = 200;
constexpr UInt64 kZipRatioFreeBytes = 1ull << 20;

// Reads every entry of the central directory. False with a failure text when the bytes are not
// one whole ZIP archive of one disk, or when the directory is larger than the limits.
bool ReadZipDirectory(ZipByteSource& source, std::vector<ZipEntryInfo>* entries, std::string* failure);

// Why an entry must not be unpacked (an absolute name, a drive or stream prefix, a ".."
// component, a control character, a link or a special file); empty when it may.
std::string ZipEntryRefusal(const ZipEntryInfo& entry);

// Why the declared sizes of the entries exceed the bounds above, and the index of the entry that
// exceeds them (for the total: the entry at which the sum passes it); empty when within bounds.
std::string ZipSizeRefusal(const std::vector<ZipEntryInfo>& entries, std::size_t* at);

// Why the entry's local header does not agree with the central directory: archive tools unpack
// by the local header, so a name or size there that the directory does not declare would escape
// every check above. The name must be the same; the sizes too, unless the entry's sizes follow
// its data (flag bit 3), where the tools take the directory's. Empty when they agree.
std::string ZipLocalHeaderRefusal(ZipByteSource& source, const ZipEntryInfo& entry);

// Two entries that would be unpacked onto one path: of one name, or of names that differ only in
// case anywhere along the path ("3ds/Terreng.3ds" and "3DS/Terreng.3ds"), which a file system
// that ignores case (as on Windows and macOS) puts in one place. Case is compared as the host's
// file library compares it (ASCII and Latin-1 letters of UTF-8 names); a trailing "/" of a
// folder entry is no part of its name. Why, with the indexes of the two entries; empty when
// every entry has a path of its own.
std::string ZipTwinRefusal(const std::vector<ZipEntryInfo>& entries, std::size_t* first, std::size_t* second);

// The name of an entry, printable for a message: bytes other than printable ASCII are written
// as \xNN escapes, and a long name is cut.
std::string PrintableZipName(const std::string& name);
