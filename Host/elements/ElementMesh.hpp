// A mesh element as the host keeps it: read from the add-on's record and memo (checked against the
// handle sizes), stored in the project as JSON, printed by `show`.
#pragma once

#include "PolygonTriangulation.hpp"

#include "API/ElementRecords.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace HostSim {

struct MeshData {
    UInt32 serial = 0;
    int undoIndex = -1;
    std::string undoTitle;
    int story = 0;
    double storyLevel = 0.0;
    Int32 layer = 0;
    API::MeshPart part{};
    std::vector<SurfacePoint> outline; // entries 1..n with their heights
    std::vector<Int32> contourEnds;
    std::vector<API::MeshLevelVertex> levelVertices;
    std::vector<Int32> levelLineEnds;

    std::vector<PlanePoint> Ring() const;
    // Level vertices grouped into their lines; heights relative to the base level.
    std::vector<std::vector<SurfacePoint>> LevelLines() const;
};

void SetMeshDefaults(API::ElementRecord& element);
// False with the reason when the counts do not agree with the handles.
bool ReadMesh(const API::ElementRecord& element, const API::ElementMemo& memo, MeshData* mesh,
              std::string* problem);
nlohmann::json MeshToJson(const MeshData& mesh);
MeshData MeshFromJson(const nlohmann::json& j);
void PrintMesh(const MeshData& mesh, std::FILE* out);
// The surface of a mesh in project heights (story level + base level + the mesh's own heights).
std::unique_ptr<MeshSurface> SurfaceOf(const MeshData& mesh);

} // namespace HostSim
