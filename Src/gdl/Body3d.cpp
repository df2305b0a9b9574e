// One body of the 3D script: its vertices, edge records with smoothing and re-pairing, face
// normals and polygons.
//
// A terrain mesh gives millions of lines, so the body is built for speed: the edge records of one
// vertex pair are chained in record order and found through the pairs of their lower vertex (each
// face's edge keeps the head of its chain for the polygons), the vertex numbers lie in a
// flat array, and each line is formatted into one reused buffer.
#include "gdl/Script3dParts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace gdl3d {

namespace {

struct EdgeRecord {
    Int32 low;
    Int32 high;
    Int32 face1;
    Int32 dir1;
    Int32 face2;  // -1: none
    Int32 dir2;   // 0: none
    Int32 status; // 0, or 2 for a smooth edge
    Int32 number;
    Int32 next; // the next record of the same vertex pair, -1: none
};

// The records of each vertex pair: the first and the last of its chain. The pairs of one lower
// vertex are chained from that vertex, and the pairs lie in the order they arose: neighbouring
// faces share vertices and edges, so a look-up mostly finds what a recent one touched.
class EdgeTable {
public:
    struct Slot {
        Int32 high;
        Int32 first; // -1: no record yet
        Int32 last;
        Int32 next; // the next pair of the same lower vertex, -1: none
    };

    // For lower vertices below `vertices`; room for `pairs` pairs before the list grows.
    EdgeTable(std::size_t vertices, std::size_t pairs) : heads_(vertices, -1) { slots_.reserve(pairs); }
    // The slot of the pair; a new one without records, ready to take the first, when the pair has
    // none yet. The slot stays valid until the next look-up.
    Slot& find(Int32 low, Int32 high) {
        Int32& head = heads_[static_cast<std::size_t>(low)];
        for (Int32 s = head; s != -1;) {
            Slot& slot = slots_[static_cast<std::size_t>(s)];
            if (slot.high == high)
                return slot;
            s = slot.next;
        }
        slots_.push_back({high, -1, -1, head});
        head = static_cast<Int32>(slots_.size() - 1);
        return slots_.back();
    }

private:
    std::vector<Int32> heads_;
    std::vector<Slot> slots_;
};

// One script line, built in place and handed on whole.
class LineBuffer {
public:
    LineBuffer& text(std::string_view s) {
        std::memcpy(end_, s.data(), s.size());
        end_ += s.size();
        return *this;
    }
    LineBuffer& number(std::size_t n) {
        end_ = std::to_chars(end_, text_ + sizeof text_, n).ptr;
        return *this;
    }
    LineBuffer& number(Int32 n) {
        end_ = std::to_chars(end_, text_ + sizeof text_, n).ptr;
        return *this;
    }
    LineBuffer& fixed(double value) {
        end_ = gdl::write_fixed6(end_, value);
        return *this;
    }
    void write() {
        write_script_line_in_place(text_, static_cast<std::size_t>(end_ - text_));
        end_ = text_;
    }

private:
    // Room for the longest line: a keyword and six numbers of fixed6 at their longest, and the
    // end of line.
    char text_[16 + 6 * (gdl::Fixed6Room + 1) + ScriptLineEolRoom];
    char* end_ = text_;
};

class BodyWriter {
public:
    BodyWriter(const Mesh3ds& mesh, const PreparedMesh& pm, double smoothing)
        : mesh_(mesh), pm_(pm), smoothing_(smoothing) {
        // Inside 0 ... 180 degrees an angle below the smoothing angle is a dot product above its
        // cosine: a dot product clearly on one side of it decides without the arc cosine.
        by_cosine_ = smoothing > 0.0 && smoothing < 180.0;
        if (by_cosine_)
            smooth_cos_ = std::cos(smoothing * 3.141592653589793 / 180.0);
    }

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
    Int32 smooth_status(Int32 f, Int32 g) const;
    void write_vertices();
    void add_edges(EdgeTable& table);
    void repair_pair(Int32 first);
    Int32 signed_edge(std::size_t k, int i) const;

