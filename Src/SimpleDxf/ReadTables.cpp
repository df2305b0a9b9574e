// Readers of the HEADER and TABLES sections.

#include "SimpleDxf/PairScan.hpp"
#include "SimpleDxf/Reader.hpp"
#include "shell/Numbers.hpp"

namespace SimpleDxf {

// Codes 10, 20, 30 of one header point, up to the next code-9 or code-0 pair.
bool Reader::read_header_point(Point3& point) {
    if (!next_pair())
        return false;
    while (code_ != 9 && code_ != 0) {
        if (code_ == 10)
            point.x = to_double(pair.value);
        else if (code_ == 20)
            point.y = to_double(pair.value);
        else if (code_ == 30)
            point.z = to_double(pair.value);
        if (!next_pair())
            return false;
    }
    return true;
}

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
                continue;
            }
        }
        if (!next_pair())
            return false;
    }
}

// The procedure shared by the four table readers; `type` is the entry's name ("LAYER" ...),
// `set_field(entry, code, value)` stores one pair of an entry.
template <class EntryT, class SetField>
bool Reader::read_table(Table<EntryT>& table, std::string_view type, SetField set_field) {
    if (!next_pair())
        return false;
    table.entries.clear();
    for (;;) {
        if (is(0, "ENDTAB"))
            return true;
        if (code_ == 70) {
            table.count = to_int(pair.value);
        } else if (code_ == 0 && pair.value == type) {
            EntryT entry;
            if (!next_pair())
                return false;
            while (code_ != 0) {
                set_field(entry, code_, pair.value);
                if (!next_pair())
                    return false;
            }
            // The first entry of a name stays; try_emplace leaves a later one unmoved.
            std::string name = entry.name;
            table.entries.try_emplace(std::move(name), std::move(entry));
            continue;
        }
        if (!next_pair())
            return false;
    }
}

bool Reader::read_ltype_table() {
    return read_table(tables.line_types, "LTYPE", [](LineType& e, int code, std::string_view v) {
        switch (code) {
        case 2:
            e.name = v;
            break;
        case 70:
            e.flags = to_int(v);
            break;
        case 3:
            e.description = v;
            break;
        case 72:
            e.alignment = to_int(v);
            break;
        case 73:
            e.dash_count = to_int(v);
            break;
        case 40:
            e.pattern_length = to_double(v);
            break;
        case 49:
            e.dash_lengths.push_back(to_double(v));
            break;
        default:
            break;
        }
    });
}

bool Reader::read_layer_table() {
    return read_table(tables.layers, "LAYER", [](Layer& e, int code, std::string_view v) {
        switch (code) {
        case 2:
            e.name = v;
            break;
        case 70:
            e.flags = to_int(v);
            break;
        case 62:
            e.color = to_int(v);
            break;
        case 6:
            e.line_type = v;
            break;
        default:
            break;
        }
    });
}

bool Reader::read_style_table() {
    return read_table(tables.text_styles, "STYLE", [](TextStyle& e, int code, std::string_view v) {
        switch (code) {
        case 2:
            e.name = v;
            break;
        case 70:
            e.flags = to_int(v);
            break;
        case 40:
            e.fixed_height = to_double(v);
            break;
        case 41:
            e.width_factor = to_double(v);
            break;
        case 50:
            e.oblique_angle = to_double(v);
            break;
        case 71:
            e.generation_flags = to_int(v);
            break;
        case 42:
            e.last_height = to_double(v);
            break;
        case 3:
            e.font_file = v;
            break;
        case 4:
            e.big_font_file = v;
            break;
        default:
            break;
        }
    });
}

bool Reader::read_appid_table() {
    return read_table(tables.app_ids, "APPID", [](AppId& e, int code, std::string_view v) {
        switch (code) {
        case 2:
            e.name = v;
            break;
        case 70:
            e.flags = to_int(v);
            break;
        default:
            break;
        }
    });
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
        if (!next_pair())
            return false;
    }
}

} // namespace SimpleDxf
