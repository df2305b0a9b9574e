#pragma once
// The HEADER variables and the four named tables that the DXF reader keeps.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace SimpleDxf {

// A point or vector of three coordinates, 0 unless a pair gives one.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The four header variables of the drawing that the reader keeps.
struct Header {
    std::string version;   // $ACADVER, code 1
    Point3 insertion_base; // $INSBASE
    Point3 extents_min;    // $EXTMIN
    Point3 extents_max;    // $EXTMAX
};

struct Layer {
    std::string name;       // 2
    std::int32_t flags = 0; // 70
    std::int32_t color = 0; // 62, kept with its sign (negative: layer off)
    std::string line_type;  // 6
};

struct LineType {
    std::string name;                 // 2
    std::int32_t flags = 0;           // 70
    std::string description;          // 3
    std::int32_t alignment = 0;       // 72
    std::int32_t dash_count = 0;      // 73, as written; never compared with dash_lengths
    double pattern_length = 0.0;      // 40
    std::vector<double> dash_lengths; // 49, one element per pair
};

struct TextStyle {
    std::string name;                  // 2
    std::int32_t flags = 0;            // 70
    double fixed_height = 0.0;         // 40
    double width_factor = 0.0;         // 41
    double oblique_angle = 0.0;        // 50
    std::int32_t generation_flags = 0; // 71
    double last_height = 0.0;          // 42
    std::string font_file;             // 3
    std::string big_font_file;         // 4
};

struct AppId {
    std::string name;       // 2
    std::int32_t flags = 0; // 70
};

// One table: its declared count (code 70 outside any entry) and its entries by exact name.
template <class EntryT> struct Table {
    std::int32_t count = 0;
    std::map<std::string, EntryT> entries;
};

struct Tables {
    Table<LineType> line_types;   // LTYPE
    Table<Layer> layers;          // LAYER
    Table<TextStyle> text_styles; // STYLE
    Table<AppId> app_ids;         // APPID
};

} // namespace SimpleDxf
