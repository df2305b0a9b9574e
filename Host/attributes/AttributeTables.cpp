/*
 * Keeps the project's attribute lists as JSON arrays in the "attributes" area of its document and
 * answers searches by name, pen index and popup kind. Table hands out references into that
 * document, so a change made through one is a change to the project itself. The methods that
 * search, list or add first run EnsureDefaults, which puts in the standard lists where they are
 * missing. Entries are identified by their stored "index" value, not by their position, and 0
 * serves as the answer for a name that is not found.
 */
#include "AttributesModule.hpp"

#include <algorithm>
#include <cstdio>

namespace HostSim {

namespace {

// A steady spread of colours over the 255 pens: the first sixteen are the usual basic
// colours, the rest walk through the hues at three brightness levels.
std::string DefaultPenColour(int index) {
    // From pen 17 on, 24 hue steps are run through at levels 1.0, 0.7 and 0.4, so the colours
    // repeat every 72 pens and pen 89 equals pen 17. Pen 42 has k = 25: hue 0.25, level 0.7,
    // sector 0, which gives red 178 and green 44, or "#b22c00".
    static const char* basic[16] = {"#000000", "#ff0000", "#00a000", "#0000ff", "#ffff00", "#00ffff",
                                    "#ff00ff", "#808080", "#800000", "#008000", "#000080", "#808000",
                                    "#008080", "#800080", "#c0c0c0", "#ffffff"};
    if (index >= 1 && index <= 16)
        return basic[index - 1];
    const int k = index - 17;
    const double hue = (k % 24) / 24.0 * 6.0;
    const double level = 1.0 - 0.3 * ((k / 24) % 3);
    const int sector = static_cast<int>(hue);
    const double f = hue - sector;
    double r = 0, g = 0, b = 0;
    // In each sector one channel is full, one rises or falls with f, and one stays 0. Neighbouring
    // sectors meet in the same colour, so the hues run on without a jump.
    switch (sector % 6) {
    case 0:
        r = 1, g = f;
        break;
    case 1:
        r = 1 - f, g = 1;
        break;
    case 2:
        g = 1, b = f;
        break;
    case 3:
        g = 1 - f, b = 1;
        break;
    case 4:
        r = f, b = 1;
        break;
    default:
        r = 1, b = 1 - f;
        break;
    }
    // Room for "#", six digits and the NUL. Channels and level stay within 0 to 1, so no channel
    // needs more than two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(r * level * 255),
                  static_cast<int>(g * level * 255), static_cast<int>(b * level * 255));
    return text;
}

// The place in the list decides the index, starting at 1. Putting a name in the middle of a
// default list would therefore shift the indices of those after it in newly filled projects.
nlohmann::json Named(const std::vector<const char*>& names) {
    auto list = nlohmann::json::array();
    int index = 1;
    for (const char* n : names)
        list.push_back({{"index", index++}, {"name", n}});
    return list;
}

} // namespace

nlohmann::json& AttributeTables::Table(const char* name) {
    auto& area = project_.Area("attributes");
    if (!area.is_object())
        area = nlohmann::json::object();
    // A name not yet in the area is added with a null value, which is why callers test for an
    // array before they rely on one.
    return area[name];
}

void AttributeTables::EnsureDefaults() {
    // Mostly every table is there already: that is seen without a change to the project.
    const auto& doc = project_.Doc();
    if (const auto area = doc.find("attributes"); area != doc.end() && area->is_object()) {
        // All four lists must be arrays to leave early. If one is not, the steps below replace
        // just that one; an array that is present but empty counts as there and stays empty.
        const auto there = [&area](const char* table) {
            const auto it = area->find(table);
            return it != area->end() && it->is_array();
        };
        if (there("pens") && there("fills") && there("surfaces") && there("layers"))
            return;
    }
    auto& pens = Table("pens");
    if (!pens.is_array()) {
        pens = nlohmann::json::array();
        for (int i = 1; i <= 255; ++i)
            pens.push_back({{"index", i}, {"colour", DefaultPenColour(i)}});
    }
    auto& fills = Table("fills");
    if (!fills.is_array())
        fills = Named({"Solid Fill", "Empty Fill", "Background", "10 %", "25 %", "50 %", "75 %", "Brick",
                       "Concrete", "Earth", "Gravel", "Grass", "Sand", "Water", "Wood"});
    auto& surfaces = Table("surfaces");
    if (!surfaces.is_array())
        surfaces =
            Named({"Generic", "Asphalt", "Concrete", "Grass", "Gravel", "Earth", "Sand", "Water", "Brick",
                   "Wood", "Glass", "Metal", "Paint - White", "Roof Tile", "Stone", "Vegetation"});
    auto& layers = Table("layers");
    if (!layers.is_array())
        layers = Named({"Base Layer", "Terrain", "Buildings", "Roads", "Fences", "Objects", "Water",
                        "Vegetation", "2D Drawing"});
}

