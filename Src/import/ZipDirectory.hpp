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
};

// Limits of the reader: the central directory is read whole into memory.
constexpr std::size_t kZipMaxDirectoryBytes = 64u << 20;
constexpr UInt64 kZipMaxEntries = 1u << 20;

// Reads every entry of the central directory. False with a failure text when the bytes are not
// one whole ZIP archive of one disk, or when the directory is larger than the limits.
bool ReadZipDirectory(ZipByteSource& source, std::vector<ZipEntryInfo>* entries, std::string* failure);

// Why an entry must not be unpacked (an absolute name, a drive or stream prefix, a ".."
// component, a control character, a link or a special file); empty when it may.
std::string ZipEntryRefusal(const ZipEntryInfo& entry);

// The name of an entry, printable for a message: other bytes than printable ASCII become "?",
// and a long name is cut.
std::string PrintableZipName(const std::string& name);
