// The 2D / 3D classification of each entity kind.

#include "SimpleDxf/Entity.hpp"

#include <cmath>

namespace SimpleDxf {
namespace {

// Values at or below this magnitude count as zero.
constexpr double tolerance = 0.00001;

bool exceeds(double value) {
    return std::fabs(value) > tolerance;
}

bool tilted(const Point3& extrusion) {
    return exceeds(extrusion.x) || exceeds(extrusion.y) || exceeds(extrusion.z);
}

void set_class(Entity& e, bool three_d) {
    e.is_3d = three_d ? 1 : 0;
    e.is_2d = three_d ? 0 : 1;
}

} // namespace

// Any written extrusion component makes a circle, an arc or a point 3D, even (0, 0, 1).
void Circle::classify() {
    set_class(*this, tilted(extrusion));
}
void Arc::classify() {
    set_class(*this, tilted(extrusion));
}
void Point::classify() {
    set_class(*this, tilted(extrusion));
}

void Line::classify() {
    set_class(*this, tilted(extrusion) || exceeds(start.z - end.z));
}

// Bits 32 (3D polyline vertex) and 64 (polygon mesh vertex).
void Vertex::classify() {
    set_class(*this, (flags & 96) != 0);
}

void Polyline::classify() {
    if (mesh_m_vertices && mesh_m >= 1) {
        for (Vertex& v : *mesh_m_vertices)
            v.classify();
        if (mesh_n > 0 && mesh_n_vertices) {
            for (Vertex& v : *mesh_n_vertices)
                v.classify();
        }
        // A slot no VERTEX reached holds a vertex as made, which is 2D.
        set_class(*this, !mesh_m_vertices->empty() && (*mesh_m_vertices)[0].is_3d != 0);
    } else if (vertices.empty()) {
        is_2d = 0;
        is_3d = 0;
    } else {
        for (Vertex& v : vertices)
            v.classify();
        set_class(*this, vertices.front().is_3d != 0);
    }
}

void Insert::classify() {
    if (!block || block->entities.empty())
        return;
    if (block->resolved.done) {
        const BlockSummary& s = block->resolved;
        is_2d = static_cast<std::uint8_t>(is_2d | s.any_2d);
        is_3d = static_cast<std::uint8_t>(is_3d | s.any_3d);
        all_2d = static_cast<std::uint8_t>(all_2d & s.all_2d);
        all_3d = static_cast<std::uint8_t>(all_3d & s.all_3d);
        return;
    }
    for (const auto& e : block->entities) {
        is_2d = static_cast<std::uint8_t>(is_2d | e->is_2d);
        is_3d = static_cast<std::uint8_t>(is_3d | e->is_3d);
        all_2d = static_cast<std::uint8_t>(all_2d & e->is_2d);
        all_3d = static_cast<std::uint8_t>(all_3d & e->is_3d);
    }
}

void Text::classify() {}

} // namespace SimpleDxf
