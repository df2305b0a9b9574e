// The terrain mesh in the project: record, memo, orientation, the outward move, level data, and the
// pieces when the host finds the outline irregular.
#include "placement/TerrainGenerator.hpp"

#include "API/Codes.hpp"
#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/Report.hpp"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The add-on's code for memory that cannot be had.
constexpr GSErrCode OutOfMemory = -108;

// A cleared handle of count entries of `entry` bytes plus `extra`; null when it cannot be had or the
// size does not fit the host's handle size.
GSHandle NewHandle(std::size_t count, std::size_t entry, std::size_t extra = 0) {
    const std::size_t limit = static_cast<std::size_t>(std::numeric_limits<GSSize>::max());
    if (count > (limit - extra) / entry)
        return nullptr;
    return BMAllocateHandle(static_cast<GSSize>(count * entry + extra), ALLOCATE_CLEAR, 0);
}

template <class T> T* Entries(GSHandle h) {
    return reinterpret_cast<T*>(*h);
}

// Number of whole entries of `entry` bytes in a handle.
std::size_t EntryCount(GSConstHandle h, std::size_t entry) {
    if (h == nullptr)
        return 0;
    const GSSize size = BMGetHandleSize(h);
    return size <= 0 ? 0 : static_cast<std::size_t>(size) / entry;
}

// The level of the current story; 0 when the story list cannot be read.
double CurrentStoryLevel() {
    API::StoryInfo info;
    std::memset(&info, 0, sizeof info);
    double level = 0.0;
    if (HostApi::GetStoryList(&info) == NoError && info.stories != nullptr) {
        const long index = static_cast<long>(info.currentStory) - static_cast<long>(info.firstStory);
        if (index >= 0 &&
            static_cast<std::size_t>(index) < EntryCount(info.stories, sizeof(API::StoryRecord)))
            level = Entries<API::StoryRecord>(info.stories)[index].level;
    }
    if (info.stories != nullptr)
        BMKillHandle(&info.stories);
    return level;
}

void SetMeshFields(API::ElementRecord& element, const MeshGenerationRequest& request, double baseLevel,
                   Int32 n, std::size_t levelVertices, std::size_t levelLines) {
    element.header.layer = request.layer;
    API::MeshPart& mesh = element.mesh;
    mesh.contourPen = request.line_pen;
    mesh.levelLinePen = request.line_pen;
    mesh.showLevelLines = 1;
    mesh.sectionPen = request.line_pen;
    mesh.ridgePen = request.line_pen;
    mesh.overrideMaterial = 1;
    mesh.material = request.material;
    mesh.sideUsesTop = 1;
    mesh.bottomUsesTop = 1;
    mesh.skirtKind = 0;
    mesh.baseLevel = baseLevel;
    mesh.fillPen = request.fill_pen;
    mesh.backgroundPen = request.background_pen;
    mesh.fillType = request.fill_type;
    mesh.coordCount = n;
    mesh.contourCount = 1;
    mesh.arcCount = 0;
    mesh.levelVertexCount = static_cast<Int32>(levelVertices);
    mesh.levelLineCount = static_cast<Int32>(levelLines);
    mesh.skirtDepth = 15.7;
}

// Counter-clockwise order: a negative signed area reverses entries 1..n with their heights.
void Orient(API_Coord* c, double* z, Int32 n) {
    double area = 0.0;
    for (Int32 j = 1; j < n; ++j)
        area += (c[j].x * c[j + 1].y - c[j + 1].x * c[j].y) / 2.0;
    if (!(area < 0.0))
        return; // also an area that is no number: only a negative one reverses
    for (Int32 i = 1, k = n; i < k; ++i, --k) {
        std::swap(c[i], c[k]);
        std::swap(z[i], z[k]);
    }
}

// Moves every edge outward by 1/100 along its normal; entries 1 and n are the same point.
void MoveOutward(API_Coord* c, Int32 n) {
    for (Int32 j = 1; j < n; ++j) {
        const double dx = c[j + 1].x - c[j].x, dy = c[j + 1].y - c[j].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // An edge of no length has no direction and moves nothing.
        const double vx = len > 0.0 ? dy / len / 100.0 : 0.0;
        const double vy = len > 0.0 ? -dx / len / 100.0 : 0.0;
        auto add = [&](Int32 i) {
            c[i].x += vx;
            c[i].y += vy;
        };
        add(j);
        add(j + 1);
        if (j == 1)
            add(n);
        if (j == n - 1)
            add(1);
    }
}

void PutVertex(API::MeshLevelVertex* v, std::size_t entry, const Point3d& p) {
    v[entry].x = p.x;
    v[entry].y = p.y;
    v[entry].z = p.z;
    v[entry].vertexId = static_cast<Int32>(entry + 1);
}

