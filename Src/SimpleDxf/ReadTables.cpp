// Readers of the HEADER and TABLES sections.

#include "SimpleDxf/Fields.hpp"
#include "SimpleDxf/PairScan.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

namespace SimpleDxf {
namespace {

// What the header keeps of a point variable and the table entries of their fields; every other
// code is passed over.
constexpr auto header_point_fields =
    fields_of<Point3>(number(10, &Point3::x), number(20, &Point3::y), number(30, &Point3::z));
// Each code-49 pair appends one element to dash_lengths, so three such pairs give three lengths.
// The count from code 73 is stored as read and is not compared with that number.
constexpr auto line_type_fields = fields_of<LineType>(
    text(2, &LineType::name), integer(70, &LineType::flags), text(3, &LineType::description),
    integer(72, &LineType::alignment), integer(73, &LineType::dash_count),
    number(40, &LineType::pattern_length), numbers(49, &LineType::dash_lengths));
constexpr auto layer_fields = fields_of<Layer>(text(2, &Layer::name), integer(70, &Layer::flags),
                                               integer(62, &Layer::color), text(6, &Layer::line_type));
constexpr auto text_style_fields = fields_of<TextStyle>(
    text(2, &TextStyle::name), integer(70, &TextStyle::flags), number(40, &TextStyle::fixed_height),
    number(41, &TextStyle::width_factor), number(50, &TextStyle::oblique_angle),
    integer(71, &TextStyle::generation_flags), number(42, &TextStyle::last_height),
    text(3, &TextStyle::font_file), text(4, &TextStyle::big_font_file));
constexpr auto app_id_fields = fields_of<AppId>(text(2, &AppId::name), integer(70, &AppId::flags));

} // namespace

// Codes 10, 20, 30 of one header point, up to the next code-9 or code-0 pair.
bool Reader::read_header_point(Point3& point) {
    // Steps off the code-9 pair that names the variable; with it still current the loop below
    // would end at once and read no coordinate.
    if (!next_pair())
        return false;
    // The pair that ends the point stays current for read_header to test. A coordinate without a
    // pair keeps the value it had.
    while (code_ != 9 && code_ != 0) {
        store_field<header_point_fields>(point, code_, pair.value);
        if (!next_pair())
            return false;
    }
    return true;
}

// A code-9 pair names a variable and the pairs after it hold its value. A branch that reads a
// value leaves the next code-9 or code-0 pair current and returns to the tests without advancing;
// other pairs are stepped over one at a time. If the data ends before ENDSEC the result is false,
// and what was read so far stays in `header`.
bool Reader::read_header() {
    if (!next_pair())
        return false;
    header = Header{};
    for (;;) {
        if (is(0, "ENDSEC"))
            return true;
        if (is(9, "$ACADVER")) {
            do {
                if (!next_pair())
                    return false;
            } while (code_ != 1 && code_ != 9);
            header.version = pair.value;
            // A code-9 pair found here is the next header variable, handled by the loop.
            while (code_ != 9 && code_ != 0) {
                if (!next_pair())
                    return false;
            }
            continue;
        }
        if (code_ == 9) {
            // Stays null for a variable that is not kept; its value pairs are then passed over by
            // the loop, as their codes match no test.
            Point3* point = nullptr;
            if (pair.value == "$INSBASE")
                point = &header.insertion_base;
            else if (pair.value == "$EXTMIN")
                point = &header.extents_min;
            else if (pair.value == "$EXTMAX")
                point = &header.extents_max;
            if (point) {
                if (!read_header_point(*point))
                    return false;
                // The pair that ended the point is already the next variable or the section's end,
                // so advancing here would lose it.
                continue;
            }
        }
        if (!next_pair())
            return false;
    }
}

// The procedure shared by the four table readers; `type` is the entry's name ("LAYER" ...),
// `Fields` what an entry keeps.
template <const auto& Fields, class EntryT>
bool Reader::read_table(Table<EntryT>& table, std::string_view type) {
    if (!next_pair())
        return false;
    // A second table of the same type in one section therefore replaces the entries of the first
    // instead of adding to them.
    table.entries.clear();
    for (;;) {
        if (is(0, "ENDTAB"))
            return true;
        // The count is only stored; it neither sizes the table nor limits the reading. A code 70
        // inside an entry is taken by the inner loop and goes to the entry's flags.
        if (code_ == 70) {
            table.count = to_int(pair.value);
        } else if (code_ == 0 && pair.value == type) {
            EntryT entry;
            if (!next_pair())
                return false;
            // The code-0 pair that ends an entry stays current, so with two LAYER entries in a row
            // it starts the second one. An entry joins the table only after this pair is seen; if
            // the data ends first, the entry is dropped.
            while (code_ != 0) {
                store_field<Fields>(entry, code_, pair.value);
                if (!next_pair())
                    return false;
            }
            // The first entry of a name stays; try_emplace leaves a later one unmoved.
            std::string name = entry.name;
            // The key is a copy of its own because `entry` is moved from in the same call.
            table.entries.try_emplace(std::move(name), std::move(entry));
            continue;
        }
        if (!next_pair())
            return false;
    }
}

bool Reader::read_ltype_table() {
    return read_table<line_type_fields>(tables.line_types, "LTYPE");
}

bool Reader::read_layer_table() {
    return read_table<layer_fields>(tables.layers, "LAYER");
}

bool Reader::read_style_table() {
    return read_table<text_style_fields>(tables.text_styles, "STYLE");
}

bool Reader::read_appid_table() {
    return read_table<app_id_fields>(tables.app_ids, "APPID");
}

bool Reader::read_tables() {
    if (!next_pair())
        return false;
    tables = Tables{};
    for (;;) {
        if (is(0, "ENDSEC"))
            return true;
        if (is(0, "TABLE")) {
            do {
                if (!next_pair())
                    return false;
            } while (code_ != 2);
            // Stays true for a table name not listed below; the outer loop then steps through that
            // table's pairs until the next TABLE or ENDSEC.
            bool read = true;
            if (pair.value == "LTYPE")
                read = read_ltype_table();
            else if (pair.value == "LAYER")
                read = read_layer_table();
            else if (pair.value == "STYLE")
                read = read_style_table();
            else if (pair.value == "APPID")
                read = read_appid_table();
            else if (pair.value == "BLOCK_RECORD" || pair.value == "DIMSTYLE" || pair.value == "UCS" ||
                     pair.value == "VIEW" || pair.value == "VPORT")
                read = pass_over_until_value("ENDTAB");
            if (!read)
                return false;
        }
        // After read_table the current pair is ENDTAB, and this moves past it.
        if (!next_pair())
            return false;
    }
}

} // namespace SimpleDxf
