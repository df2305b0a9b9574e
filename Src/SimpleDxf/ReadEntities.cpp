// Readers of the BLOCKS and ENTITIES sections and of the simple entity kinds.

#include "SimpleDxf/PairScan.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

namespace SimpleDxf {
namespace {

// Sets one coordinate of `point` when `code` is base, base + 10 or base + 20 (x, y, z).
bool set_coordinate(Point3& point, int code, int base, std::string_view value) {
    if (code == base)
        point.x = to_double(value);
    else if (code == base + 10)
        point.y = to_double(value);
    else if (code == base + 20)
        point.z = to_double(value);
    else
        return false;
    return true;
}

} // namespace

// Runs `store(code, value)` on every pair after the start pair up to the next code-0 pair.
#define SIMPLEDXF_READ_BODY(store)                                                                           \
    for (;;) {                                                                                               \
        if (!next_pair())                                                                                    \
            return false;                                                                                    \
        if (code_ == 0)                                                                                      \
            return true;                                                                                     \
        store;                                                                                               \
    }

bool Reader::read_line(Line& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.name = pair.value;
        else if (!set_coordinate(e.start, code_, 10, pair.value) &&
                 !set_coordinate(e.end, code_, 11, pair.value))
            set_coordinate(e.extrusion, code_, 210, pair.value);
    })
}

bool Reader::read_circle(Circle& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.name = pair.value;
        else if (code_ == 40)
            e.radius = to_double(pair.value);
        else if (code_ == 39)
            e.thickness = to_double(pair.value);
        else if (!set_coordinate(e.center, code_, 10, pair.value))
            set_coordinate(e.extrusion, code_, 210, pair.value);
    })
}

bool Reader::read_arc(Arc& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.name = pair.value;
        else if (code_ == 40)
            e.radius = to_double(pair.value);
        else if (code_ == 39)
            e.thickness = to_double(pair.value);
        else if (code_ == 50)
            e.start_angle = to_double(pair.value);
        else if (code_ == 51)
            e.end_angle = to_double(pair.value);
        else if (!set_coordinate(e.center, code_, 10, pair.value))
            set_coordinate(e.extrusion, code_, 210, pair.value);
    })
}

bool Reader::read_point(Point& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.name = pair.value;
        else if (code_ == 39)
            e.thickness = to_double(pair.value);
        else if (!set_coordinate(e.position, code_, 10, pair.value))
            set_coordinate(e.extrusion, code_, 210, pair.value);
    })
}

bool Reader::read_text(Text& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.name = pair.value;
        else if (code_ == 1)
            e.text = pair.value;
        else
            set_coordinate(e.position, code_, 10, pair.value);
    })
}

bool Reader::read_insert(Insert& e) {
    SIMPLEDXF_READ_BODY({
        if (code_ == 8)
            e.layer_name = pair.value;
        else if (code_ == 2)
            e.block_name = pair.value;
        else if (code_ == 41)
            e.scale.x = to_double(pair.value);
        else if (code_ == 42)
            e.scale.y = to_double(pair.value);
        else if (code_ == 43)
            e.scale.z = to_double(pair.value);
        else
            set_coordinate(e.position, code_, 10, pair.value);
    })
}

#undef SIMPLEDXF_READ_BODY

namespace {

template <class KindT, class ReadFn> bool read_kind(Reader& reader, EntityList& list, ReadFn read) {
    auto entity = std::make_unique<KindT>();
    if (!(reader.*read)(*entity))
        return false; // the unfinished entity is destroyed here
    list.push_back(std::move(entity));
    return true;
}

} // namespace

// When the current pair starts one of the eight kinds, reads it into `list` and sets `handled`.
// False when its reader fails.
bool Reader::read_dispatch(EntityList& list, bool& handled) {
    handled = true;
    const std::string_view name = pair.value;
    if (name == "LINE")
        return read_kind<Line>(*this, list, &Reader::read_line);
    if (name == "LWPOLYLINE")
        return read_kind<Polyline>(*this, list, &Reader::read_lwpolyline);
    if (name == "POLYLINE")
        return read_kind<Polyline>(*this, list, &Reader::read_polyline);
    if (name == "TEXT")
        return read_kind<Text>(*this, list, &Reader::read_text);
    if (name == "INSERT")
        return read_kind<Insert>(*this, list, &Reader::read_insert);
    if (name == "CIRCLE")
        return read_kind<Circle>(*this, list, &Reader::read_circle);
    if (name == "ARC")
        return read_kind<Arc>(*this, list, &Reader::read_arc);
    if (name == "POINT")
        return read_kind<Point>(*this, list, &Reader::read_point);
    handled = false;
    return true;
}

bool Reader::read_entities() {
    entities = EntityList{};
    if (!next_pair())
        return false;
    for (;;) {
        if (code_ == 0) {
            if (pair.value == "ENDSEC")
                return true;
            bool handled = false;
            if (!read_dispatch(entities, handled))
                return false;
            if (handled)
                continue; // the pair that ended the entity is current
        }
        if (!next_pair())
            return false;
    }
}

// The block's own codes come before its first entity. Once an entity has started, pairs at this
// level belong to an entity of a kind that is not kept (a HATCH's pattern name "2"/"SOLID", say)
// and must not rename or move the block.
bool Reader::read_block(Block& block) {
    if (!next_pair())
        return false;
    bool in_body = false;
    for (;;) {
        if (code_ == 0) {
            if (pair.value == "ENDBLK")
                return true;
            in_body = true;
            bool handled = false;
            if (!read_dispatch(block.entities, handled))
                return false;
            if (handled)
                continue;
        } else if (in_body) {
            // data of an entity that is passed over
        } else if (code_ == 8) {
            block.layer_name = pair.value;
        } else if (code_ == 2) {
            block.name = pair.value;
        } else if (code_ == 70) {
            block.flags = to_int(pair.value);
        } else {
            set_coordinate(block.base_point, code_, 10, pair.value);
        }
        if (!next_pair())
            return false;
    }
}

bool Reader::read_blocks() {
    blocks = BlockMap{};
    if (!next_pair())
        return false;
    for (;;) {
        if (is(0, "ENDSEC"))
            return true;
        if (is(0, "BLOCK")) {
            auto block = std::make_unique<Block>();
            if (!read_block(*block))
                return false;
            // The first definition of a name stays; a later one is destroyed with its entities.
            std::string name = block->name;
            blocks.try_emplace(std::move(name), std::move(block));
        }
        if (!next_pair())
            return false;
    }
}

} // namespace SimpleDxf
