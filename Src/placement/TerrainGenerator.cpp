#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "placement/TerrainShape.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

TerrainGenerator& TerrainGeneratorInstance() {
    static TerrainGenerator generator;
    return generator;
}

namespace {

bool Usable(const IO::Location& location) {
    return !location.IsEmpty() && location.IsLegalInNativeFileSystem();
}

// Loads and parses one model; false ends the generation with `result`.
bool LoadModel(const IO::Location& location, Model3ds& model, GSErrCode* result) {
    std::vector<UInt8> bytes;
    const GSErrCode err = load_3ds_file(bytes, location);
    const GS::CStr name = location.ToDisplayText().ToCStr();
    if (err != NoError) {
        ReportMessage("Error: 3DS File (%s) not found!", name.Get());
        *result = err;
        return false;
    }
    if (!parse_3ds(model, bytes)) {
        ReportMessage("Error while parsing 3DS File (%s)!", name.Get());
        *result = NoError; // reported here; the driver adds no second message
        return false;
    }
    return true;
}

} // namespace

GSErrCode GenerateTerrain(TerrainGenerator& generator, MeshGenerationRequest request) {
    const IO::Location terrainLocation =
        Usable(request.terrain_location) ? request.terrain_location : IO::Location();
    const bool useRoad = Usable(request.road_location);
    const bool useWater = Usable(request.water_location);
    if (request.area.GetSize() < 3) {
        ReportMessage(
            "Could not open building area file, or area file is corrupted, terrain cannot be generated.");
        return API::APIERR_BADPARS;
    }
    Model3ds terrain, road, water;
    GSErrCode result = NoError;
    if (!LoadModel(terrainLocation, terrain, &result))
        return result;
    if (useRoad && !LoadModel(request.road_location, road, &result))
        return result;
    if (useWater && !LoadModel(request.water_location, water, &result))
        return result;

    const std::vector<API_Coord> area(request.area.begin(), request.area.end());
    const TerrainModels models{&terrain, useRoad ? &road : nullptr, useWater ? &water : nullptr};
    const PlacementTransform placement{request.placement_x, request.placement_y, request.placement_angle};
    TerrainShape shape = ShapeTerrain(area, models, placement, SearchForm::Fast);
    return CreateMeshElement(generator, std::move(shape.boundary), std::move(shape.levelPoints),
                             std::move(shape.breakLines), std::move(request), shape.baseHeight);
}