    const Mesh3ds& mesh_;
    const PreparedMesh& pm_;
    double smoothing_;
    bool by_cosine_ = false;
    double smooth_cos_ = 0.0;
    std::vector<std::size_t> faces_;
    // Per edge i of the body's face k, at 3 k + i: the first record of its vertex pair.
    std::vector<Int32> pair_first_;
    // The first record of each vertex pair with more than one.
    std::vector<Int32> several_;
    std::vector<Int32> numbers_; // per vertex of the mesh, 0: not numbered yet
    std::vector<EdgeRecord> edges_;
    LineBuffer line_;
    // Working lists of the re-pairing, kept between vertex pairs.
    std::vector<Int32> positive_, negative_;
    std::vector<std::pair<Int32, Int32>> pairs_;
};

Int32 BodyWriter::smooth_status(Int32 f, Int32 g) const {
    if (g == -1)
        return 0;
    if (!by_cosine_)
        return angle(f, g) < smoothing_ ? 2 : 0;
    // Far wider than the rounding of the dot product, the cosine and the arc cosine, and the
    // arc cosine falls at least as fast as its argument rises.
    constexpr double margin = 1e-9;
    const Vec3d& n = pm_.normals[static_cast<std::size_t>(f)];
    const Vec3d& m = pm_.normals[static_cast<std::size_t>(g)];
    const double dot = n.x * m.x + n.y * m.y + n.z * m.z;
    if (dot > smooth_cos_ + margin)
        return 2;
    if (dot < smooth_cos_ - margin)
        return 0;
    return angle(f, g) < smoothing_ ? 2 : 0;
}

void BodyWriter::write_vertices() {
    const bool textured = !mesh_.tex_coords.empty();
    Int32 next = 1;
    for (std::size_t face : faces_) {
        for (int i = 0; i < 3; ++i) {
            const UInt16 v = vertex(face, i);
            if (numbers_[v] != 0)
                continue;
            numbers_[v] = next++;
            const Vertex3ds& p = pm_.scaled[v];
            if (textured) {
                // A coordinate list shorter than the index gives u = v = 0.
                const TexCoord3ds uv = v < mesh_.tex_coords.size() ? mesh_.tex_coords[v] : TexCoord3ds{};
                line_.text("TEVE ")
                    .fixed(static_cast<double>(p.x / 1000.0f))
                    .text(",")
                    .fixed(static_cast<double>(p.y / 1000.0f))
                    .text(",")
                    .fixed(static_cast<double>(p.z / 1000.0f))
                    .text(",")
                    .fixed(static_cast<double>(uv.u))
                    .text(",")
                    .fixed(static_cast<double>(uv.v))
                    .write();
            } else {
                line_.text("VERT ")
                    .fixed(static_cast<double>(p.x) / 1000.0)
                    .text(",")
                    .fixed(static_cast<double>(p.y) / 1000.0)
                    .text(",")
                    .fixed(static_cast<double>(p.z) / 1000.0)
                    .write();
            }
        }
    }
}

// Each face's edges in turn: an edge pairs with every record of its vertex pair that runs the
// other way and has no second face yet; an edge that pairs with none makes a new record.
void BodyWriter::add_edges(EdgeTable& table) {
    pair_first_.resize(3 * faces_.size());
    Int32* first = pair_first_.data();
    for (std::size_t face : faces_) {
        const auto f = static_cast<Int32>(face);
        for (int i = 0; i < 3; ++i) {
            const Int32 from = vertex(face, i);
            const Int32 to = vertex(face, (i + 1) % 3);
            const Int32 low = std::min(from, to), high = std::max(from, to);
            const Int32 d = from < to ? 1 : -1;
            EdgeTable::Slot& slot = table.find(low, high);
            bool paired = false;
            for (Int32 r = slot.first; r != -1; r = edges_[static_cast<std::size_t>(r)].next) {
                EdgeRecord& e = edges_[static_cast<std::size_t>(r)];
                if (e.face2 == -1 && e.dir1 == -d) {
                    e.face2 = f;
                    e.dir2 = d;
                    e.status = smooth_status(e.face1, f);
                    paired = true;
                }
            }
            if (paired) {
                *first++ = slot.first;
                continue;
            }
            const auto index = static_cast<Int32>(edges_.size());
            edges_.push_back({low, high, f, d, -1, 0, 0, index + 1, -1});
            if (slot.first == -1) {
                slot.first = index;
            } else {
                if (slot.first == slot.last)
                    several_.push_back(slot.first);
                edges_[static_cast<std::size_t>(slot.last)].next = index;
            }
            slot.last = index;
            *first++ = slot.first;
        }
    }
}

// Gives the faces of one vertex pair with several records new partners: each face of the smaller
// direction group takes the face of the other group whose normal is closest to its own.
void BodyWriter::repair_pair(Int32 first) {
    positive_.clear();
    negative_.clear();
    pairs_.clear();
    for (Int32 r = first; r != -1; r = edges_[static_cast<std::size_t>(r)].next) {
        const EdgeRecord& e = edges_[static_cast<std::size_t>(r)];
        (e.dir1 > 0 ? positive_ : negative_).push_back(e.face1);
        if (e.face2 != -1 && e.dir2 > 0)
            positive_.push_back(e.face2);
        else if (e.face2 != -1 && e.dir2 < 0)
            negative_.push_back(e.face2);
    }
    const bool negative_outer = negative_.size() <= positive_.size();
    std::vector<Int32>& outer = negative_outer ? negative_ : positive_;
    std::vector<Int32>& inner = negative_outer ? positive_ : negative_;
    while (!outer.empty()) {
        const Int32 o = outer.back();
        outer.pop_back();
        double best = 181.0;
        std::size_t found = inner.size();
        for (std::size_t k = 0; k < inner.size(); ++k) {
            const double a = angle(o, inner[k]);
            if (a < best) {
                best = a;
                found = k;
            }
        }
        if (found == inner.size()) {
            pairs_.emplace_back(o, -1);
            continue;
        }
        pairs_.emplace_back(o, inner[found]);
        inner[found] = inner.back();
        inner.pop_back();
    }
    while (!inner.empty()) {
        pairs_.emplace_back(inner.back(), -1);
        inner.pop_back();
    }
    std::size_t j = 0;
    for (Int32 r = first; r != -1 && j < pairs_.size(); r = edges_[static_cast<std::size_t>(r)].next, ++j) {
        EdgeRecord& e = edges_[static_cast<std::size_t>(r)];
        e.face1 = pairs_[j].first;
        e.face2 = pairs_[j].second;
        e.status = smooth_status(e.face1, e.face2);
    }
}

// The record of a face's edge i, signed by the edge's direction: of the pair's records that hold
// the face, the first when the edge runs from the lower vertex, otherwise the last; 0 for none.
Int32 BodyWriter::signed_edge(std::size_t k, int i) const {
    const std::size_t face = faces_[k];
    const Int32 from = vertex(face, i);
    const Int32 to = vertex(face, (i + 1) % 3);
    const auto f = static_cast<Int32>(face);
    const EdgeRecord* match = nullptr;
    for (Int32 r = pair_first_[3 * k + static_cast<std::size_t>(i)]; r != -1;
         r = edges_[static_cast<std::size_t>(r)].next) {
        const EdgeRecord& e = edges_[static_cast<std::size_t>(r)];
        if (e.face1 != f && e.face2 != f)
            continue;
        match = &e;
        if (from < to)
            break;
    }
    if (match == nullptr)
        return 0;
    return (from < to ? 1 : -1) * match->number;
}

void BodyWriter::write(Int32 m) {
    std::size_t vertex_count = 0;
    for (std::size_t i = 0; i < mesh_.faces.size(); ++i) {
        const Face3ds& face = mesh_.faces[i];
        const Int32 body = face.material == NoMaterial3ds ? -1 : static_cast<Int32>(face.material);
        if (pm_.invalid[i] == 0 && body == m) {
            faces_.push_back(i);
            vertex_count = std::max<std::size_t>(vertex_count, std::max({face.a, face.b, face.c}) + 1u);
        }
    }
    if (m == -1)
        line_.text("material M_").write();
    else
        line_.text("material uMat[").number(m + 1).text("]").write();
    const char* const head[] = {"TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2",     "TEVE 0,1,0,0,0!#3",
                                "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base"};
    for (const char* text : head)
        write_script_line(text);
    numbers_.assign(vertex_count, 0);
    write_vertices();
    EdgeTable table(vertex_count, 3 * faces_.size());
    edges_.reserve(3 * faces_.size());
    add_edges(table);
    // Pairs with more than one record; each pair's repair touches its own records only.
    for (Int32 first : several_)
        repair_pair(first);
    for (const EdgeRecord& e : edges_)
        line_.text("EDGE ")
            .number(numbers_[static_cast<std::size_t>(e.low)])
            .text(",")
            .number(numbers_[static_cast<std::size_t>(e.high)])
            .text(",-1,-1,")
            .number(e.status)
            .write();
    for (std::size_t face : faces_) {
        const Vec3d& n = pm_.normals[face];
        line_.text("VECT ").fixed(n.x).text(",").fixed(n.y).text(",").fixed(n.z).write();
    }
    for (std::size_t k = 0; k < faces_.size(); ++k)
        line_.text("PGON 3,")
            .number(k + 1)
            .text(",0,")
            .number(signed_edge(k, 0))
            .text(",")
            .number(signed_edge(k, 1))
            .text(",")
            .number(signed_edge(k, 2))
            .write();
    line_.text("BODY -1").write();
}

} // namespace

// A new writer for each call, so vertex and edge numbers start again at 1 in each body.
void write_body(const Mesh3ds& mesh, const PreparedMesh& prepared, double smoothing, Int32 m) {
    BodyWriter(mesh, prepared, smoothing).write(m);
}

} // namespace gdl3d
