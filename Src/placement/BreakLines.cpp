/*
 * Turns the face edges of placed road and water models into break lines inside the outline of the
 * area. The walk places the vertices of a mesh, then hands the three edges of each usable face to
 * a callback, which snaps, filters and stores them. The list of lines is read and grown during the
 * same walk, so the order of edges and of calls decides what is kept. Water edges also write
 * heights into the outline points.
 */
#include "placement/BreakLines.hpp"

void ForEachFaceEdgeEnds(const Model3ds& model, const PlacementTransform& placement,
                         const std::function<void(const EdgeEnd& a, const EdgeEnd& b)>& edge) {
    std::size_t first = 0; // the number of the mesh's first vertex
    std::vector<Point3d> placed;
    std::vector<UInt8> usable;
    const VertexPlacement place(placement);
    for (const Mesh3ds& mesh : model.meshes) {
        const std::size_t count = mesh.vertices.size();
        // Both buffers are reused from mesh to mesh; the loop below overwrites every entry up to
        // count, so nothing of the previous mesh remains.
        placed.resize(count);
        usable.resize(count);
        for (std::size_t v = 0; v < count; ++v) {
            placed[v] = place.Apply(mesh.vertices[v]);
            usable[v] = FinitePoint(placed[v]) ? 1 : 0;
        }
        for (const Face3ds& face : mesh.faces) {
            // Must come before the usable test, which indexes with these numbers.
            if (face.a >= count || face.b >= count || face.c >= count)
                continue; // names no vertex: no edge of it is used
            if (usable[face.a] == 0 || usable[face.b] == 0 || usable[face.c] == 0)
                continue; // a vertex that is no usable number takes no part, nor its faces
            const EdgeEnd a{placed[face.a], first + face.a};
            const EdgeEnd b{placed[face.b], first + face.b};
            const EdgeEnd c{placed[face.c], first + face.c};
            edge(a, b);
            edge(b, c);
            edge(c, a);
        }
        // Unusable vertices count too, so the numbers stay below ModelVertexCount: after a mesh of
        // 4 vertices, index 2 of the next mesh is number 6.
        first += count;
    }
}

std::size_t ModelVertexCount(const Model3ds& model) {
    std::size_t count = 0;
    for (const Mesh3ds& mesh : model.meshes)
        count += mesh.vertices.size();
    return count;
}

void ForEachFaceEdge(const Model3ds& model, const PlacementTransform& placement,
                     const std::function<void(Point3d a, Point3d b)>& edge) {
    ForEachFaceEdgeEnds(model, placement, [&](const EdgeEnd& a, const EdgeEnd& b) { edge(a.at, b.at); });
}

// Where an end is in reach of both line.start and line.end, the later test against line.end wins.
// Only x and y are taken over; the edge keeps its own z.
bool JoinRoadEdge(Point3d& a, Point3d& b, const BreakLine& line) {
    bool moved = false;
    // Within 0.001 the ends are taken as the same point, so that lines meet exactly.
    auto join = [&moved](Point3d& p, const Point3d& to) {
        if (WithinXY(p, to, 0.001)) {
            moved = moved || p.x != to.x || p.y != to.y;
            p.x = to.x;
            p.y = to.y;
        }
    };
    join(a, line.start);
    join(b, line.start);
    join(a, line.end);
    join(b, line.end);
    return moved;
}

// Position goes from the outline to the edge, height from the edge to the outline: with a at
// (10.4, 5, 2) and the point at (10, 5, 0), both end as (10, 5, 2).
void TouchBoundaryPoint(Point3d& a, Point3d& b, Point3d& point, int& counter) {
    if (WithinXY(a, point, 1.0)) {
        a.x = point.x;
        a.y = point.y;
        point.z = a.z;
        ++counter;
    }
    if (WithinXY(b, point, 1.0)) {
        b.x = point.x;
        b.y = point.y;
        point.z = b.z;
        ++counter;
    }
}

void AddRoadBreakLines(const Model3ds& road, const PlacementTransform& placement,
                       const std::vector<Point3d>& boundary, std::vector<BreakLine>& lines) {
    ForEachFaceEdge(road, placement, [&](Point3d a, Point3d b) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            JoinRoadEdge(a, b, lines[i]);
        // Tested after the joining, which can change the length of the edge.
        if (WithinXY(a, b, 0.1))
            return; // too short to shape the surface
        if (IsOnPolygonBoundary(a, boundary) && IsOnPolygonBoundary(b, boundary))
            return; // runs along the outline
        if (PointInPolygon({a.x, a.y}, boundary) && PointInPolygon({b.x, b.y}, boundary))
            lines.push_back({a, b});
    });
}

void AddWaterBreakLines(const Model3ds& water, const PlacementTransform& placement,
                        std::vector<Point3d>& boundary, std::vector<BreakLine>& lines) {
    ForEachFaceEdge(water, placement, [&](Point3d a, Point3d b) {
        // Lines stored earlier in this walk count as well: once a-b of a face is stored, its b-c
        // and c-a share an end with it and are dropped.
        for (const BreakLine& line : lines) {
            if (WithinXY(a, line.start, 1.0) || WithinXY(a, line.end, 1.0) || WithinXY(b, line.start, 1.0) ||
                WithinXY(b, line.end, 1.0))
                return; // a line already shapes the surface here
        }
        int counter = 0;
        for (Point3d& point : boundary) {
            TouchBoundaryPoint(a, b, point, counter);
            if (counter == 1)
                return; // one end on the outline: only the height is taken
        }
        // Stricter than for roads: one end on the outline is enough to drop the edge.
        if (IsOnPolygonBoundary(a, boundary) || IsOnPolygonBoundary(b, boundary))
            return;
        if (PointInPolygon({a.x, a.y}, boundary) && PointInPolygon({b.x, b.y}, boundary))
            lines.push_back({a, b});
    });
}
