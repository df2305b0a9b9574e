// The body writer as it was first written, kept word for word (only its names changed) as the
// reference that the faster writer is compared with: the same mesh gives the same lines.
#include "ReferenceBody3d.hpp"

#include "gdl/Script3dParts.hpp"

#include <algorithm>
#include <map>

namespace gdlref {

namespace {

using gdl3d::f;
using gdl3d::line;
using gdl3d::PreparedMesh;

using gdl::fixed6;

// One future EDGE line. low and high are mesh vertex indices, not script numbers; write() turns
// them into script numbers through numbers_. A direction is 1 when its face runs the edge from low
// to high, and -1 otherwise. number is the one-based place in the list and is what the PGON lines
// refer to, so records must not be removed or reordered once made.
struct EdgeRecord {
    Int32 low;
    Int32 high;
    Int32 face1;
    Int32 dir1;
    Int32 face2;  // -1: none
    Int32 dir2;   // 0: none
    Int32 status; // 0, or 2 for a smooth edge
    Int32 number;
};

using EdgeKey = std::pair<Int32, Int32>;

// The edges of one body: the records in the order they were made, and per key the positions of
// its records in that order (which is the index order of equal keys).
struct BodyEdges {
    std::vector<EdgeRecord> list;
    std::map<EdgeKey, std::vector<std::size_t>> index;
};

// Writes one body per object: faces_, numbers_ and edges_ only grow and nothing empties them, so a
// second write() on the same object would mix two bodies. The mesh and the prepared mesh are held
// by reference and must outlive the writer.
class BodyWriter {
public:
    BodyWriter(const Mesh3ds& mesh, const PreparedMesh& pm, double smoothing)
        : mesh_(mesh), pm_(pm), smoothing_(smoothing) {}

    void write(Int32 m);

private:
    UInt16 vertex(std::size_t face, int i) const {
        const Face3ds& fc = mesh_.faces[face];
        return i == 0 ? fc.a : i == 1 ? fc.b : fc.c;
    }
    double angle(Int32 f, Int32 g) const {
        return normals_angle(pm_.normals[static_cast<std::size_t>(f)],
                             pm_.normals[static_cast<std::size_t>(g)]);
    }
    // The test for -1 has to come first, because angle() would use it as an index into the
    // normals. An angle equal to the smoothing limit gives 0, not 2.
    Int32 smooth_status(Int32 f, Int32 g) const { return g != -1 && angle(f, g) < smoothing_ ? 2 : 0; }
    void write_vertices();
    void add_edges();
    void repair_key(std::vector<std::size_t>& records);
    Int32 signed_edge(std::size_t face, int i) const;

