/*
 * Reduces a loaded drawing to one text line that can be compared between runs. summary_line walks
 * the reader's entities once, raises a counter for the kinds it knows and adds the coordinates
 * that entity_sum picks out. The counts show how many entities were loaded, while the checksum
 * reflects where they lie.
 */
#include "Dump.hpp"

#include <array>
#include <cstdio>

namespace dumpdxf {
namespace {

using namespace SimpleDxf;

double sum(const Point3& p) {
    return p.x + p.y + p.z;
}

double vertex_sum(const std::vector<Vertex>& vs) {
    double s = 0.0;
    for (const Vertex& v : vs)
        s += sum(v.position);
    return s;
}

// The checksum contribution of one entity: every point it carries, plus a circle's radius.
double entity_sum(const Entity& e) {
    // The type tag alone selects the cast and nothing checks it at run time, so an entity's tag
    // must match its real class.
    switch (e.type) {
    case EntityType::Polyline: {
        const auto& p = static_cast<const Polyline&>(e);
        double s = vertex_sum(p.vertices);
        if (p.mesh_m_vertices)
            s += vertex_sum(*p.mesh_m_vertices);
        if (p.mesh_n_vertices)
            s += vertex_sum(*p.mesh_n_vertices);
        return s;
    }
    case EntityType::Insert:
        return sum(static_cast<const Insert&>(e).position);
    case EntityType::Line:
        return sum(static_cast<const Line&>(e).start) + sum(static_cast<const Line&>(e).end);
    case EntityType::Circle:
        return sum(static_cast<const Circle&>(e).center) + static_cast<const Circle&>(e).radius;
    case EntityType::Arc:
        return sum(static_cast<const Arc&>(e).center) + static_cast<const Arc&>(e).radius;
    case EntityType::Point:
        return sum(static_cast<const Point&>(e).position);
    case EntityType::Text:
        return sum(static_cast<const Text&>(e).position);
    // Other kinds add nothing here, yet they still show in the entities total.
    default:
        return 0.0;
    }
}

} // namespace

std::string summary_line(const Reader& reader) {
    // LINE, CIRCLE, ARC, POINT, TEXT, INSERT, POLYLINE, LWPOLYLINE
    std::array<long, 8> counts{};
    double csum = 0.0;
    for (const auto& e : reader.entities) {
        switch (e->type) {
        case EntityType::Line:
            ++counts[0];
            break;
        case EntityType::Circle:
            ++counts[1];
            break;
        case EntityType::Arc:
            ++counts[2];
            break;
        case EntityType::Point:
            ++counts[3];
            break;
        case EntityType::Text:
            ++counts[4];
            break;
        case EntityType::Insert:
            ++counts[5];
            break;
        case EntityType::Polyline:
            // Both polyline forms share one entity type; kind 2 goes to the LWPOLYLINE counter and
            // the rest to POLYLINE.
            ++counts[static_cast<const Polyline&>(*e).kind == 2 ? 7 : 6];
            break;
        default:
            break;
        }
        // Doubles are added in document order, so a changed entity order can alter the last
        // digits.
        csum += entity_sum(*e);
    }
    char line[512];
    // With 17 significant digits the printed checksum reads back as the same double.
    std::snprintf(line, sizeof line,
                  "entities=%zu LINE=%ld CIRCLE=%ld ARC=%ld POINT=%ld TEXT=%ld INSERT=%ld POLYLINE=%ld "
                  "LWPOLYLINE=%ld blocks=%zu layers=%zu csum=%.17g",
                  reader.entities.size(), counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
                  counts[6], counts[7], reader.blocks.size(), reader.tables.layers.entries.size(), csum);
    return line;
}

} // namespace dumpdxf
