// The records of the terrain mesh: what the placement driver knows of it, and the request that the
// terrain generator works from.
#pragma once

#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "IO/Location.hpp"
#include "reader3ds/ParsedModel3ds.hpp"

#include <memory>

struct import_file_item;

// The terrain mesh to build; the item pointers are null where the import has no such category.
struct MeshGenerationInfo {
    const import_file_item* terrain_item = nullptr;
    const import_file_item* water_item = nullptr;
    const import_file_item* road_item = nullptr;
    UInt32 material = 1;
    UInt8 valid = 0;
    UInt16 layer = 1;
    double z_offset = 0.0;
};

// The terrain, water and road models as the import read and parsed them before; each null where the
// generator reads its file itself.
struct ParsedTerrainModels {
    std::unique_ptr<ParsedModel3ds> terrain;
    std::unique_ptr<ParsedModel3ds> water;
    std::unique_ptr<ParsedModel3ds> road;
};

// The terrain generator's input; the locations are empty where the entry has no such item.
struct MeshGenerationRequest {
    IO::Location terrain_location;
    IO::Location water_location;
    IO::Location road_location;
    double placement_x = 0.0;
    double placement_y = 0.0;
    double placement_angle = 0.0;
    UInt16 fill_pen = 0;
    UInt16 background_pen = 0;
    Int16 fill_type = 0;
    UInt16 line_pen = 61;
    GS::Array<API_Coord> area;
    UInt32 material = 0;
    Int16 layer = 0;
    ParsedTerrainModels parsed; // taken over by the generator, which then reads none of these files
};