// Break lines first, then the level points, each point a line of one vertex.
void FillLevelsWhole(GSHandle vertices, GSHandle ends, const std::vector<Point3d>& points,
                     const std::vector<BreakLine>& lines) {
    auto* v = Entries<API::MeshLevelVertex>(vertices);
    auto* e = Entries<Int32>(ends);
    const std::size_t s = lines.size();
    for (std::size_t k = 0; k < s; ++k) {
        PutVertex(v, 2 * k, lines[k].start);
        PutVertex(v, 2 * k + 1, lines[k].end);
        e[k] = static_cast<Int32>(2 * k + 2);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        PutVertex(v, 2 * s + i, points[i]);
        e[s + i] = static_cast<Int32>(2 * s + i + 1);
    }
}

// Level points first, then the break lines.
void FillLevelsPieces(GSHandle vertices, GSHandle ends, const std::vector<Point3d>& points,
                      const std::vector<BreakLine>& lines) {
    auto* v = Entries<API::MeshLevelVertex>(vertices);
    auto* e = Entries<Int32>(ends);
    const std::size_t l = points.size();
    for (std::size_t i = 0; i < l; ++i) {
        PutVertex(v, i, points[i]);
        e[i] = static_cast<Int32>(i + 1);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        PutVertex(v, l + 2 * k, lines[k].start);
        PutVertex(v, l + 2 * k + 1, lines[k].end);
        e[l + k] = static_cast<Int32>(l + 2 * k + 2);
    }
}

struct Levels {
    const std::vector<Point3d>& points;
    const std::vector<BreakLine>& lines;
    std::size_t VertexCount() const { return 2 * lines.size() + points.size(); }
    std::size_t LineCount() const { return lines.size() + points.size(); }
};

void KillAll(std::initializer_list<GSHandle*> handles) {
    for (GSHandle* h : handles)
        if (*h != nullptr)
            BMKillHandle(h);
}

// Releases a memo when it goes out of scope, also when a host call throws.
class MemoRelease {
public:
    explicit MemoRelease(API::ElementMemo& memo) : memo_(memo) {}
    ~MemoRelease() { HostApi::DisposeElementMemo(&memo_); }
    MemoRelease(const MemoRelease&) = delete;
    MemoRelease& operator=(const MemoRelease&) = delete;

private:
    API::ElementMemo& memo_;
};

// The handles a piece's memo owns itself (its outline handles belong to the piece).
class PieceHandles {
public:
    explicit PieceHandles(API::ElementMemo& memo) : memo_(memo) {}
    ~PieceHandles() { KillAll({&memo_.meshPolyZ, &memo_.levelVertices, &memo_.levelLineEnds}); }
    PieceHandles(const PieceHandles&) = delete;
    PieceHandles& operator=(const PieceHandles&) = delete;

private:
    API::ElementMemo& memo_;
};

// The split's answer, released through the host when it goes out of scope.
class SplitPieces {
public:
    SplitPieces() = default;
    ~SplitPieces() {
        for (std::size_t p = 0; p < count; ++p)
            HostApi::DisposePolygon(&(*pieces)[p]);
        if (pieces != nullptr) {
            GSHandle h = reinterpret_cast<GSHandle>(pieces);
            BMKillHandle(&h);
        }
    }
    SplitPieces(const SplitPieces&) = delete;
    SplitPieces& operator=(const SplitPieces&) = delete;

    API::PolygonRecord** pieces = nullptr;
    std::size_t count = 0; // the pieces that are there to release
};