// The same five numbers appear in PopupKindName and PopupList; a new kind has to be added in all
// three.
bool AttributeTables::KnownPopupKind(Int32 kind) {
    return kind == 0 || kind == 1 || kind == 2 || kind == 17 || kind == 18;
}

const char* AttributeTables::PopupKindName(Int32 kind) {
    switch (kind) {
    case 0:
        return "pens";
    case 1:
        return "background pens";
    case 2:
        return "fill types";
    case 17:
        return "surfaces";
    case 18:
        return "layers";
    default:
        return "unknown";
    }
}

// Returns copies, so the caller may keep them while the project changes. Kinds 0 and 1 share the
// pens list, and an unknown kind gives an empty result.
std::vector<AttributeEntry> AttributeTables::PopupList(Int32 kind) {
    EnsureDefaults();
    std::vector<AttributeEntry> out;
    const char* table = kind == 0 || kind == 1 ? "pens"
                        : kind == 2            ? "fills"
                        : kind == 17           ? "surfaces"
                        : kind == 18           ? "layers"
                                               : nullptr;
    if (table == nullptr)
        return out;
    // A background may be left transparent: that is pen 0 of the background pens.
    if (kind == 1)
        out.push_back({0, "Transparent", ""});
    for (const auto& e : Table(table)) {
        AttributeEntry a;
        a.index = e.value("index", 0);
        a.colour = e.value("colour", std::string());
        // Default pens have a colour but no name and are shown as "Pen 5" and the like. An entry
        // with neither gets an empty name.
        a.name = e.value("name", a.colour.empty() ? std::string() : "Pen " + std::to_string(a.index));
        out.push_back(a);
    }
    return out;
}

// The first exact match wins. An unknown table reads as null, which has no entries, so it gives 0
// as well.
Int32 AttributeTables::IndexOf(const std::string& table, const std::string& name) {
    EnsureDefaults();
    for (const auto& e : Table(table.c_str()))
        if (e.value("name", std::string()) == name)
            return e.value("index", 0);
    return 0;
}

Int32 AttributeTables::Add(const std::string& table, const std::string& name) {
    return AddEntry(table, name).value("index", 0);
}

// The pointer leads into the project's own list and must not be kept across an addition to that
// list.
nlohmann::json* AttributeTables::FindByName(const std::string& table, const std::string& name) {
    EnsureDefaults();
    auto& list = Table(table.c_str());
    if (!list.is_array())
        return nullptr;
    for (auto& e : list) {
        if (!e.is_object())
            continue;
        // Compared where it stands: the name is not copied for each entry.
        const auto it = e.find("name");
        // The whole && is the condition of the choice. An entry without a name goes the second way
        // and counts as having an empty one.
        if (it != e.end() && it->is_string() ? it->get_ref<const std::string&>() == name
                                             : e.value("name", std::string()) == name)
            return &e;
    }
    return nullptr;
}

// The new index is one above the highest in use, so gaps are not filled: after 1, 2 and 7 comes 8,
// and the first layer added to the nine defaults gets 10. Names are not checked for duplicates;
// that is left to the caller.
nlohmann::json& AttributeTables::AddEntry(const std::string& table, const std::string& name) {
    EnsureDefaults();
    auto& list = Table(table.c_str());
    if (!list.is_array())
        list = nlohmann::json::array();
    Int32 next = 1;
    for (const auto& e : list)
        if (e.is_object())
            next = std::max(next, e.value("index", 0) + 1);
    list.push_back({{"index", next}, {"name", name}});
    return list.back();
}

// The result is always an array, so it can be walked without a test. Asking for an unknown table
// leaves an empty one of that name in the project.
const nlohmann::json& AttributeTables::Entries(const std::string& table) {
    EnsureDefaults();
    auto& list = Table(table.c_str());
    if (!list.is_array())
        list = nlohmann::json::array();
    return list;
}

bool AttributeTables::PenColour(Int32 index, double* red, double* green, double* blue) {
    EnsureDefaults();
    for (const auto& e : Table("pens")) {
        if (e.value("index", 0) != index)
            continue;
        const std::string c = e.value("colour", std::string());
        unsigned r = 0, g = 0, b = 0;
        // The length is tested as well because %2x is content with a single digit: "#12345" would
        // otherwise pass as 12, 34 and 5. The outputs are written only after both tests; "#ff8000"
        // gives 1.0, about 0.502 and 0.
        if (c.size() != 7 || std::sscanf(c.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
            return false;
        *red = r / 255.0, *green = g / 255.0, *blue = b / 255.0;
        return true;
    }
    return false;
}

} // namespace HostSim
