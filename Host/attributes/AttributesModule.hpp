// The host's attribute module: gives a fresh project its attribute tables, answers the attribute
// calls (AttributeSlots.hpp: by name, create, definitions release, pens) and prints in `show` the
// tables' sizes, every material that has a texture with all its fields, and the layers.
//
// The tables are kept in the project area "attributes": pens 1 to 255 with their colours, fill
// types, surfaces and layers. A fresh project gets the defaults. Other modules read them through
// AttributeTables below (the dialogs' pop-ups, the layers and pen colours of 2D elements).
#pragma once

#include "core/Host.hpp"

#include "GS/Types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace HostSim {

ModuleDef AttributesModule();
// The name of the attribute of `index` in a table of the project ("surfaces", "layers"); none when
// the table holds no attribute of that index. Reads the project without changing it.
std::optional<std::string> AttributeName(const Project& project, const char* table, Int64 index);

struct AttributeEntry {
    Int32 index = 0;
    std::string name;
    std::string colour; // "#rrggbb" for pens, empty otherwise
};

class AttributeTables {
public:
    explicit AttributeTables(Project& project) : project_(project) {}
    // Fills the tables that are missing from the project with their defaults.
    void EnsureDefaults();
    // The attributes that a pop-up of `kind` lists, in index order; empty for an unknown kind.
    std::vector<AttributeEntry> PopupList(Int32 kind);
    static bool KnownPopupKind(Int32 kind);
    // For the attribute calls: the index of the named attribute of a table ("fills",
    // "surfaces", "layers"), 0 when there is none; a new named attribute at the next index;
    // the colour of pen `index` (1 to 255) as components from 0 to 1.
    Int32 IndexOf(const std::string& table, const std::string& name);
    Int32 Add(const std::string& table, const std::string& name);
    bool PenColour(Int32 index, double* red, double* green, double* blue);
    static const char* PopupKindName(Int32 kind);
    // The entry of the named attribute of a table, nullptr when there is none; a new named entry
    // at the next index.
    nlohmann::json* FindByName(const std::string& table, const std::string& name);
    nlohmann::json& AddEntry(const std::string& table, const std::string& name);
    // Every entry of a table, in the order kept.
    const nlohmann::json& Entries(const std::string& table);

private:
    nlohmann::json& Table(const char* name);
    Project& project_;
};

} // namespace HostSim