// One mesh per piece; the result of the last creation, or -108. `creation` tells whether the result
// is a creation's (to be reported by the caller) rather than the split's or the memory's.
GSErrCode CreatePieces(API::ElementRecord& element, const API::ElementMemo& memo, Int32 n,
                       const Levels& levels, bool* creation) {
    *creation = false;
    API::PolygonRecord polygon;
    std::memset(&polygon, 0, sizeof polygon);
    polygon.coords = memo.coords;
    polygon.contourEnds = memo.contourEnds;
    polygon.arcs = memo.arcs;
    polygon.vertexIds = memo.vertexIds;
    polygon.keepOrigins = 1;
    Int32 count = 0;
    SplitPieces split;
    GSErrCode result = HostApi::SplitPolygon(&polygon, &count, &split.pieces);
    if (result != NoError)
        return result;
    *creation = true;
    API::PolygonRecord** pieces = split.pieces;
    const std::size_t available = EntryCount(reinterpret_cast<GSHandle>(pieces), sizeof(API::PolygonRecord));
    const std::size_t pieceCount = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), available);
    split.count = pieceCount;
    // No piece at all means no mesh: the outline stays irregular.
    if (pieceCount == 0)
        result = API::APIERR_IRREGULARPOLY;
    const double* heights = Entries<double>(memo.meshPolyZ);
    for (std::size_t p = 0; p < pieceCount && result == NoError; ++p) {
        API::PolygonRecord& piece = (*pieces)[p];
        const std::size_t coordEntries = EntryCount(piece.coords, sizeof(API_Coord));
        const Int32 m = coordEntries == 0 ? 0 : static_cast<Int32>(coordEntries - 1);
        element.mesh.coordCount = m;
        element.mesh.contourCount = static_cast<Int32>(EntryCount(piece.contourEnds, 4)) - 1;
        element.mesh.arcCount = static_cast<Int32>(EntryCount(piece.arcs, 16));
        API::ElementMemo pm;
        std::memset(&pm, 0, sizeof pm);
        pm.coords = piece.coords;
        pm.contourEnds = piece.contourEnds;
        pm.arcs = piece.arcs;
        pm.vertexIds = piece.vertexIds;
        const PieceHandles own(pm);
        pm.meshPolyZ = NewHandle(static_cast<std::size_t>(m), 8, 8);
        pm.levelVertices = NewHandle(levels.VertexCount(), sizeof(API::MeshLevelVertex));
        pm.levelLineEnds = NewHandle(levels.LineCount(), 4);
        if (pm.meshPolyZ == nullptr || pm.levelVertices == nullptr || pm.levelLineEnds == nullptr) {
            ReportApiError("Not enough memory to create mesh vertex data", API::APIERR_MEMFULL);
            result = OutOfMemory;
            *creation = false;
            break;
        }
        const std::size_t origins = EntryCount(piece.vertexOrigins, 4);
        auto* z = Entries<double>(pm.meshPolyZ);
        for (Int32 j = 1; j <= m; ++j) {
            const Int32 o =
                static_cast<std::size_t>(j) < origins ? Entries<Int32>(piece.vertexOrigins)[j] : 0;
            // 0 names a vertex the split made; a number outside the outline names nothing either.
            z[j] = o >= 1 && o <= n ? heights[o] : 0.0;
        }
        FillLevelsPieces(pm.levelVertices, pm.levelLineEnds, levels.points, levels.lines);
        const GSErrCode err = HostApi::ElementCreate(&element, &pm);
        if (err != NoError && !(err == API::APIERR_IRREGULARPOLY && p > 0))
            ReportApiError("ACAPI_Element_Create (mesh) pieces", err);
        result = err;
    }
    return result;
}

} // namespace

GSErrCode CreateMeshElement(TerrainGenerator&, std::vector<Point3d> boundary,
                            std::vector<Point3d> levelPoints, std::vector<BreakLine> breakLines,
                            MeshGenerationRequest request, double baseHeight) {
    if (boundary.size() < 3) {
        ReportMessage("Not enough points");
        return API::APIERR_BADPARS;
    }
    if (boundary.size() > static_cast<std::size_t>(std::numeric_limits<Int32>::max() / 16 - 1)) {
        ReportApiError("Not enough memory to create mesh polygon data", API::APIERR_MEMFULL);
        return OutOfMemory;
    }
    const auto n = static_cast<Int32>(boundary.size());
    API::ElementRecord element;
    API::ElementMemo memo;
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    const MemoRelease release(memo);
    element.header.type = API::ElementType::Mesh;
    GSErrCode err = HostApi::ElementGetDefaults(&element, &memo);
    if (err != NoError)
        return err;
    const Levels levels{levelPoints, breakLines};
    SetMeshFields(element, request, baseHeight - CurrentStoryLevel(), n, levels.VertexCount(),
                  levels.LineCount());

    memo.coords = NewHandle(boundary.size() + 1, sizeof(API_Coord));
    memo.contourEnds = NewHandle(2, 4);
    memo.arcs = NewHandle(0, 16);
    memo.levelVertices = NewHandle(levels.VertexCount(), sizeof(API::MeshLevelVertex));
    memo.levelLineEnds = NewHandle(levels.LineCount(), 4);
    if (memo.coords == nullptr || memo.contourEnds == nullptr || memo.arcs == nullptr ||
        memo.levelVertices == nullptr || memo.levelLineEnds == nullptr) {
        ReportApiError("Not enough memory to create mesh polygon data", API::APIERR_MEMFULL);
        return OutOfMemory;
    }
    memo.meshPolyZ = NewHandle(boundary.size(), 8, 8);
    if (memo.meshPolyZ == nullptr) {
        ReportApiError("Not enough memory to create mesh vertex data", API::APIERR_MEMFULL);
        return OutOfMemory;
    }
    auto* coords = Entries<API_Coord>(memo.coords);
    auto* heights = Entries<double>(memo.meshPolyZ);
    for (Int32 j = 1; j <= n; ++j) {
        coords[j] = {boundary[j - 1].x, boundary[j - 1].y};
        heights[j] = boundary[j - 1].z;
    }
    Entries<Int32>(memo.contourEnds)[0] = 0;
    Entries<Int32>(memo.contourEnds)[1] = n;
    Orient(coords, heights, n);
    MoveOutward(coords, n);
    FillLevelsWhole(memo.levelVertices, memo.levelLineEnds, levelPoints, breakLines);

    err = HostApi::ElementCreate(&element, &memo);
    bool reportFinal = true;
    if (err == API::APIERR_IRREGULARPOLY) {
        // The split's own failure and the memory failures are not creation results.
        err = CreatePieces(element, memo, n, levels, &reportFinal);
    }
    if (err != NoError && reportFinal)
        ReportApiError("ACAPI_Element_Create (mesh)", err);
    return err;
}
