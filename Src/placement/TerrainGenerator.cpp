#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "import/ImportItems.hpp"
#include "placement/TerrainShape.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"
#include "shell/Report.hpp"

#include <memory>
#include <new>
#include <vector>

TerrainGenerator& TerrainGeneratorInstance() {
    static TerrainGenerator generator;
    return generator;
}

namespace {

bool Usable(const IO::Location& location) {
    return !location.IsEmpty() && location.IsLegalInNativeFileSystem();
}

// The model of one location: the one the import parsed before, its trace given where this parse
// would have written it, or else loaded and parsed here. False ends the generation with `result`.
bool LoadModel(const IO::Location& location, std::unique_ptr<ParsedModel3ds>& model, GSErrCode* result) {
    if (model != nullptr) {
        StreamTraceSink3ds(stdout).lines(model->trace);
        model->trace = {};
    } else {
        model = std::make_unique<ParsedModel3ds>();
        std::vector<UInt8> bytes;
        const GSErrCode err = load_3ds_file(bytes, location);
        if (err != NoError) {
            ReportMessage("Error: 3DS File (%s) not found!", location.ToDisplayText().ToCStr().Get());
            *result = err;
            return false;
        }
        model->parsed = parse_3ds(model->model, bytes);
    }
    if (!model->parsed) {
        ReportMessage("Error while parsing 3DS File (%s)!", location.ToDisplayText().ToCStr().Get());
        *result = NoError; // reported here; the driver adds no second message
        return false;
    }
    return true;
}

// The steps of GenerateTerrain; what they throw is caught there.
GSErrCode Generate(TerrainGenerator& generator, MeshGenerationRequest request) {
    // A model parsed before stands for its file only where the file itself would be read.
    ParsedTerrainModels parsed = std::move(request.parsed);
    const bool useTerrain = Usable(request.terrain_location);
    const IO::Location terrainLocation = useTerrain ? request.terrain_location : IO::Location();
    const bool useRoad = Usable(request.road_location);
    const bool useWater = Usable(request.water_location);
    if (!useTerrain)
        parsed.terrain = nullptr;
    if (!useRoad)
        parsed.road = nullptr;
    if (!useWater)
        parsed.water = nullptr;
    const std::vector<API_Coord> area(request.area.begin(), request.area.end());
    const PlacementTransform placement{request.placement_x, request.placement_y, request.placement_angle};
    // An area with a point that is no usable number has no outline to speak of either.
    if (area.size() < 3 || !UsableArea(area, placement)) {
        ReportMessage(
            "Could not open building area file, or area file is corrupted, terrain cannot be generated.");
        return API::APIERR_BADPARS;
    }
    GSErrCode result = NoError;
    if (!LoadModel(terrainLocation, parsed.terrain, &result))
        return result;
    if (useRoad && !LoadModel(request.road_location, parsed.road, &result))
        return result;
    if (useWater && !LoadModel(request.water_location, parsed.water, &result))
        return result;

    const TerrainModels models{&parsed.terrain->model, useRoad ? &parsed.road->model : nullptr,
                               useWater ? &parsed.water->model : nullptr};
    TerrainShape shape = ShapeTerrain(area, models, placement, SearchForm::Fast);
    // The models are done with: the mesh is made without them.
    parsed = {};
    return CreateMeshElement(generator, std::move(shape.boundary), std::move(shape.levelPoints),
                             std::move(shape.breakLines), std::move(request), shape.baseHeight);
}

} // namespace

// The bare throw raises the exception in flight again so that its type can be told apart; with
// none in flight it would end the program through std::terminate.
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
                                                Int16 fillType, const GS::Array<API_Coord>& area,
                                                ParsedTerrainModels parsed) {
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
    request.parsed = std::move(parsed);
    return request;
}

// The body of the mesh command: the request, the generator and its result.
GSErrCode PlaceTerrainMesh(const MeshGenerationInfo& mesh, double x, double y, double angle, UInt16 fillPen,
                           UInt16 backgroundPen, Int16 fillType, const GS::Array<API_Coord>& area,
                           ParsedTerrainModels parsed) {
    try {
        return GenerateTerrain(TerrainGeneratorInstance(),
                               MakeMeshGenerationRequest(mesh, x, y, angle, fillPen, backgroundPen, fillType,
                                                         area, std::move(parsed)));
    } catch (...) {
        return UnexpectedFailure();
    }
}
