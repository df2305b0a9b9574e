// Readers of POLYLINE (with its VERTEX entities), LWPOLYLINE and VERTEX.

#include "SimpleDxf/Fields.hpp"
#include "SimpleDxf/PairScan.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

#include <algorithm>
#include <new>

namespace SimpleDxf {
namespace {

// Fewest bytes that one more VERTEX read can take: a code-0 pair "0", line end, empty value,
// line end. A mesh count needing more bytes than are left can never be filled.
constexpr std::size_t min_vertex_bytes = 3;
// Fewest bytes of one LWPOLYLINE vertex: "10", line end, empty value, line end, and the same for 20
// (the last may end at the end of the data without its line ends).
constexpr std::size_t min_lw_vertex_bytes = 6;
// Reserve at most this many LWPOLYLINE vertices up front; more grow as they are read.
constexpr std::size_t max_reserve = 4096;

// What a VERTEX keeps, and what a POLYLINE and an LWPOLYLINE keep besides the codes their readers
// handle themselves (the mesh counts, the vertex count and run); every other code is passed over,
// code 74 among them.
constexpr auto vertex_fields =
    fields_of<Vertex>(text(8, &Vertex::layer_name), integer(70, &Vertex::flags), point(10, &Vertex::position),
                      integer(62, &Vertex::color), optional_integer(71, &Vertex::face_1),
                      optional_integer(72, &Vertex::face_2), optional_integer(73, &Vertex::face_3));
constexpr auto polyline_fields = fields_of<Polyline>(
    text(8, &Polyline::layer_name), integer(70, &Polyline::flags), point(10, &Polyline::position));
constexpr auto lwpolyline_fields =
    fields_of<Polyline>(text(8, &Polyline::layer_name), integer(70, &Polyline::flags));

// A mesh count from a code-71/72 value, checked: negative is no array; a count the rest of the
// data cannot fill is refused as memory exhaustion is. The array itself is made later, once.
void set_mesh_count(std::int32_t& count, bool& pending, std::optional<std::vector<Vertex>>& array,
                    std::int32_t value, std::size_t bytes_left) {
    if (value < 0) {
        count = 0;
        pending = false;
        array.reset();
        return;
    }
    if (static_cast<std::size_t>(value) > bytes_left / min_vertex_bytes + 1)
        throw std::bad_alloc();
    count = value;
    pending = true;
}

} // namespace

bool Reader::read_vertex(Vertex& v) {
    v.line = pair.line;
    return read_fields<vertex_fields>(v);
}

// One mesh slot read: slot `index` of `array` (made when the read first reaches it), or a scratch
// vertex when the count came without an array.
bool Reader::read_mesh_slot(std::optional<std::vector<Vertex>>& array, std::int32_t index) {
    if (!array) {
        Vertex scratch;
        return read_vertex(scratch);
    }
    const std::size_t slot = static_cast<std::size_t>(index);
    if (slot == array->size())
        array->emplace_back();
    return read_vertex((*array)[slot]);
}

// The VERTEX entities after a POLYLINE, starting at "0"/"VERTEX": into the mesh slots when
// counts are given, otherwise into `vertices` up to "SEQEND". A mesh slot read never starts at
// "0"/"SEQEND": a polygon mesh has M x N vertices, not a multiple of M + N, so the sequence ends
// there as a plain list does and the SEQEND is taken by the polyline.
bool Reader::read_vertex_sequence(Polyline& e) {
    // Both counts are non-negative and bounded by the data, so the sum cannot overflow.
    const std::int64_t mesh_total = std::int64_t{e.mesh_m} + e.mesh_n;
    if (mesh_total != 0) {
        for (std::int32_t i = 0; i < e.mesh_m; ++i) {
            if (pair.value == "SEQEND")
                return true;
            if (!read_mesh_slot(e.mesh_m_vertices, i))
                return false;
        }
        for (std::int32_t i = 0; i < e.mesh_n; ++i) {
            if (pair.value == "SEQEND")
                return true;
            if (!read_mesh_slot(e.mesh_n_vertices, i))
                return false;
        }
        return true;
    }
    while (pair.value != "SEQEND") {
        if (!read_vertex(e.vertices.emplace_back()))
            return false;
    }
    return true;
}

// Starts the mesh arrays whose counts were read since they were last started. Their slots are
// made only as VERTEX reads reach them, so they cost what the drawing's own vertices cost. The
// counts are still checked: every slot claimed in one load must be fillable by its own VERTEX read
// of at least min_vertex_bytes, so the claims of a whole drawing come to at most
// bytes / min_vertex_bytes slots; beyond that the read fails as memory exhaustion does. Repeated
// counts in one entity therefore claim only once.
void Reader::make_mesh_arrays(Polyline& e, MeshPending& pending) {
    auto make = [this](std::int32_t count, std::optional<std::vector<Vertex>>& array) {
        const std::size_t slots = static_cast<std::size_t>(count);
        if (slots > bytes.size() / min_vertex_bytes + 1 - mesh_slots_)
            throw std::bad_alloc();
        mesh_slots_ += slots;
        array.emplace();
    };
    if (pending.m)
        make(e.mesh_m, e.mesh_m_vertices);
    if (pending.n)
        make(e.mesh_n, e.mesh_n_vertices);
    pending = MeshPending{};
}

bool Reader::read_polyline(Polyline& e) {
    e.kind = 1;
    MeshPending pending;
    if (!next_pair())
        return false;
    for (;;) {
        switch (code_) {
        case 0:
            make_mesh_arrays(e, pending);
            if (pair.value != "VERTEX")
                return true;
            if (!read_vertex_sequence(e))
                return false;
            break;
        case 71:
            set_mesh_count(e.mesh_m, pending.m, e.mesh_m_vertices, to_int(pair.value), bytes_left());
            break;
        case 72:
            set_mesh_count(e.mesh_n, pending.n, e.mesh_n_vertices, to_int(pair.value), bytes_left());
            break;
        default:
            store_field<polyline_fields>(e, code_, pair.value);
            break;
        }
        if (code_ == 0 && pair.value != "SEQEND")
            continue;
        if (!next_pair())
            return false;
    }
}

// One vertex run from a code-10 pair: code 10 starts a vertex with its x, code 20 gives its y
// and appends it; other codes (widths, bulges, ids) are passed over. The run ends after `count`
// vertices, leaving the last code-20 pair current, or at a code-0 pair, which it leaves current.
bool Reader::read_lwpolyline_run(Polyline& e, std::int32_t count) {
    if (count <= 0)
        return true;
    if (e.vertices.empty())
        e.vertices.reserve(std::min(static_cast<std::size_t>(count), max_reserve));
    std::int32_t taken = 0;
    bool started = false;
    double x = 0.0;
    for (;;) {
        if (code_ == 0)
            return true;
        if (code_ == 10) {
            started = true;
            x = to_double(pair.value);
        } else if (code_ == 20 && started) {
            Vertex& v = e.vertices.emplace_back();
            v.position.x = x;
            v.position.y = to_double(pair.value);
            started = false;
            if (++taken == count)
                return true;
        }
        if (!next_pair())
            return false;
    }
}

bool Reader::read_lwpolyline(Polyline& e) {
    e.kind = 2;
    std::int32_t count = 0;
    if (!next_pair())
        return false;
    for (;;) {
        switch (code_) {
        case 0:
            return true;
        case 90:
            count = to_int(pair.value);
            // A count of vertices the rest of the data cannot hold is refused as memory
            // exhaustion is, before it sizes anything.
            if (count > 0 && static_cast<std::size_t>(count) > bytes_left() / min_lw_vertex_bytes + 1)
                throw std::bad_alloc();
            break;
        case 10:
            if (!read_lwpolyline_run(e, count))
                return false;
            break;
        default:
            store_field<lwpolyline_fields>(e, code_, pair.value);
            break;
        }
        if (code_ == 0)
            continue;
        if (!next_pair())
            return false;
    }
}

} // namespace SimpleDxf