    const Mesh3ds& mesh_;
    const PreparedMesh& pm_;
    double smoothing_;
    std::vector<std::size_t> faces_;
    std::map<UInt16, Int32> numbers_;
    BodyEdges edges_;
};

// Numbers the vertices from 1 in the order the kept faces first use them. Faces (5,2,7) and
// (2,7,9) give 5 the number 1, 2 the number 2, 7 the number 3 and 9 the number 4. Vertices that no
// kept face uses are not written.
void BodyWriter::write_vertices() {
    const bool textured = !mesh_.tex_coords.empty();
    for (std::size_t face : faces_) {
        for (int i = 0; i < 3; ++i) {
            const UInt16 v = vertex(face, i);
            if (numbers_.count(v) != 0)
                continue;
            // Read before the map gains v, so that the count does not yet include the new vertex.
            const Int32 next = static_cast<Int32>(numbers_.size()) + 1;
            numbers_[v] = next;
            const Vertex3ds& p = pm_.scaled[v];
            if (textured) {
                // A coordinate list shorter than the index gives u = v = 0.
                const TexCoord3ds uv = v < mesh_.tex_coords.size() ? mesh_.tex_coords[v] : TexCoord3ds{};
                // This branch divides by a float constant, while the VERT branch converts to
                // double first. The last digits can differ, so sharing one expression could change
                // the lines.
                line("TEVE " + f(p.x / 1000.0f) + "," + f(p.y / 1000.0f) + "," + f(p.z / 1000.0f) + "," +
                     f(uv.u) + "," + f(uv.v));
            } else {
                line("VERT " + fixed6(static_cast<double>(p.x) / 1000.0) + "," +
                     fixed6(static_cast<double>(p.y) / 1000.0) + "," +
                     fixed6(static_cast<double>(p.z) / 1000.0));
            }
        }
    }
}

// Joins faces that run the same edge in opposite directions. Face A = (1,2,3) makes a record for
// key {1,2} with direction 1; face B = (2,1,4) runs it with -1, finds that record open and becomes
// its face2. A further face that finds no open record of the opposite direction starts a new one
// under the same key.
void BodyWriter::add_edges() {
    for (std::size_t face : faces_) {
        const auto f = static_cast<Int32>(face);
        for (int i = 0; i < 3; ++i) {
            const Int32 from = vertex(face, i);
            const Int32 to = vertex(face, (i + 1) % 3);
            const EdgeKey key{std::min(from, to), std::max(from, to)};
            const Int32 d = from < to ? 1 : -1;
            std::vector<std::size_t>& records = edges_.index[key];
            bool paired = false;
            // The loop does not stop at a match, so one face can close several records. If A and B
            // both run 1 to 2 and C then runs 2 to 1, C becomes face2 of both; repair_key then
            // counts C twice.
            for (std::size_t r : records) {
                EdgeRecord& e = edges_.list[r];
                if (e.face2 == -1 && e.dir1 == -d) {
                    e.face2 = f;
                    e.dir2 = d;
                    e.status = smooth_status(e.face1, f);
                    paired = true;
                }
            }
            if (!paired) {
                const auto number = static_cast<Int32>(edges_.list.size()) + 1;
                edges_.list.push_back({key.first, key.second, f, d, -1, 0, 0, number});
                records.push_back(edges_.list.size() - 1);
            }
        }
    }
}

// Gives the faces of one key with several records new partners: each face of the smaller
// direction group takes the face of the other group whose normal is closest to its own.
void BodyWriter::repair_key(std::vector<std::size_t>& records) {
    std::vector<Int32> positive, negative;
    for (std::size_t r : records) {
        const EdgeRecord& e = edges_.list[r];
        (e.dir1 > 0 ? positive : negative).push_back(e.face1);
        if (e.face2 != -1 && e.dir2 > 0)
            positive.push_back(e.face2);
        else if (e.face2 != -1 && e.dir2 < 0)
            negative.push_back(e.face2);
    }
    // The smaller group chooses; when both have the same size, the negative one does.
    const bool negative_outer = negative.size() <= positive.size();
    std::vector<Int32>& outer = negative_outer ? negative : positive;
    std::vector<Int32>& inner = negative_outer ? positive : negative;
    std::vector<std::pair<Int32, Int32>> pairs;
    // Faces choose from the back of the group and do not give a partner up again. The result
    // therefore depends on this order: a later chooser may find its closest face already taken.
    while (!outer.empty()) {
        const Int32 o = outer.back();
        outer.pop_back();
        double best = 181.0;
        std::size_t found = inner.size();
        // The strict comparison keeps the earlier of two equal angles. found stays at inner.size()
        // when the other group is used up or no angle is below 181, and the face then gets no
        // partner.
        for (std::size_t k = 0; k < inner.size(); ++k) {
            const double a = angle(o, inner[k]);
            if (a < best) {
                best = a;
                found = k;
            }
        }
        if (found == inner.size()) {
            pairs.emplace_back(o, -1);
            continue;
        }
        pairs.emplace_back(o, inner[found]);
        // Filling the gap with the last element changes the order of the group, which decides
        // later ties and the order of the leftovers. An order-keeping erase could give other
        // lines.
        inner[found] = inner.back();
        inner.pop_back();
    }
    while (!inner.empty()) {
        pairs.emplace_back(inner.back(), -1);
        inner.pop_back();
    }
    // The records are refilled in place, so their numbers stay as add_edges gave them. dir1 and
    // dir2 are not updated here; signed_edge goes by the faces alone.
    for (std::size_t j = 0; j < records.size() && j < pairs.size(); ++j) {
        EdgeRecord& e = edges_.list[records[j]];
        e.face1 = pairs[j].first;
        e.face2 = pairs[j].second;
        e.status = smooth_status(e.face1, e.face2);
    }
}

// Gives the edge number a PGON line needs, negative when the face runs from the higher to the
// lower index. For record 4 with low 2 and high 7, a face running 2 to 7 gets 4 and one running 7
// to 2 gets -4. A face without a record gets 0.
Int32 BodyWriter::signed_edge(std::size_t face, int i) const {
    const Int32 from = vertex(face, i);
    const Int32 to = vertex(face, (i + 1) % 3);
    const auto it = edges_.index.find({std::min(from, to), std::max(from, to)});
    if (it == edges_.index.end())
        return 0;
    const auto f = static_cast<Int32>(face);
    const EdgeRecord* match = nullptr;
    for (std::size_t r : it->second) {
        const EdgeRecord& e = edges_.list[r];
        if (e.face1 != f && e.face2 != f)
            continue;
        match = &e;
        if (from < to)
            break; // the first matching record; otherwise the last
    }
    if (match == nullptr)
        return 0;
    return (from < to ? 1 : -1) * match->number;
}

// The order of the steps matters. EDGE lines need the vertex numbers, and repair_key has to run
// before the EDGE and PGON lines because it changes both the status and the faces that signed_edge
// searches for.
void BodyWriter::write(Int32 m) {
    for (std::size_t i = 0; i < mesh_.faces.size(); ++i) {
        const UInt16 material = mesh_.faces[i].material;
        // Faces without a material count as -1, so m = -1 collects them; material 0 is written as
        // uMat[1].
        const Int32 body = material == NoMaterial3ds ? -1 : static_cast<Int32>(material);
        if (pm_.invalid[i] == 0 && body == m)
            faces_.push_back(i);
    }
    line(m == -1 ? std::string("material M_") : "material uMat[" + std::to_string(m + 1) + "]");
    // In GDL, base starts the numbering afresh, so the four vertices before it do not shift the
    // numbers that write_vertices counts from 1.
    const char* const head[] = {"TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2",     "TEVE 0,1,0,0,0!#3",
                                "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base"};
    for (const char* text : head)
        write_script_line(text);
    write_vertices();
    add_edges();
    for (auto& [key, records] : edges_.index)
        if (records.size() > 1)
            repair_key(records);
    for (const EdgeRecord& e : edges_.list)
        line("EDGE " + std::to_string(numbers_.at(static_cast<UInt16>(e.low))) + "," +
             std::to_string(numbers_.at(static_cast<UInt16>(e.high))) + ",-1,-1," + std::to_string(e.status));
    // One vector per face in the order of faces_, so that polygon k below can name vector k + 1.
    for (std::size_t face : faces_) {
        const Vec3d& n = pm_.normals[face];
        line("VECT " + fixed6(n.x) + "," + fixed6(n.y) + "," + fixed6(n.z));
    }
    for (std::size_t k = 0; k < faces_.size(); ++k)
        line("PGON 3," + std::to_string(k + 1) + ",0," + std::to_string(signed_edge(faces_[k], 0)) + "," +
             std::to_string(signed_edge(faces_[k], 1)) + "," + std::to_string(signed_edge(faces_[k], 2)));
    line("BODY -1");
}

} // namespace

void write_body_reference(const Mesh3ds& mesh, const PreparedMesh& prepared, double smoothing, Int32 m) {
    BodyWriter(mesh, prepared, smoothing).write(m);
}

} // namespace gdlref
