// Readers of the BLOCKS and ENTITIES sections and of the simple entity kinds.

#include "SimpleDxf/Fields.hpp"
#include "SimpleDxf/PairScan.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

namespace SimpleDxf {
namespace {

// What each simple kind keeps; every other code is passed over.
constexpr auto line_fields =
    fields_of<Line>(text(8, &Line::layer_name), text(2, &Line::name), point(10, &Line::start),
                    point(11, &Line::end), point(210, &Line::extrusion));
constexpr auto circle_fields = fields_of<Circle>(text(8, &Circle::layer_name), text(2, &Circle::name),
                                                 number(40, &Circle::radius), number(39, &Circle::thickness),
                                                 point(10, &Circle::center), point(210, &Circle::extrusion));
constexpr auto arc_fields =
    fields_of<Arc>(text(8, &Arc::layer_name), text(2, &Arc::name), number(40, &Arc::radius),
                   number(39, &Arc::thickness), number(50, &Arc::start_angle), number(51, &Arc::end_angle),
                   point(10, &Arc::center), point(210, &Arc::extrusion));
constexpr auto point_fields =
    fields_of<Point>(text(8, &Point::layer_name), text(2, &Point::name), number(39, &Point::thickness),
                     point(10, &Point::position), point(210, &Point::extrusion));
constexpr auto text_fields = fields_of<Text>(text(8, &Text::layer_name), text(2, &Text::name),
                                             text(1, &Text::text), point(10, &Text::position));
constexpr auto insert_fields = fields_of<Insert>(text(8, &Insert::layer_name), text(2, &Insert::block_name),
                                                 point(10, &Insert::position), factors(41, &Insert::scale));
// A block's own codes, taken before its first entity.
constexpr auto block_fields = fields_of<Block>(text(8, &Block::layer_name), text(2, &Block::name),
                                               integer(70, &Block::flags), point(10, &Block::base_point));

} // namespace

bool Reader::read_line(Line& e) {
    return read_fields<line_fields>(e);
}

bool Reader::read_circle(Circle& e) {
    return read_fields<circle_fields>(e);
}

bool Reader::read_arc(Arc& e) {
    return read_fields<arc_fields>(e);
}

bool Reader::read_point(Point& e) {
    return read_fields<point_fields>(e);
}

bool Reader::read_text(Text& e) {
    return read_fields<text_fields>(e);
}

bool Reader::read_insert(Insert& e) {
    return read_fields<insert_fields>(e);
}

namespace {

// Makes an entity of the kind, notes the line of its start pair and reads it into `list`.
template <class KindT, bool (Reader::*Read)(KindT&)> bool read_kind(Reader& reader, EntityList& list) {
    auto entity = std::make_unique<KindT>();
    entity->line = reader.pair.line;
    if (!(reader.*Read)(*entity))
        return false; // the unfinished entity is destroyed here
    list.push_back(std::move(entity));
    return true;
}

// The eight kinds by the name of their start pair, the most frequent first.
struct KindReader {
    std::string_view name;
    bool (*read)(Reader&, EntityList&);
};
constexpr KindReader kind_readers[] = {
    {"LINE", &read_kind<Line, &Reader::read_line>},
    {"LWPOLYLINE", &read_kind<Polyline, &Reader::read_lwpolyline>},
    {"POLYLINE", &read_kind<Polyline, &Reader::read_polyline>},
    {"TEXT", &read_kind<Text, &Reader::read_text>},
    {"INSERT", &read_kind<Insert, &Reader::read_insert>},
    {"CIRCLE", &read_kind<Circle, &Reader::read_circle>},
    {"ARC", &read_kind<Arc, &Reader::read_arc>},
    {"POINT", &read_kind<Point, &Reader::read_point>},
};

} // namespace

// When the current pair starts one of the eight kinds, reads it into `list` and sets `handled`.
// False when its reader fails.
bool Reader::read_dispatch(EntityList& list, bool& handled) {
    for (const KindReader& kind : kind_readers) {
        if (pair.value == kind.name) {
            handled = true;
            return kind.read(*this, list);
        }
    }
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
        } else if (!in_body) {
            // (after the first entity: data of an entity that is passed over)
            store_field<block_fields>(block, code_, pair.value);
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
