#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "import/ImportItems.hpp"
#include "placement/TerrainShape.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

#include <new>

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

// The steps of GenerateTerrain; what they throw is caught there.
GSErrCode Generate(TerrainGenerator& generator, MeshGenerationRequest request) {
    const IO::Location terrainLocation =
        Usable(request.terrain_location) ? request.terrain_location : IO::Location();
    const bool useRoad = Usable(request.road_location);
    const bool useWater = Usable(request.water_location);
    const std::vector<API_Coord> area(request.area.begin(), request.area.end());
    const PlacementTransform placement{request.placement_x, request.placement_y, request.placement_angle};
    // An area with a point that is no usable number has no outline to speak of either.
    if (area.size() < 3 || !UsableArea(area, placement)) {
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

    const TerrainModels models{&terrain, useRoad ? &road : nullptr, useWater ? &water : nullptr};
    TerrainShape shape = ShapeTerrain(area, models, placement, SearchForm::Fast);
    return CreateMeshElement(generator, std::move(shape.boundary), std::move(shape.levelPoints),
                             std::move(shape.breakLines), std::move(request), shape.baseHeight);
}

} // namespace

GSErrCode UnexpectedFailure() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return API::APIERR_MEMFULL;
    } catch (...) {
        return API::APIERR_GENERAL;
    }
}

GSErrCode GenerateTerrain(TerrainGenerator& generator, MeshGenerationRequest request) {
    try {
        return Generate(generator, std::move(request));
    } catch (...) {
        return UnexpectedFailure();
    }
}

// The request from the driver's entry; the line pen is 61 and the area a copy.
MeshGenerationRequest MakeMeshGenerationRequest(const MeshGenerationInfo& mesh, double x, double y,
                                                double angle, UInt16 fillPen, UInt16 backgroundPen,
                                                Int16 fillType, const GS::Array<API_Coord>& area) {
    MeshGenerationRequest request;
    if (mesh.terrain_item != nullptr)
        request.terrain_location = mesh.terrain_item->location;
    if (mesh.water_item != nullptr)
        request.water_location = mesh.water_item->location;
    if (mesh.road_item != nullptr)
        request.road_location = mesh.road_item->location;
    request.placement_x = x;
    request.placement_y = y;
    request.placement_angle = angle;
    request.fill_pen = fillPen;
    request.background_pen = backgroundPen;
    request.fill_type = fillType;
    request.line_pen = 61;
    request.area = area;
    request.material = mesh.material;
    request.layer = static_cast<Int16>(mesh.layer);
    return request;
}

// The body of the mesh command: the request, the generator and its result.
GSErrCode PlaceTerrainMesh(const MeshGenerationInfo& mesh, double x, double y, double angle, UInt16 fillPen,
                           UInt16 backgroundPen, Int16 fillType, const GS::Array<API_Coord>& area) {
    try {
        return GenerateTerrain(
            TerrainGeneratorInstance(),
            MakeMeshGenerationRequest(mesh, x, y, angle, fillPen, backgroundPen, fillType, area));
    } catch (...) {
        return UnexpectedFailure();
    }
}
