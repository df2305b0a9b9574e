#pragma once
// The DXF document and its reader. `Reader::load` takes the bytes of an ASCII DXF drawing and
// reads them into header, tables, blocks and model-space entities.
//
// Untrusted input: every byte is reached through `read_pair`, which never reads past the end of
// the copy; counts from the file are checked against the bytes left before they size anything;
// block nesting is resolved with an explicit stack. No exception leaves `load`; any failure
// (truncation, memory, unresolved or circular block references) is the result false.

#include "SimpleDxf/Entity.hpp"
#include "SimpleDxf/Tables.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SimpleDxf {

// One group pair: the trimmed code line and the trimmed value line, as the file's bytes. Both
// are views into the reader's byte copy, replaced by each read; a reader that keeps a value (a
// name, a text) keeps its own copy. `line` is the file's line number (from 1) of the code line;
// at the end of the data, the line after the last.
struct GroupPair {
    std::string_view code;
    std::string_view value;
    std::int32_t line = 0;
};

// Trims the six ASCII white-space characters from both ends of a NUL-terminated text in place;
// returns where the trimmed text begins.
char* trim_space(char* text);

// The same trimming on a view (no NUL handling): the part of `text` without white space at its ends.
std::string_view trim_space(std::string_view text);

using BlockMap = std::map<std::string, std::unique_ptr<Block>>;

class Reader {
public:
    // Longest line the reader takes; longer lines are split after this many characters.
    static constexpr std::size_t max_line = 1024;

    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads the drawing; false when it ends before "0"/"EOF", a section cannot be read, memory
    // runs out, the data is 2^31 bytes or more, or block resolution fails (see failure_text).
    // Pass an rvalue to hand the bytes over without a copy.
    bool load(std::vector<unsigned char> bytes);

    // Reads the next pair into `pair`; false (and both texts empty) at the end of the data.
    bool read_pair();
    bool read_sections();

    bool read_header();
    bool read_tables();
    bool read_ltype_table();
    bool read_layer_table();
    bool read_style_table();
    bool read_appid_table();

    bool read_blocks();
    bool read_entities();
    bool read_block(Block& block);
    bool read_insert(Insert& entity);
    bool read_line(Line& entity);
    bool read_circle(Circle& entity);
    bool read_arc(Arc& entity);
    bool read_point(Point& entity);
    bool read_text(Text& entity);
    bool read_polyline(Polyline& entity);
    bool read_lwpolyline(Polyline& entity);
    bool read_vertex(Vertex& entity);

    // Binds INSERTs to blocks, classifies every entity and binds layers; false with
    // failure_text set on an unknown block name or a circular block reference.
    bool resolve_references();
    bool resolve_entity(Entity& entity);

    Header header;
    Tables tables;
    BlockMap blocks;
    EntityList entities;
    std::int32_t position = 0;
    std::vector<unsigned char> bytes;
    GroupPair pair;
    std::string failure_text;
    // Line of the file (from 1) at which the last load failed: the INSERT that the resolution
    // refused, or the pair at which reading stopped (the line after the last when the data ended).
    // 0 before a load and after a successful one.
    std::int32_t failure_line = 0;

private:
    // Exact-text code of the current pair as a number (-1 when it is not one of the canonical
    // texts "0".."999"), so readers can switch on it; "010" is not "10".
    int code_ = -1;
    // Line ends stepped over so far.
    std::int32_t lines_ = 0;

    // read_pair, inline for the section readers (PairScan.hpp).
    bool next_pair();

    bool is(int code, std::string_view value) const { return code_ == code && pair.value == value; }
    std::size_t bytes_left() const { return bytes.size() - static_cast<std::size_t>(position); }
    bool read_dispatch(EntityList& list, bool& handled);
    template <const auto& Table, class T> bool read_fields(T& target);
    template <const auto& Fields, class EntryT> bool read_table(Table<EntryT>& table, std::string_view type);
    bool pass_over_until_value(std::string_view value);
    bool read_header_point(Point3& point);
    bool read_vertex_sequence(Polyline& entity);
    bool read_mesh_slot(std::optional<std::vector<Vertex>>& array, std::int32_t index);
    // Mesh counts read but whose arrays are not made yet.
    struct MeshPending {
        bool m = false;
        bool n = false;
    };
    void make_mesh_arrays(Polyline& entity, MeshPending& pending);
    // Slots that the mesh counts of this load have claimed (see make_mesh_arrays).
    std::size_t mesh_slots_ = 0;
    bool read_lwpolyline_run(Polyline& entity, std::int32_t count);
    bool resolve_one(Entity& root);
    // One entity under resolution: the INSERT's block children are visited from `next`.
    struct Frame {
        Entity* entity;
        std::size_t next;
        bool marked;  // reached through an INSERT, so its mark goes to 2 when it is done
        Block* block; // the INSERT's block, once found
    };
    std::vector<Frame> resolve_stack_;
};

} // namespace SimpleDxf
