// The terrain generator: turns the terrain, road and water models of one import into a mesh
// element of the open project, clipped to the area polygon.
#pragma once

#include "placement/BreakLines.hpp"
#include "placement/MeshGenerationInfo.hpp"

#include <vector>

// The one generator of the add-on, made on first use; it keeps nothing between generations.
class TerrainGenerator {
public:
    TerrainGenerator() = default;
    TerrainGenerator(const TerrainGenerator&) = delete;
    TerrainGenerator& operator=(const TerrainGenerator&) = delete;

private:
    IO::Location location_;
};

TerrainGenerator& TerrainGeneratorInstance();

// Loads the models, builds the outline, heights, level points and break lines and creates the mesh;
// 0 on success and after a model that cannot be parsed (that one is reported here). An area of fewer
// than 3 points, or with a point that is not finite or lies beyond any map, is refused before
// anything is read. Nothing it meets is thrown further.
GSErrCode GenerateTerrain(TerrainGenerator& generator, MeshGenerationRequest request);

// The result of a command body for the exception in flight, which goes no further: out of memory or
// a general failure. Called only inside a catch block.
GSErrCode UnexpectedFailure() noexcept;

// The request from the driver's entry; the line pen is 61 and the area a copy.
template <class Item>
MeshGenerationRequest MakeMeshGenerationRequest(const MeshGenerationInfoOf<Item>& mesh, double x, double y,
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
template <class Item>
GSErrCode PlaceTerrainMesh(const MeshGenerationInfoOf<Item>& mesh, double x, double y, double angle,
                           UInt16 fillPen, UInt16 backgroundPen, Int16 fillType,
                           const GS::Array<API_Coord>& area) {
    try {
        return GenerateTerrain(
            TerrainGeneratorInstance(),
            MakeMeshGenerationRequest(mesh, x, y, angle, fillPen, backgroundPen, fillType, area));
    } catch (...) {
        return UnexpectedFailure();
    }
}

// Makes the mesh (or its pieces) from outline, level points and break lines relative to the base
// height; a host error code, 0 on success.
GSErrCode CreateMeshElement(TerrainGenerator& generator, std::vector<Point3d> boundary,
                            std::vector<Point3d> levelPoints, std::vector<BreakLine> breakLines,
                            MeshGenerationRequest request, double baseHeight);
