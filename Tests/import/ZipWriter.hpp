// A small writer of ZIP archives with stored (uncompressed) entries, for crafted test archives:
// any entry name, the system and attributes of each entry, and damaged forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZipTest {

struct Entry {
    std::string name;
    std::string data;
    std::uint16_t madeBy = 0x031E;                     // Unix, version 3.0
    std::uint32_t externalAttributes = 0100644u << 16; // a plain file
    // The sizes the central directory declares where they are not the data's own (-1), and
    // whether it gives them in a ZIP64 field.
    std::int64_t declaredPacked = -1;
    std::int64_t declaredUnpacked = -1;
    bool wideSizes = false;
    // The local header declares what the directory declares, unless told otherwise here: another
    // name, another unpacked size, or no sizes at all because they follow the data (flag bit 3).
    std::string localName = {};
    std::int64_t localUnpacked = -1;
    bool sizesFollowData = false;
};

// A file whose directory entry declares other sizes than its data has.
inline Entry Declared(const std::string& name, std::int64_t packed, std::int64_t unpacked,
                      bool wide = false) {
    Entry e{name, "x"};
    e.declaredPacked = packed;
    e.declaredUnpacked = unpacked;
    e.wideSizes = wide;
    return e;
}

inline Entry File(const std::string& name, const std::string& data = "x") {
    return {name, data};
}
inline Entry Folder(const std::string& name) {
    return {name, "", 0x031E, (0040755u << 16) | 0x10};
}
inline Entry Link(const std::string& name, const std::string& target) {
    return {name, target, 0x031E, 0120777u << 16};
}

inline std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// The archive's bytes; `countInEnd` overrides the entry count of the end record (-1: the true one).
inline std::string Write(const std::vector<Entry>& entries, int countInEnd = -1) {
    std::string out;
    std::string directory;
    for (const auto& e : entries) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const auto packed = static_cast<std::uint64_t>(e.declaredPacked >= 0 ? e.declaredPacked : size);
        const auto unpacked = static_cast<std::uint64_t>(e.declaredUnpacked >= 0 ? e.declaredUnpacked : size);
        const auto localUnpacked =
            e.localUnpacked >= 0 ? static_cast<std::uint64_t>(e.localUnpacked) : unpacked;
        const std::string& localName = e.localName.empty() ? e.name : e.localName;
        const std::uint16_t flags = e.sizesFollowData ? 0x0808 : 0x0800; // UTF-8 names
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0x21);
        Put32(out, e.sizesFollowData ? 0 : crc);
        const auto local32 = [&](std::uint64_t v) {
            return e.sizesFollowData ? 0u : e.wideSizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
        };
        Put32(out, local32(packed));
        Put32(out, local32(localUnpacked));
        Put16(out, static_cast<std::uint32_t>(localName.size()));
        Put16(out, e.wideSizes && !e.sizesFollowData ? 20 : 0);
        out += localName;
        if (e.wideSizes && !e.sizesFollowData) {
            Put16(out, 0x0001);
            Put16(out, 16);
            Put64(out, localUnpacked);
            Put64(out, packed);
        }
        out += e.data;
        if (e.sizesFollowData) {
            Put32(out, 0x08074b50);
            Put32(out, crc);
            Put32(out, static_cast<std::uint32_t>(packed));
            Put32(out, static_cast<std::uint32_t>(localUnpacked));
        }

        Put32(directory, 0x02014b50);
        Put16(directory, e.madeBy);
        Put16(directory, 20);
        Put16(directory, flags);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0x21);
        Put32(directory, crc);
        Put32(directory, e.wideSizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(packed));
        Put32(directory, e.wideSizes ? 0xFFFFFFFFu : static_cast<std::uint32_t>(unpacked));
        Put16(directory, static_cast<std::uint32_t>(e.name.size()));
        Put16(directory, e.wideSizes ? 20 : 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, e.externalAttributes);
        Put32(directory, offset);
        directory += e.name;
        if (e.wideSizes) {
            Put16(directory, 0x0001);
            Put16(directory, 16);
            Put64(directory, unpacked);
            Put64(directory, packed);
        }
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    const auto count =
        static_cast<std::uint32_t>(countInEnd >= 0 ? countInEnd : static_cast<int>(entries.size()));
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// A package of one area as the shop delivers it, with the given category files.
inline std::vector<Entry> Package(const std::vector<std::string>& models, bool drawing = true) {
    std::vector<Entry> entries = {Folder("3D-modell/"), Folder("3D-modell/3ds/")};
    for (const auto& m : models)
        entries.push_back(File("3D-modell/3ds/" + m, "model " + m));
    if (drawing) {
        entries.push_back(Folder("3D-modell/Basiskart/"));
        entries.push_back(File("3D-modell/Basiskart/Alle data.dxf", "0\nEOF\n"));
    }
    entries.push_back(File("3D-modell/Area.json", "{}"));
    return entries;
}

} // namespace ZipTest
