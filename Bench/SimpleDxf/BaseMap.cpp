/*
 * Writes DXF drawings to disk through the DxfPairs writer. Both entry points open the file, start
 * a new Random from the same fixed state, write whole sections in order and finish the writer
 * before closing the file. Layers, sizes and coordinates are drawn from that one Random stream, so
 * adding, removing or reordering a draw changes everything written after it. The base map cycles
 * through sixteen entity cases, while the block map repeats one large block.
 */
#include "BaseMap.hpp"

#include "DxfPairs.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {
namespace {

// Entities pick a row with below(7), so the table's length and that literal must change together.
// The same holds for block_names and below(3).
const writers::DxfPairs::Layer layers[] = {{"Veg", 1},    {"Bygning", 2}, {"Vann", 3},   {"Hoydekurve", 4},
                                           {"Gjerde", 5}, {"Tekst", 6},   {"Diverse", 7}};
const char* const block_names[] = {"Tre", "Kum", "Stolpe"};

// A small linear congruential generator, so every run writes the same drawing.
class Random {
public:
    double next() {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 fit a double exactly and give a value from 0 up to but
        // not including 1.
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    // Truncation gives 0 to n - 1: with n = 7, a draw of 0.99 becomes 6.93 and then 6. As next()
    // stays below 1, the result can index a table of n rows.
    int below(int n) { return static_cast<int>(next() * n); }

private:
    std::uint64_t state_ = 0x5EED;
};

// The bench's drawing is R2000 style: handles, the AcDbEntity marker and the subclass of each
// entity.
class Writer : public writers::DxfPairs {
public:
    explicit Writer(std::FILE* f) : DxfPairs(Version::R2000, f) {}
    // Hides the base method to add the subclass marker right after the common pairs, so the
    // entity's own pairs must follow this call.
    void entity(const char* name, const char* layer, const char* subclass) {
        DxfPairs::entity(name, layer);
        pair(100, subclass);
    }
};

// Map coordinates of a Norwegian local grid: large eastings and northings, heights up to 400 m.
struct Area {
    double east(Random& r) const { return 598000.0 + r.next() * 4000.0; }
    double north(Random& r) const { return 6640000.0 + r.next() * 4000.0; }
    double height(Random& r) const { return r.next() * 400.0; }
};

void write_tables(Writer& w) {
    w.begin_section("TABLES");
    w.linetype_table();
    w.layer_table(layers);
    w.end_section();
}

void write_blocks(Writer& w) {
    w.begin_section("BLOCKS");
    // The blocks differ only in name: a circle of radius 0.5 and a line along its diameter,
    // centred on the insertion point.
    for (const char* name : block_names) {
        w.begin_block(name);
        w.entity("CIRCLE", "0", "AcDbCircle");
        w.xyz(10, 0, 0, 0);
        w.real(40, 0.5);
        w.entity("LINE", "0", "AcDbLine");
        w.xyz(10, -0.5, 0, 0);
        w.xyz(11, 0.5, 0, 0);
        w.end_block();
    }
    w.end_section();
}

// Writes the old-style polyline: a POLYLINE header, one VERTEX entity per point and a closing
// SEQEND, all on the same layer.
void write_polyline(Writer& w, Random& r, const Area& a, bool three_d) {
    // This is the layer that gets written; the one write_entity drew before the call only advances
    // the stream.
    const char* layer = layers[r.below(7)].name;
    w.entity("POLYLINE", layer, three_d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    w.pair(66, 1);
    w.xyz(10, 0, 0, 0);
    w.pair(70, three_d ? 8 : 0);
    const int n = 4 + r.below(13);
    double x = a.east(r), y = a.north(r);
    for (int v = 0; v < n; ++v) {
        w.entity("VERTEX", layer, "AcDbVertex");
        w.pair(100, three_d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        // Each step moves x and y by -5 up to 5, so the vertices stay close together. The starting
        // point itself is not written.
        x += r.next() * 10 - 5;
        y += r.next() * 10 - 5;
        w.xyz(10, x, y, three_d ? a.height(r) : 0.0);
        w.pair(70, three_d ? 32 : 0);
    }
    // SEQEND carries no subclass marker, hence the base method.
    w.DxfPairs::entity("SEQEND", layer);
}

// Takes 0 to 15, and the number of case labels sets the mix: 4 of 16 are LINEs, 3 are LWPOLYLINEs,
// and 15 falls to the INSERT. At scale 1 that makes 58000 / 16 = 3625 rounds, so 14500 LINEs and
// 3625 INSERTs.
void write_entity(Writer& w, Random& r, const Area& a, int which) {
    const char* layer = layers[r.below(7)].name;
    switch (which) {
    case 0:
    case 1:
    case 2:
    case 3:
        w.entity("LINE", layer, "AcDbLine");
        w.xyz(10, a.east(r), a.north(r), 0);
        w.xyz(11, a.east(r), a.north(r), 0);
        break;
    case 4:
    case 5:
    case 6: {
        w.entity("LWPOLYLINE", layer, "AcDbPolyline");
        const int n = 4 + r.below(17);
        // The announced count, 4 to 20, must equal the number of 10/20 pairs the loop writes.
        w.pair(90, n);
        w.pair(70, r.below(2));
        w.real(43, 0.0);
        double x = a.east(r), y = a.north(r);
        for (int v = 0; v < n; ++v) {
            x += r.next() * 10 - 5;
            y += r.next() * 10 - 5;
            w.real(10, x);
            w.real(20, y);
        }
        break;
    }
    case 7:
        write_polyline(w, r, a, false);
        break;
    case 8:
        write_polyline(w, r, a, true);
        break;
    case 9:
    case 10:
        w.entity("CIRCLE", layer, "AcDbCircle");
        w.xyz(10, a.east(r), a.north(r), 0);
        w.real(40, 0.5 + r.next() * 20);
        break;
    case 11:
        w.entity("ARC", layer, "AcDbCircle");
        w.xyz(10, a.east(r), a.north(r), 0);
        w.real(40, 0.5 + r.next() * 20);
        // An ARC is a circle part followed by its own subclass part, so the marker has to stand
        // between the radius and the angles.
        w.pair(100, "AcDbArc");
        w.real(50, r.next() * 360);
        w.real(51, r.next() * 360);
        break;
    case 12:
    case 13:
        w.entity("POINT", layer, "AcDbPoint");
        w.xyz(10, a.east(r), a.north(r), a.height(r));
        break;
    case 14:
        w.entity("TEXT", layer, "AcDbText");
        w.xyz(10, a.east(r), a.north(r), 0);
        w.real(40, 2.5);
        w.pair(1, "Storgata 12");
        w.pair(100, "AcDbText");
        break;
    default:
        w.entity("INSERT", layer, "AcDbBlockReference");
        w.pair(2, block_names[r.below(3)]);
        w.xyz(10, a.east(r), a.north(r), a.height(r));
        w.real(41, 1.0);
        w.real(42, 1.0);
        w.real(43, 1.0);
        break;
    }
}

} // namespace

std::size_t write_base_map(const std::string& path, int scale) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    Writer w(f);
    Random r;
    Area a;
    w.begin_header();
    // These corners repeat the ranges of Area and must change with them.
    w.header_point("$EXTMIN", 598000, 6640000, 0);
    w.header_point("$EXTMAX", 602000, 6644000, 400);
    w.end_section();
    write_tables(w);
    write_blocks(w);
    w.begin_section("ENTITIES");
    // Counts top-level entities only; VERTEX and SEQEND records and the contents of blocks are
    // left out.
    const std::size_t count = static_cast<std::size_t>(58000) * static_cast<std::size_t>(scale);
    for (std::size_t i = 0; i < count; ++i)
        write_entity(w, r, a, static_cast<int>(i % 16));
    w.end_section();
    w.end_file();
    w.finish();
    std::fclose(f);
    return count;
}

std::size_t write_block_map(const std::string& path, std::size_t bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    Writer w(f);
    Random r;
    Area a;
    // A LINE here is about 110 bytes, an INSERT about 128: half the bytes each.
    const std::size_t lines = bytes / 2 / 110;
    // For 1000000 bytes this gives 4545 LINEs in the block and 3906 INSERTs. Expanded in full that
    // would be over 17 million lines, so the drawing shows whether a reader's work follows the
    // file size or the product.
    const std::size_t inserts = bytes / 2 / 128;
    w.begin_section("BLOCKS");
    w.begin_block("Detalj");
    for (std::size_t i = 0; i < lines; ++i) {
        w.entity("LINE", layers[r.below(7)].name, "AcDbLine");
        w.xyz(10, r.next() * 10, r.next() * 10, 0);
        w.xyz(11, r.next() * 10, r.next() * 10, 0);
    }
    w.end_block();
    w.end_section();
    w.begin_section("ENTITIES");
    for (std::size_t i = 0; i < inserts; ++i) {
        w.entity("INSERT", layers[r.below(7)].name, "AcDbBlockReference");
        w.pair(2, "Detalj");
        w.xyz(10, a.east(r), a.north(r), a.height(r));
    }
    w.end_section();
    w.end_file();
    w.finish();
    std::fclose(f);
    return inserts;
}

} // namespace bench
