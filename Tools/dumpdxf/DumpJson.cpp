#include "Dump.hpp"

namespace dumpdxf {
namespace {

using nlohmann::json;
using namespace SimpleDxf;

json point(const Point3& p) {
    return json::array({p.x, p.y, p.z});
}

// An absent value becomes null, which keeps it apart from a stored 0.
json optional_int(const std::optional<std::int32_t>& v) {
    return v ? json(*v) : json(nullptr);
}

json vertex_json(const Vertex& v) {
    return {{"line", v.line},
            {"layer_name", v.layer_name},
            {"color", v.color},
            {"flags", v.flags},
            {"position", point(v.position)},
            {"face_1", optional_int(v.face_1)},
            {"face_2", optional_int(v.face_2)},
            {"face_3", optional_int(v.face_3)},
            {"is_2d", v.is_2d},
            {"is_3d", v.is_3d}};
}

// A list that was never set gives null, while one that is set but empty gives [].
json vertex_array(const std::optional<std::vector<Vertex>>& vs) {
    if (!vs)
        return nullptr;
    json out = json::array();
    for (const Vertex& v : *vs)
        out.push_back(vertex_json(v));
    return out;
}

const char* kind_name(const Entity& e) {
    switch (e.type) {
    case EntityType::Polyline:
        // Both forms share one entity type, so only kind tells them apart: 2 is the lightweight
        // form and any other value is printed as POLYLINE.
        return static_cast<const Polyline&>(e).kind == 2 ? "LWPOLYLINE" : "POLYLINE";
    case EntityType::Insert:
        return "INSERT";
    case EntityType::Line:
        return "LINE";
    case EntityType::Circle:
        return "CIRCLE";
    case EntityType::Arc:
        return "ARC";
    case EntityType::Point:
        return "POINT";
    case EntityType::Text:
        return "TEXT";
    // Every type without a case above gets this name, so a new entity type needs its own case here
    // and in add_kind_fields.
    default:
        return "VERTEX";
    }
}

// The casts are unchecked and trust e.type, so an entity's type must match the class it was
// created as. The fields go into the object that entity_json has begun; a key already in it would
// be overwritten.
void add_kind_fields(json& j, const Entity& e) {
    switch (e.type) {
    case EntityType::Polyline: {
        const auto& p = static_cast<const Polyline&>(e);
        j["flags"] = p.flags;
        j["position"] = point(p.position);
        j["mesh_m"] = p.mesh_m;
        j["mesh_n"] = p.mesh_n;
        j["mesh_m_vertices"] = vertex_array(p.mesh_m_vertices);
        j["mesh_n_vertices"] = vertex_array(p.mesh_n_vertices);
        json vs = json::array();
        // Unlike the two mesh lists this one is not optional, so without vertices it is an empty
        // array and not null.
        for (const Vertex& v : p.vertices)
            vs.push_back(vertex_json(v));
        j["vertices"] = std::move(vs);
        j["kind"] = p.kind;
        break;
    }
    case EntityType::Insert: {
        const auto& i = static_cast<const Insert&>(e);
        j["block_name"] = i.block_name;
        // Only whether the block was found is written, not its contents. These stand once under
        // "blocks", so many inserts of one block do not repeat them, and nested inserts cause no
        // recursion.
        j["block_resolved"] = i.block != nullptr;
        j["position"] = point(i.position);
        j["scale"] = point(i.scale);
        j["all_2d"] = i.all_2d;
        j["all_3d"] = i.all_3d;
        break;
    }
    case EntityType::Line: {
        const auto& l = static_cast<const Line&>(e);
        j["name"] = l.name;
        j["start"] = point(l.start);
        j["end"] = point(l.end);
        j["extrusion"] = point(l.extrusion);
        break;
    }
    case EntityType::Circle: {
        const auto& c = static_cast<const Circle&>(e);
        j["name"] = c.name;
        j["center"] = point(c.center);
        j["extrusion"] = point(c.extrusion);
        j["radius"] = c.radius;
        j["thickness"] = c.thickness;
        break;
    }
    case EntityType::Arc: {
        const auto& a = static_cast<const Arc&>(e);
        j["name"] = a.name;
        j["center"] = point(a.center);
        j["extrusion"] = point(a.extrusion);
        j["radius"] = a.radius;
        j["thickness"] = a.thickness;
        j["start_angle"] = a.start_angle;
        j["end_angle"] = a.end_angle;
        break;
    }
    case EntityType::Point: {
        const auto& p = static_cast<const Point&>(e);
        j["name"] = p.name;
        j["position"] = point(p.position);
        j["extrusion"] = point(p.extrusion);
        j["thickness"] = p.thickness;
        break;
    }
    case EntityType::Text: {
        const auto& t = static_cast<const Text&>(e);
        j["name"] = t.name;
        j["position"] = point(t.position);
        j["text"] = t.text;
        break;
    }
    // Nothing is added for other types; they keep just the common fields.
    default:
        break;
    }
}

json entity_json(const Entity& e) {
    json j = {{"entity", kind_name(e)},
              {"line", e.line},
              {"type", e.type},
              {"layer_name", e.layer_name},
              {"layer_resolved", e.layer != nullptr},
              {"color", e.color},
              {"resolve_state", e.resolve_state},
              {"is_2d", e.is_2d},
              {"is_3d", e.is_3d}};
    add_kind_fields(j, e);
    return j;
}

json entity_list(const EntityList& list) {
    json out = json::array();
    // Each element is dereferenced without a test, so the list must not hold null pointers.
    for (const auto& e : list)
        out.push_back(entity_json(*e));
    return out;
}

// The count is the one stored in the table, not the number of entries, so the output shows when
// they differ: a count of 5 with three entries prints 5 and an array of three. The fields function
// turns one entry into its object, and the map key is not printed.
template <class EntryT, class Fields> json table_json(const Table<EntryT>& table, Fields fields) {
    json entries = json::array();
    for (const auto& [name, entry] : table.entries)
        entries.push_back(fields(entry));
    return {{"count", table.count}, {"entries", std::move(entries)}};
}

json tables_json(const Tables& t) {
    json out;
    // As with the table's count, dash_count is the stored number and is not derived from
    // dash_lengths, so both are printed.
    out["line_types"] = table_json(t.line_types, [](const LineType& e) {
        return json{{"name", e.name},
                    {"flags", e.flags},
                    {"description", e.description},
                    {"alignment", e.alignment},
                    {"dash_count", e.dash_count},
                    {"pattern_length", e.pattern_length},
                    {"dash_lengths", e.dash_lengths}};
    });
    out["layers"] = table_json(t.layers, [](const Layer& e) {
        return json{{"name", e.name}, {"flags", e.flags}, {"color", e.color}, {"line_type", e.line_type}};
    });
    out["text_styles"] = table_json(t.text_styles, [](const TextStyle& e) {
        return json{{"name", e.name},
                    {"flags", e.flags},
                    {"fixed_height", e.fixed_height},
                    {"width_factor", e.width_factor},
                    {"oblique_angle", e.oblique_angle},
                    {"generation_flags", e.generation_flags},
                    {"last_height", e.last_height},
                    {"font_file", e.font_file},
                    {"big_font_file", e.big_font_file}};
    });
    out["app_ids"] = table_json(t.app_ids, [](const AppId& e) {
        return json{{"name", e.name}, {"flags", e.flags}};
    });
    return out;
}

} // namespace

json document_json(const Reader& reader, bool loaded) {
    json doc;
    doc["loaded"] = loaded;
    doc["failure_text"] = reader.failure_text;
    doc["failure_line"] = reader.failure_line;
    doc["header"] = {{"version", reader.header.version},
                     {"insertion_base", point(reader.header.insertion_base)},
                     {"extents_min", point(reader.header.extents_min)},
                     {"extents_max", point(reader.header.extents_max)}};
    doc["tables"] = tables_json(reader.tables);
    json blocks = json::array();
    for (const auto& [name, block] : reader.blocks) {
        blocks.push_back({{"name", block->name},
                          {"layer_name", block->layer_name},
                          {"flags", block->flags},
                          {"base_point", point(block->base_point)},
                          {"entities", entity_list(block->entities)}});
    }
    doc["blocks"] = std::move(blocks);
    doc["entities"] = entity_list(reader.entities);
    return doc;
}

} // namespace dumpdxf
