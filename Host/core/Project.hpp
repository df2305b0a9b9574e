// The open project, kept on disk as one JSON document between hostsim runs.
// Each host module keeps its own area of it ("undo", "elements", "attributes", "libraries", ...).
//
// Long lists of number rows (points, vertices) are kept packed in memory: one binary value holding
// 8 bytes per number, row after row (PackedRows). The project file holds them as JSON arrays of
// arrays, as any other list; a module packs its lists again when the project has been loaded.
#pragma once

#include "GS/Types.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace HostSim {

class Project {
public:
    // Reads the file; a missing file gives an empty project.
    bool Load(const std::string& path, std::string* error);
    // Written to a temporary file first and renamed over the old one, so a failed write keeps it.
    bool Save(std::string* error) const;
    // The area of a module; created empty (null) when missing.
    nlohmann::json& Area(const std::string& name) { return doc_[name]; }
    bool Has(const std::string& name) const { return doc_.contains(name); }
    const nlohmann::json& Doc() const { return doc_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    nlohmann::json doc_ = nlohmann::json::object();
};

// Reading an area that may hold anything (a project file edited by hand): the member of an
// object, or null; the number of entries of an array or an object, 0 for anything else; the value
// of a member, or `fallback` when there is no such member of that kind. A packed list counts its
// rows.
// The shape of a packed list: numbers per row, and which columns hold integers (bit c for
// column c); the other columns hold doubles.
struct RowLayout {
    unsigned width = 0;
    unsigned integerColumns = 0;
    bool operator==(const RowLayout&) const = default;
};

// A packed list as it is read: nothing unless the value holds rows of the layout.
class PackedRows {
public:
    static std::optional<PackedRows> Of(const nlohmann::json& j, RowLayout layout);
    // Any packed list, whatever its layout.
    static std::optional<PackedRows> Of(const nlohmann::json& j);
    RowLayout Layout() const { return layout_; }
    std::size_t Rows() const { return rows_; }
    double Real(std::size_t row, unsigned column) const;
    Int64 Integer(std::size_t row, unsigned column) const;

private:
    PackedRows(const std::uint8_t* bytes, RowLayout layout, std::size_t rows)
        : bytes_(bytes), layout_(layout), rows_(rows) {}
    const std::uint8_t* bytes_;
    RowLayout layout_;
    std::size_t rows_;
};

// Builds a packed list cell by cell, row after row.
class RowPacker {
public:
    explicit RowPacker(RowLayout layout, std::size_t rows = 0);
    void Real(double value);
    void Integer(Int64 value);
    // The list made; an empty packer gives an empty list.
    nlohmann::json Take();

private:
    RowLayout layout_;
    std::vector<std::uint8_t> bytes_;
};

// Packs an array of rows in place when every row is an array of `layout.width` numbers, integers
// in the integer columns and doubles in the others (as the project file holds what was packed);
// anything else (an edited file's nulls, integers for doubles, ...) stays as it is. True when packed.
bool PackRows(nlohmann::json& list, RowLayout layout);

// The project as its file holds it, packed lists written out as arrays of rows: the text is that
// of nlohmann's dump(1) of the unpacked document, without its final newline.
void WriteProjectText(const nlohmann::json& j, std::string& out);
// The document with every packed list as an array of rows.
nlohmann::json Unpacked(const nlohmann::json& j);

const nlohmann::json& Member(const nlohmann::json& j, const char* key);
std::size_t EntryCount(const nlohmann::json& j);
template <class T> T MemberOr(const nlohmann::json& j, const char* key, T fallback) {
    if (!j.is_object() || !j.contains(key))
        return fallback;
    try {
        return j.at(key).get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

} // namespace HostSim
