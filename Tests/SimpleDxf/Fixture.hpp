#pragma once
// Small inline drawings for the DXF reader tests.

#include "SimpleDxf/Reader.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dxftest {

inline std::vector<unsigned char> bytes_of(std::string_view text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The lines joined with LF, each line ended.
inline std::string lines(std::initializer_list<std::string_view> ls, std::string_view eol = "\n") {
    std::string out;
    for (std::string_view l : ls) {
        out += l;
        out += eol;
    }
    return out;
}

// A section of the given name around `body` (already joined lines).
inline std::string section(std::string_view name, const std::string& body) {
    return lines({"0", "SECTION", "2", name}) + body + lines({"0", "ENDSEC"});
}

inline std::string eof() {
    return lines({"0", "EOF"});
}

// A drawing of one ENTITIES section (and optional BLOCKS / TABLES before it).
inline std::string drawing(const std::string& entities, const std::string& blocks = "",
                           const std::string& tables = "") {
    std::string out;
    if (!tables.empty())
        out += section("TABLES", tables);
    if (!blocks.empty())
        out += section("BLOCKS", blocks);
    out += section("ENTITIES", entities);
    return out + eof();
}

inline std::string block(std::string_view name, const std::string& body) {
    return lines({"0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0", "30", "0"}) + body +
           lines({"0", "ENDBLK", "8", "0"});
}

inline std::string insert(std::string_view name, std::string_view x = "0") {
    return lines({"0", "INSERT", "8", "0", "2", name, "10", x, "20", "0", "30", "0"});
}

struct Loaded {
    SimpleDxf::Reader reader;
    bool ok = false;
};

inline bool load(SimpleDxf::Reader& reader, std::string_view text) {
    return reader.load(bytes_of(text));
}

template <class KindT> const KindT& as(const std::unique_ptr<SimpleDxf::Entity>& e) {
    return dynamic_cast<const KindT&>(*e);
}

} // namespace dxftest
