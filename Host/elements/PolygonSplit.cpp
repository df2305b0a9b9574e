/*
 * Splits a polygon record into pieces and hands them back as a handle of new polygon records. The
 * input is checked and copied to a ring, the ring is split by its geometry or by the mesh.split
 * setting, and each piece is then built into handles of its own. Vertex numbers count from 1:
 * entry 0 of the record arrays is unused, and origin 0 marks a vertex that the input lacks.
 */
#include "PolygonSplit.hpp"

#include "PolygonTriangulation.hpp"
#include "core/Host.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"

#include <cstdlib>
#include <sstream>

namespace HostSim {

namespace {

// Pieces given by mesh.split: vertex numbers of the input, or "x/y" for a new vertex.
bool ParsePieces(const std::string& text, const std::vector<PlanePoint>& ring,
                 std::vector<std::vector<PieceVertex>>* pieces) {
    std::stringstream all(text);
    std::string pieceText;
    // An empty piece, as between two semicolons, fails the size test below, while a single
    // semicolon at the end starts no further piece.
    while (std::getline(all, pieceText, ';')) {
        std::vector<PieceVertex> piece;
        std::stringstream items(pieceText);
        std::string item;
        while (std::getline(items, item, ',')) {
            const auto slash = item.find('/');
            if (slash != std::string::npos) {
                const auto x = ParseNumber(item.substr(0, slash));
                const auto y = ParseNumber(item.substr(slash + 1));
                if (!x || !y)
                    return false;
                piece.push_back({{*x, *y}, 0});
                continue;
            }
            const auto number = ParseInteger(item);
            // Numbers run from 1 to the ring's size, but the ring itself is zero-based, hence the
            // - 1 below.
            if (!number || *number < 1 || static_cast<std::size_t>(*number) > ring.size())
                return false;
            piece.push_back({ring[static_cast<std::size_t>(*number - 1)], static_cast<int>(*number)});
        }
        if (piece.size() < 2)
            return false;
        pieces->push_back(std::move(piece));
    }
    return true;
}

template <class T> T* Data(GSHandle h) {
    return reinterpret_cast<T*>(*h);
}

void KillPiece(API::PolygonRecord& r) {
    for (GSHandle* h : {&r.coords, &r.contourEnds, &r.arcs, &r.vertexIds, &r.vertexOrigins})
        BMKillHandle(h);
}

// One polygon record of a piece; false when a handle cannot be had.
bool MakePiece(const std::vector<PieceVertex>& piece, GSConstHandle inputIds, bool origins,
               API::PolygonRecord* r) {
    const std::size_t m = piece.size();
    const auto gm = static_cast<GSSize>(m);
    // One entry more than the piece has vertices, for the unused entry 0: 4 vertices take 80 bytes
    // of coordinates and 20 of ids. ALLOCATE_CLEAR matters, because the id of a vertex without an
    // input id is not written and must read as 0.
    r->coords = BMAllocateHandle((gm + 1) * 16, ALLOCATE_CLEAR, 0);
    r->contourEnds = BMAllocateHandle(2 * 4, ALLOCATE_CLEAR, 0);
    r->arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    r->vertexIds = BMAllocateHandle((gm + 1) * 4, ALLOCATE_CLEAR, 0);
    r->vertexOrigins = origins ? BMAllocateHandle((gm + 1) * 4, ALLOCATE_CLEAR, 0) : nullptr;
    if (r->coords == nullptr || r->contourEnds == nullptr || r->arcs == nullptr || r->vertexIds == nullptr ||
        (origins && r->vertexOrigins == nullptr)) {
        KillPiece(*r);
        return false;
    }
    const std::size_t ids = HandleEntries(inputIds, 4);
    for (std::size_t j = 1; j <= m; ++j) {
        const PieceVertex& v = piece[j - 1];
        Data<API_Coord>(r->coords)[j] = {v.p.x, v.p.y};
        if (v.origin > 0 && static_cast<std::size_t>(v.origin) < ids)
            Data<Int32>(r->vertexIds)[j] = reinterpret_cast<const Int32*>(*inputIds)[v.origin];
        if (origins)
            Data<Int32>(r->vertexOrigins)[j] = v.origin;
    }
    Data<Int32>(r->contourEnds)[1] = static_cast<Int32>(m);
    return true;
}

} // namespace

// The outputs are written only on success; the caller then owns the outer handle and the handles
// inside each record. With APIERR_MEMFULL *problem is left as it was, so the code alone tells the
// reason.
GSErrCode SplitPolygonRecord(Host& host, const API::PolygonRecord& polygon, Int32* pieceCount,
                             API::PolygonRecord*** pieces, std::string* problem) {
    const std::size_t coords = HandleEntries(polygon.coords, sizeof(API_Coord));
    // 3 points and the unused entry 0 make 4 entries, so n below is the number of points.
    if (coords < 4) {
        *problem = "fewer than 3 coordinates";
        return API::APIERR_BADPOLY;
    }
    const std::size_t n = coords - 1;
    if (HandleEntries(polygon.contourEnds, 4) < 2 ||
        reinterpret_cast<const Int32*>(*polygon.contourEnds)[1] > static_cast<Int32>(n)) {
        *problem = "contour ends do not fit the coordinates";
        return API::APIERR_BADPOLY;
    }
    std::vector<PlanePoint> ring;
    const auto* c = reinterpret_cast<const API_Coord*>(*polygon.coords);
    for (std::size_t j = 1; j <= n; ++j)
        ring.push_back({c[j].x, c[j].y});
    if (!SpansAPlane(ring)) {
        *problem = "a coordinate that is not a finite number, or fewer than 3 points off one line";
        return API::APIERR_BADPOLY;
    }
    std::vector<std::vector<PieceVertex>> list;
    const std::string rule = host.Setting("mesh.split").value_or("auto");
    // With "none" the list stays empty, and the call can still succeed with 0 pieces.
    if (rule == "auto") {
        list = SplitOutline(ring);
    } else if (rule != "none" && !ParsePieces(rule, ring, &list)) {
        *problem = "mesh.split names a vertex that the polygon lacks";
        return API::APIERR_BADPARS;
    }
    GSHandle handle =
        BMAllocateHandle(static_cast<GSSize>(list.size() * sizeof(API::PolygonRecord)), ALLOCATE_CLEAR, 0);
    if (handle == nullptr)
        return API::APIERR_MEMFULL;
    auto* records = Data<API::PolygonRecord>(handle);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // MakePiece frees its own handles when it fails, so only the records before it are left:
        // at i = 2 those are 0 and 1. They go before the block, which holds their handles.
        if (!MakePiece(list[i], polygon.vertexIds, polygon.keepOrigins != 0, &records[i])) {
            for (std::size_t k = 0; k < i; ++k)
                KillPiece(records[k]);
            BMKillHandle(&handle);
            return API::APIERR_MEMFULL;
        }
    }
    *pieceCount = static_cast<Int32>(list.size());
    *pieces = reinterpret_cast<API::PolygonRecord**>(handle);
    return NoError;
}

} // namespace HostSim
