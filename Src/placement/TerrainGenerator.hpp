// The terrain generator: turns the terrain, road and water models of one import into a mesh
// element of the open project, clipped to the area polygon.
#pragma once

#include "placement/BreakLines.hpp"
#include "placement/MeshGenerationInfo.hpp"

#include <vector>

// The one generator of the add-on, made on first use. It holds no state: a generation keeps
// nothing for the next one, and everything it needs comes in the request.
class TerrainGenerator {
public:
    TerrainGenerator() = default;
    TerrainGenerator(const TerrainGenerator&) = delete;
    TerrainGenerator& operator=(const TerrainGenerator&) = delete;
};

TerrainGenerator& TerrainGeneratorInstance();

// Loads the models (or takes those the request carries, parsed before), builds the outline, heights,
// level points and break lines and creates the mesh; 0 on success and after a model that cannot be
// parsed (that one is reported here). An area of fewer than 3 points, or with a point that is not
// finite or lies beyond any map, is refused before anything is read. Nothing it meets is thrown
// further.
GSErrCode GenerateTerrain(TerrainGenerator& generator, MeshGenerationRequest request);

// The result of a command body for the exception in flight, which goes no further: out of memory or
// a general failure. Called only inside a catch block.
GSErrCode UnexpectedFailure() noexcept;

// The request from the driver's entry; the line pen is 61 and the area a copy. `parsed`: the entry's
// models as the import parsed them, handed on to the generator.
MeshGenerationRequest MakeMeshGenerationRequest(const MeshGenerationInfo& mesh, double x, double y,
                                                double angle, UInt16 fillPen, UInt16 backgroundPen,
                                                Int16 fillType, const GS::Array<API_Coord>& area,
                                                ParsedTerrainModels parsed = {});

// The body of the mesh command: the request, the generator and its result.
GSErrCode PlaceTerrainMesh(const MeshGenerationInfo& mesh, double x, double y, double angle, UInt16 fillPen,
                           UInt16 backgroundPen, Int16 fillType, const GS::Array<API_Coord>& area,
                           ParsedTerrainModels parsed = {});

// Makes the mesh (or its pieces) from outline, level points and break lines relative to the base
// height; a host error code, 0 on success.
GSErrCode CreateMeshElement(TerrainGenerator& generator, std::vector<Point3d> boundary,
                            std::vector<Point3d> levelPoints, std::vector<BreakLine> breakLines,
                            MeshGenerationRequest request, double baseHeight);
