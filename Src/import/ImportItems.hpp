// The records that the Import command hands to the placement: the category of a package file,
// one selected category file with its attribute set and placement, and the package's other files.
#pragma once

#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// The category of a package file. 0 to 6 index every per-category table; 100 is the 2D base map.
using import_category = UInt32;

constexpr import_category kCategoryTerrain = 0;     // "Terreng.3ds"
constexpr import_category kCategoryHouses = 1;      // "Bygning.3ds"
constexpr import_category kCategoryRoads = 2;       // "Veg.3ds"
constexpr import_category kCategoryFences = 3;      // "Gjerder.3ds"
constexpr import_category kCategoryObjects = 4;     // "Objekter.3ds"
constexpr import_category kCategoryWater = 5;       // "Vann.3ds"
constexpr import_category kCategoryVegetation = 6;  // "Vegetasjon.3ds"
constexpr import_category kCategoryDrawing2d = 100; // "Alle data.dxf"
constexpr UInt32 kModelCategoryCount = 7;

// One selected category file of the chosen project. Every field is zero when the item is made;
// the Import command writes the attribute set, the placement origin writes the placement.
struct import_file_item {
    IO::Location location;
    import_category category = 0;

    // The attribute set: pen, fill type, fill pen, background pen, surface, layer.
    UInt16 pen = 0;
    UInt16 fill_type = 0;
    UInt16 fill_pen = 0;
    UInt16 background_pen = 0;
    UInt16 surface = 0;
    UInt16 layer = 0;

    // The placement box, position, angle (radians) and size.
    double box_min_y = 0.0;
    double box_min_x = 0.0;
    double box_min_z = 0.0;
    double position_y = 0.0;
    double position_x = 0.0;
    double angle = 0.0;
    double size_x = 0.0;
    double size_y = 0.0;
    double size_z = 0.0;

    // Set by the placement origin when the item's model cannot be parsed, which it has reported:
    // the placement then neither writes a part from it nor says so again.
    UInt8 model_unreadable = 0;
};

// The package's other files of one import and the project's name; a location is empty where the
// package has no such file. Handed to the placement by value: each callee has its own copy.
struct ImportPackageLocations {
    IO::Location area_location;
    IO::Location orthophoto_location;
    GS::UniString project_name;
    IO::Location local_origin_location;
};
