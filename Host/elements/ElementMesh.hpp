// A mesh element as the host keeps it: read from the add-on's record and memo (checked against the
// handle sizes), stored in the project as JSON, printed by `show`.
#pragma once

#include "PolygonTriangulation.hpp"

#include "API/ElementRecords.hpp"
#include "core/Host.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <span>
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
// False with the reason when the counts do not agree with the handles. Without
// `copyLevelVertices` the level vertices are checked but left in the memo (LevelVerticesOf).
bool ReadMesh(const API::ElementRecord& element, const API::ElementMemo& memo, MeshData* mesh,
              std::string* problem, bool copyLevelVertices = true);
// The level vertices of a memo that ReadMesh took.
std::span<const API::MeshLevelVertex> LevelVerticesOf(const API::ElementRecord& element,
                                                      const API::ElementMemo& memo);
// The outline ([x, y, z] rows) and the level vertices ([x, y, z, vertex id] rows) are kept packed
// in the project; MeshFromJson also reads them as a project file holds them.
inline constexpr RowLayout OutlineLayout{3, 0};
inline constexpr RowLayout LevelVertexLayout{4, 1U << 3};
nlohmann::json MeshToJson(const MeshData& mesh);
// The same with the level vertices given apart (the mesh's own are not used).
nlohmann::json MeshToJson(const MeshData& mesh, std::span<const API::MeshLevelVertex> levelVertices);
MeshData MeshFromJson(const nlohmann::json& j);
// Packs the lists of a mesh entry read from a project file (what does not fit stays as it is).
void PackMeshLists(nlohmann::json& entry);
void PrintMesh(const MeshData& mesh, std::FILE* out);
// The surface of a mesh in project heights (story level + base level + the mesh's own heights).
std::unique_ptr<MeshSurface> SurfaceOf(const MeshData& mesh);

} // namespace HostSim
