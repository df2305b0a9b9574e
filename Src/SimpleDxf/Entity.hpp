#pragma once
// The entity model of the DXF reader: eight kinds under one base, plus the block that owns entities.

#include "SimpleDxf/Tables.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SimpleDxf {

struct Block;

// Base of every kind. `type` says which kind an entity is (see the EntityType constants).
class Entity {
public:
    explicit Entity(std::int32_t kind_type) : type(kind_type) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
    Entity(Entity&&) = default;
    Entity& operator=(Entity&&) = default;

    // Sets is_2d / is_3d (and, for an INSERT, all_2d / all_3d) from the entity's own data.
    virtual void classify() = 0;

    std::uint32_t resolve_state = 0; // 0 not visited, 1 being resolved, 2 resolved
    std::uint8_t is_2d = 0;
    std::uint8_t is_3d = 0;
    const Layer* layer = nullptr; // into the reader's LAYER table; set by the resolution
    std::int32_t type;
    std::string layer_name; // 8
    std::int32_t color = 0; // 62, read by VERTEX only
    std::int32_t line = 0;  // of the file, from 1: the pair that starts the entity (0 when built)
};

namespace EntityType {
inline constexpr std::int32_t Vertex = 0;
inline constexpr std::int32_t Polyline = 1;
inline constexpr std::int32_t Insert = 2;
inline constexpr std::int32_t Line = 3;
inline constexpr std::int32_t Circle = 4;
inline constexpr std::int32_t Arc = 5;
inline constexpr std::int32_t Point = 6;
inline constexpr std::int32_t Text = 7;
} // namespace EntityType

using EntityList = std::vector<std::unique_ptr<Entity>>;

class Vertex final : public Entity {
public:
    Vertex() : Entity(EntityType::Vertex) {}
    void classify() override;

    Point3 position;                    // 10, 20, 30
    std::int32_t flags = 0;             // 70
    std::optional<std::int32_t> face_1; // 71
    std::optional<std::int32_t> face_2; // 72
    std::optional<std::int32_t> face_3; // 73
};

class Polyline final : public Entity {
public:
    Polyline() : Entity(EntityType::Polyline) {}
    void classify() override;

    std::int32_t flags = 0;  // 70; bit 1 = closed
    Point3 position;         // 10, 20, 30 (POLYLINE only)
    std::int32_t mesh_m = 0; // 71
    std::int32_t mesh_n = 0; // 72
    // The mesh slots once code 71 / 72 is read: up to mesh_m / mesh_n vertices, each made when the
    // VERTEX reads first reach it (a slot never reached is not there).
    std::optional<std::vector<Vertex>> mesh_m_vertices;
    std::optional<std::vector<Vertex>> mesh_n_vertices;
    std::vector<Vertex> vertices;
    std::int32_t kind = 0; // 1 POLYLINE, 2 LWPOLYLINE
};

class Insert final : public Entity {
public:
    Insert() : Entity(EntityType::Insert) {}
    void classify() override;

    const Block* block = nullptr; // into the reader's blocks; set by the resolution
    std::string block_name;       // 2
    Point3 position;              // 10, 20, 30
    Point3 scale;                 // 41, 42, 43 (0 when not written)
    std::uint8_t all_2d = 1;
    std::uint8_t all_3d = 1;
};

class Line final : public Entity {
public:
    Line() : Entity(EntityType::Line) {}
    void classify() override;

    std::string name; // 2
    Point3 start;     // 10, 20, 30
    Point3 end;       // 11, 21, 31
    Point3 extrusion; // 210, 220, 230
};

// The members that a CIRCLE and an ARC share, in this order. Both kinds derive directly from
// Entity; an Arc is no Circle.
struct RoundMembers {
    std::string name;       // 2
    Point3 center;          // 10, 20, 30
    Point3 extrusion;       // 210, 220, 230
    double radius = 0.0;    // 40
    double thickness = 0.0; // 39
};

class Circle final : public Entity, public RoundMembers {
public:
    Circle() : Entity(EntityType::Circle) {}
    void classify() override;
};

class Arc final : public Entity, public RoundMembers {
public:
    Arc() : Entity(EntityType::Arc) {}
    void classify() override;

    double start_angle = 0.0; // 50, degrees as written
    double end_angle = 0.0;   // 51
};

class Point final : public Entity {
public:
    Point() : Entity(EntityType::Point) {}
    void classify() override;

    std::string name;       // 2
    Point3 position;        // 10, 20, 30
    Point3 extrusion;       // 210, 220, 230
    double thickness = 0.0; // 39
};

class Text final : public Entity {
public:
    Text() : Entity(EntityType::Text) {}
    void classify() override;

    std::string name; // 2
    Point3 position;  // 10, 20, 30, the insertion point
    std::string text; // 1
};

// What the resolution has learnt of a block once all its entities are resolved: the flags that
// an INSERT of it takes, gathered once instead of walking the block for every INSERT.
struct BlockSummary {
    bool done = false;
    std::uint8_t any_2d = 0;
    std::uint8_t any_3d = 0;
    std::uint8_t all_2d = 1;
    std::uint8_t all_3d = 1;
};

struct Block {
    std::string layer_name; // 8
    std::string name;       // 2
    std::int32_t flags = 0; // 70
    Point3 base_point;      // 10, 20, 30
    EntityList entities;
    BlockSummary resolved; // set by the resolution
};

} // namespace SimpleDxf
