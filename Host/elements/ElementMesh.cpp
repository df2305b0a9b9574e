/*
 * Turns a mesh element between its three forms: the add-on's record with its memo handles, the
 * MeshData struct, and the JSON entry kept in the project. ReadMesh checks the counts against the
 * handles before it reads through them, and fills MeshData only once every check has passed.
 * MeshToJson writes that struct out with the outline and level vertices as packed rows, and
 * MeshFromJson takes an entry back, with its lists either packed or as plain arrays. PrintMesh and
 * the Ring and LevelLines helpers work on MeshData alone, so they need neither the memo nor the
 * project.
 */
#include "ElementMesh.hpp"

#include "GS/Memory.hpp"
#include "core/Host.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace HostSim {

namespace {

// A handle points to the pointer of its block, so one dereference gives the data. Both levels must
// exist: ReadMesh calls this only after the size check, and for optional lists only when their
// count is above zero. The result points into the block and copies nothing.
template <class T> const T* Data(GSConstHandle h) {
    return reinterpret_cast<const T*>(*h);
}

// Writes the reason and returns false, so that a check can end in one return statement. `problem`
// is written without a null test and must be a real string.
bool Fail(std::string* problem, const std::string& text) {
    *problem = text;
    return false;
}

} // namespace

// Drops the heights and keeps the order. With several contours their points follow one another in
// the one list; contourEnds is not consulted here.
std::vector<PlanePoint> MeshData::Ring() const {
    std::vector<PlanePoint> ring;
    for (const SurfacePoint& p : outline)
        ring.push_back({p.x, p.y});
    return ring;
}

// Each end is the count of level vertices up to and including that line, so ends {2, 5} give
// vertices 0 to 1 and then 2 to 4. Vertices after the last end belong to no line. The second loop
// condition keeps an end beyond the list from reading past it, which matters for entries that came
// from a project file and not through ReadMesh.
std::vector<std::vector<SurfacePoint>> MeshData::LevelLines() const {
    std::vector<std::vector<SurfacePoint>> lines;
    std::size_t first = 0;
    for (Int32 end : levelLineEnds) {
        std::vector<SurfacePoint> line;
        for (std::size_t i = first; i < static_cast<std::size_t>(end) && i < levelVertices.size(); ++i)
            line.push_back({levelVertices[i].x, levelVertices[i].y, levelVertices[i].z});
        // The next line starts where this one ended, even if the line was cut short by the size of
        // the list.
        first = static_cast<std::size_t>(end);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Clears the whole mesh part first, so whatever is not set below is zero: the counts, the base
// level, the flags. The header keeps its type and only gets a layer. With coordCount at 0 the
// record is not yet a mesh that ReadMesh takes; the caller must fill in the outline and its
// counts.
void SetMeshDefaults(API::ElementRecord& element) {
    API::MeshPart& m = element.mesh;
    std::memset(&m, 0, sizeof m);
    m.contourPen = 1;
    m.levelLinePen = 1;
    m.sectionPen = 1;
    m.ridgePen = 1;
    m.material = 1;
    m.fillPen = 1;
    m.backgroundPen = 0;
    m.fillType = 1;
    m.skirtDepth = 1.0;
    element.header.layer = 1;
}

// The checks run from counts to handle sizes to contents, and each relies on the ones before it.
// Nothing is written to `mesh` until all have passed, so a refused record leaves it as it was. The
// outline is appended, not replaced, so `mesh` must come in with an empty one.
bool ReadMesh(const API::ElementRecord& element, const API::ElementMemo& memo, MeshData* mesh,
              std::string* problem, bool copyLevelVertices) {
    const API::MeshPart& m = element.mesh;
    if (m.coordCount < 3 || m.contourCount < 1 || m.arcCount < 0 || m.levelVertexCount < 0 ||
        m.levelLineCount < 0)
        return Fail(problem, "bad counts");
    // The cast is sound only because negative counts were refused above.
    const auto n = static_cast<std::size_t>(m.coordCount);
    // Entry 0 of the coordinates and of the heights is not used; the points are entries 1 to n. A
    // mesh of 4 points therefore needs handles of at least 5 entries.
    if (HandleEntries(memo.coords, sizeof(API_Coord)) < n + 1)
        return Fail(problem, "coordinate handle smaller than its count");
    if (HandleEntries(memo.meshPolyZ, sizeof(double)) < n + 1)
        return Fail(problem, "height handle smaller than the coordinate count");
    // One entry more than there are contours, because the list begins with a 0 in front of the
    // first end.
    if (HandleEntries(memo.contourEnds, sizeof(Int32)) < static_cast<std::size_t>(m.contourCount) + 1)
        return Fail(problem, "contour-end handle smaller than its count");
    // Only the size of the arc list is checked. Its contents are not copied into MeshData;
    // arcCount alone goes on with the part.
    if (static_cast<Int64>(HandleEntries(memo.arcs, 16)) < m.arcCount)
        return Fail(problem, "arc handle smaller than its count");
    if (static_cast<Int64>(HandleEntries(memo.levelVertices, sizeof(API::MeshLevelVertex))) <
        m.levelVertexCount)
        return Fail(problem, "level-vertex handle smaller than its count");
    if (static_cast<Int64>(HandleEntries(memo.levelLineEnds, sizeof(Int32))) < m.levelLineCount)
        return Fail(problem, "level-line handle smaller than its count");
    const Int32* ends = Data<Int32>(memo.contourEnds);
    // The ends must cover the coordinates exactly. With 8 coordinates in 2 contours, {0, 4, 8}
    // passes: entries 1 to 4 and then 5 to 8. {0, 4, 7} is refused, since entry 8 would belong to
    // no contour.
    if (ends[0] != 0 || ends[m.contourCount] != m.coordCount)
        return Fail(problem, "contour ends do not run from 0 to the coordinate count");
    // Strict growth gives each contour at least one entry and, together with the last end being
    // coordCount, keeps all ends within the coordinates.
    for (Int32 c = 1; c <= m.contourCount; ++c)
        if (ends[c] <= ends[c - 1])
            return Fail(problem, "contour ends do not grow");
    // Without level lines the handle may be missing, so it is not dereferenced.
    const Int32* lineEnds = m.levelLineCount > 0 ? Data<Int32>(memo.levelLineEnds) : nullptr;
    // With 5 level vertices {2, 5} passes. {2, 2} is refused because the second line would be
    // empty, and {2, 6} because it runs past the vertices.
    for (Int32 i = 0; i < m.levelLineCount; ++i)
        if (lineEnds[i] < 1 || lineEnds[i] > m.levelVertexCount || (i > 0 && lineEnds[i] <= lineEnds[i - 1]))
            return Fail(problem, "level-line ends out of order or beyond the level vertices");
    const API_Coord* c = Data<API_Coord>(memo.coords);
    const double* z = Data<double>(memo.meshPolyZ);
    // A mesh is made of numbers: NaN or infinity in it has no place and no form in the project file.
    for (std::size_t j = 1; j <= n; ++j)
        if (!std::isfinite(c[j].x) || !std::isfinite(c[j].y) || !std::isfinite(z[j]))
            return Fail(problem, "an outline coordinate or height that is not a finite number");
    if (!std::isfinite(m.baseLevel))
        return Fail(problem, "a base level that is not a finite number");
    // These are checked even when the caller does not want them copied, since the caller may then
    // read them straight from the memo.
    for (Int32 i = 0; i < m.levelVertexCount; ++i) {
        const API::MeshLevelVertex& v = Data<API::MeshLevelVertex>(memo.levelVertices)[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Fail(problem, "a level vertex that is not a finite number");
    }
    mesh->layer = element.header.layer;
    // The counts come along with the part. Without copyLevelVertices, part.levelVertexCount still
    // tells the true number while mesh->levelVertices stays empty.
    mesh->part = m;
    for (std::size_t j = 1; j <= n; ++j)
        mesh->outline.push_back({c[j].x, c[j].y, z[j]});
    mesh->contourEnds.assign(ends, ends + m.contourCount + 1);
    if (copyLevelVertices) {
        const auto levels = LevelVerticesOf(element, memo);
        mesh->levelVertices.assign(levels.begin(), levels.end());
    }
    if (m.levelLineCount > 0)
        mesh->levelLineEnds.assign(lineEnds, lineEnds + m.levelLineCount);
    return true;
}

// A view into the memo's block, not a copy: it must not be used after the memo is released. It
// trusts levelVertexCount, so ReadMesh has to accept the record first.
std::span<const API::MeshLevelVertex> LevelVerticesOf(const API::ElementRecord& element,
                                                      const API::ElementMemo& memo) {
    if (element.mesh.levelVertexCount <= 0)
        return {};
    return {Data<API::MeshLevelVertex>(memo.levelVertices),
            static_cast<std::size_t>(element.mesh.levelVertexCount)};
}

nlohmann::json MeshToJson(const MeshData& mesh) {
    return MeshToJson(mesh, mesh.levelVertices);
}

// Writes `levelVertices` and leaves mesh.levelVertices aside, so a mesh read without its level
// vertices can be stored straight from the memo. The caller must pass the same vertices that
// part.levelVertexCount counts, as that number is stored separately.
nlohmann::json MeshToJson(const MeshData& mesh, std::span<const API::MeshLevelVertex> levelVertices) {
    const API::MeshPart& m = mesh.part;
    RowPacker outline(OutlineLayout, mesh.outline.size());
    for (const SurfacePoint& p : mesh.outline) {
        outline.Real(p.x);
        outline.Real(p.y);
        outline.Real(p.z);
    }
    // Values go in by column, row after row. The order of the calls must match the layout: three
    // reals, then the integer id in column 3, the one LevelVertexLayout marks with 1U << 3.
    RowPacker levels(LevelVertexLayout, levelVertices.size());
    for (const API::MeshLevelVertex& v : levelVertices) {
        levels.Real(v.x);
        levels.Real(v.y);
        levels.Real(v.z);
        levels.Integer(v.vertexId);
    }
    nlohmann::json entry = {{"serial", mesh.serial},
                            {"type", static_cast<int>(API::ElementType::Mesh)},
                            {"layer", mesh.layer},
                            {"story", mesh.story},
                            {"storyLevel", mesh.storyLevel},
                            {"undo", mesh.undoIndex},
                            {"command", mesh.undoTitle},
                            {"mesh",
                             {{"contourPen", m.contourPen},
                              {"levelLinePen", m.levelLinePen},
                              {"showLevelLines", m.showLevelLines},
                              {"sectionPen", m.sectionPen},
                              {"ridgePen", m.ridgePen},
                              {"overrideMaterial", m.overrideMaterial},
                              {"material", m.material},
                              {"sideUsesTop", m.sideUsesTop},
                              {"bottomUsesTop", m.bottomUsesTop},
                              {"skirtKind", m.skirtKind},
                              {"baseLevel", m.baseLevel},
                              {"fillPen", m.fillPen},
                              {"backgroundPen", m.backgroundPen},
                              {"fillType", m.fillType},
                              {"coordCount", m.coordCount},
                              {"contourCount", m.contourCount},
                              {"arcCount", m.arcCount},
                              {"levelVertexCount", m.levelVertexCount},
                              {"levelLineCount", m.levelLineCount},
                              {"skirtDepth", m.skirtDepth},
                              {"contourEnds", mesh.contourEnds},
                              {"levelLineEnds", mesh.levelLineEnds}}}};
    entry["mesh"]["outline"] = outline.Take();
    entry["mesh"]["levelVertices"] = levels.Take();
    return entry;
}

namespace {

// A number of the project file; what is not one (a null written for NaN by an older host) reads as
// NaN, which no surface or picture takes.
double Number(const nlohmann::json& j) {
    return j.is_number() ? j.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

// A missing key gives `otherwise`, but a key that is there without a number gives NaN. So a file
// without "baseLevel" reads as 0.0, while one with "baseLevel": null reads as NaN.
double NumberAt(const nlohmann::json& object, const char* key, double otherwise) {
    return object.contains(key) ? Number(object.at(key)) : otherwise;
}

} // namespace

// Does not repeat the checks of ReadMesh: counts and ends are taken as the entry has them. An
// entry without a "mesh" object gives the common fields and an empty mesh.
MeshData MeshFromJson(const nlohmann::json& j) {
    MeshData mesh;
    // value() falls back only when the key is missing and throws when the stored type does not
    // fit. The real numbers go through NumberAt instead because a null may stand in their place.
    mesh.serial = j.value("serial", 0u);
    mesh.undoIndex = j.value("undo", -1);
    mesh.undoTitle = j.value("command", std::string());
    mesh.story = j.value("story", 0);
    mesh.storyLevel = NumberAt(j, "storyLevel", 0.0);
    mesh.layer = j.value("layer", 0);
    if (!j.contains("mesh") || !j.at("mesh").is_object())
        return mesh;
    const auto& m = j.at("mesh");
    API::MeshPart& p = mesh.part;
    p.contourPen = m.value("contourPen", UInt16{0});
    p.levelLinePen = m.value("levelLinePen", UInt16{0});
    p.showLevelLines = m.value("showLevelLines", UInt8{0});
    p.sectionPen = m.value("sectionPen", UInt16{0});
    p.ridgePen = m.value("ridgePen", UInt16{0});
    p.overrideMaterial = m.value("overrideMaterial", UInt8{0});
    p.material = m.value("material", 0u);
    p.sideUsesTop = m.value("sideUsesTop", UInt8{0});
    p.bottomUsesTop = m.value("bottomUsesTop", UInt8{0});
    p.skirtKind = m.value("skirtKind", Int16{0});
    p.baseLevel = NumberAt(m, "baseLevel", 0.0);
    p.fillPen = m.value("fillPen", UInt16{0});
    p.backgroundPen = m.value("backgroundPen", UInt16{0});
    p.fillType = m.value("fillType", 0);
    p.coordCount = m.value("coordCount", 0);
    p.contourCount = m.value("contourCount", 0);
    p.arcCount = m.value("arcCount", 0);
    p.levelVertexCount = m.value("levelVertexCount", 0);
    p.levelLineCount = m.value("levelLineCount", 0);
    p.skirtDepth = NumberAt(m, "skirtDepth", 0.0);
    // The lists are read where they are (value() would copy them whole first).
    static const nlohmann::json none = nlohmann::json::array();
    // Returns a reference, so the fallback must outlive the call; that is why `none` is static. A
    // key holding anything but an array or packed binary counts as an empty list.
    const auto list = [&](const char* key) -> const nlohmann::json& {
        const auto it = m.find(key);
        return it != m.end() && (it->is_array() || it->is_binary()) ? *it : none;
    };
    const nlohmann::json& outline = list("outline");
    // Packed rows are tried first, then a plain array of [x, y, z]. A plain row of another length
    // is skipped, so the outline can end up shorter than coordCount.
    if (const auto rows = PackedRows::Of(outline, OutlineLayout)) {
        mesh.outline.reserve(rows->Rows());
        for (std::size_t r = 0; r < rows->Rows(); ++r)
            mesh.outline.push_back({rows->Real(r, 0), rows->Real(r, 1), rows->Real(r, 2)});
    } else if (outline.is_array()) {
        for (const auto& o : outline)
            if (o.is_array() && o.size() == 3)
                mesh.outline.push_back({Number(o[0]), Number(o[1]), Number(o[2])});
    }
    mesh.contourEnds = m.value("contourEnds", std::vector<Int32>());
    const nlohmann::json& levels = list("levelVertices");
    if (const auto rows = PackedRows::Of(levels, LevelVertexLayout)) {
        mesh.levelVertices.reserve(rows->Rows());
        for (std::size_t r = 0; r < rows->Rows(); ++r)
            mesh.levelVertices.push_back({rows->Real(r, 0), rows->Real(r, 1), rows->Real(r, 2),
                                          static_cast<Int32>(rows->Integer(r, 3)), 0});
    } else if (levels.is_array()) {
        mesh.levelVertices.reserve(levels.size());
        // A vertex id that is not an integer reads as 0. The last member of the record is not
        // stored in the project and is set to 0 in both branches.
        for (const auto& v : levels)
            if (v.is_array() && v.size() == 4)
                mesh.levelVertices.push_back({Number(v[0]), Number(v[1]), Number(v[2]),
                                              v[3].is_number_integer() ? v[3].get<Int32>() : 0, 0});
    }
    mesh.levelLineEnds = m.value("levelLineEnds", std::vector<Int32>());
    return mesh;
}

// Changes the entry in place. An entry with no "mesh" object is left alone, so this can be called
// on elements of other kinds too.
void PackMeshLists(nlohmann::json& entry) {
    if (!entry.is_object() || !entry.contains("mesh") || !entry.at("mesh").is_object())
        return;
    auto& m = entry.at("mesh");
    if (const auto it = m.find("outline"); it != m.end())
        PackRows(*it, OutlineLayout);
    if (const auto it = m.find("levelVertices"); it != m.end())
        PackRows(*it, LevelVertexLayout);
}

void PrintMesh(const MeshData& mesh, std::FILE* out) {
    const API::MeshPart& m = mesh.part;
    std::fprintf(out, "mesh %u in \"%s\" (command %d) layer %d story %d at %.10g\n", mesh.serial,
                 mesh.undoTitle.c_str(), mesh.undoIndex, mesh.layer, mesh.story, mesh.storyLevel);
    std::fprintf(out,
                 "  pens %u %u %u %u level lines shown %u material %u override %u side %u bottom %u skirt %d "
                 "depth %.10g\n",
                 m.contourPen, m.levelLinePen, m.sectionPen, m.ridgePen, m.showLevelLines, m.material,
                 m.overrideMaterial, m.sideUsesTop, m.bottomUsesTop, m.skirtKind, m.skirtDepth);
    std::fprintf(out, "  base level %.10g fill pen %u background pen %u fill type %d\n", m.baseLevel,
                 m.fillPen, m.backgroundPen, m.fillType);
    std::fprintf(out, "  outline %d contours %d arcs %d:", m.coordCount, m.contourCount, m.arcCount);
    for (const SurfacePoint& p : mesh.outline)
        std::fprintf(out, " (%.10g, %.10g, %.10g)", p.x, p.y, p.z);
    std::fprintf(out, "\n  level vertices %d level lines %d ends:", m.levelVertexCount, m.levelLineCount);
    for (Int32 e : mesh.levelLineEnds)
        std::fprintf(out, " %d", e);
    std::fprintf(out, "\n");
    for (const API::MeshLevelVertex& v : mesh.levelVertices)
        std::fprintf(out, "  level vertex %d (%.10g, %.10g, %.10g)\n", v.vertexId, v.x, v.y, v.z);
}

} // namespace HostSim
