// Polygon and polyface meshes whose VERTEX count is not a multiple of M + N, and mesh slots that
// are made only as the VERTEX reads reach them.

#include "Fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

std::string mesh_vertex(int x) {
    return lines({"0", "VERTEX", "8", "V", "70", "64", "10", std::to_string(x), "20", "0", "30", "1"});
}

std::string mesh(int m, int n, int vertices, int flags) {
    std::string out = lines({"0", "POLYLINE", "8", "P", "66", "1", "70", std::to_string(flags), "71",
                             std::to_string(m), "72", std::to_string(n)});
    for (int i = 1; i <= vertices; ++i)
        out += mesh_vertex(i);
    return out + lines({"0", "SEQEND", "8", "S"});
}

std::vector<double> xs(const std::optional<std::vector<Vertex>>& slots) {
    std::vector<double> out;
    if (slots)
        for (const Vertex& v : *slots)
            out.push_back(v.position.x);
    return out;
}

struct MeshCase {
    const char* name;
    std::string entities;
    std::size_t entity_count;
    std::vector<double> m_slots; // x of each mesh_m slot of the first polyline
    std::vector<double> n_slots;
};

class DxfMeshSequence : public ::testing::TestWithParam<MeshCase> {};

// The sequence ends at "0"/"SEQEND" even inside a round of M + N slot reads; the SEQEND is then
// taken by the polyline (its layer), and what follows is read as usual.
TEST_P(DxfMeshSequence, EndsAtSeqend) {
    const MeshCase& c = GetParam();
    Reader r;
    ASSERT_TRUE(load(r, drawing(c.entities)));
    ASSERT_EQ(r.entities.size(), c.entity_count);
    const auto& p = as<Polyline>(r.entities[0]);
    EXPECT_EQ(p.layer_name, "S");
    EXPECT_EQ(xs(p.mesh_m_vertices), c.m_slots);
    EXPECT_EQ(xs(p.mesh_n_vertices), c.n_slots);
    EXPECT_TRUE(p.vertices.empty());
    if (c.entity_count > 1) {
        EXPECT_EQ(r.entities[1]->type, EntityType::Line);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, DxfMeshSequence,
    ::testing::Values(
        // 2 x 3 polygon mesh: six vertices, five slots a round; the second round fills slot 0 only.
        MeshCase{
            "polygon_mesh_2_by_3_then_line", mesh(2, 3, 6, 16) + lines({"0", "LINE"}), 2, {6, 2}, {3, 4, 5}},
        // Polyface of 4 vertices and 2 faces with one face missing.
        MeshCase{"polyface_4_2_with_5_vertices_then_line",
                 mesh(4, 2, 5, 64) + lines({"0", "LINE"}),
                 2,
                 {1, 2, 3, 4},
                 {5}},
        // 8 x 9: four rounds of 17 slots, then four vertices into the first slots.
        MeshCase{"polygon_mesh_last_before_endsec",
                 mesh(8, 9, 72, 16),
                 1,
                 {69, 70, 71, 72, 56, 57, 58, 59},
                 {60, 61, 62, 63, 64, 65, 66, 67, 68}},
        // A multiple of M + N reads exactly as before.
        MeshCase{"polyface_counts_match", mesh(4, 2, 6, 64) + lines({"0", "LINE"}), 2, {1, 2, 3, 4}, {5, 6}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(DxfMeshSequence, TwoPolylinesAfterAnEightByNineMeshAreKept) {
    const std::string plain = lines(
        {"0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "1", "0", "VERTEX", "10", "2", "0", "SEQEND"});
    Reader r;
    ASSERT_TRUE(load(r, drawing(mesh(8, 9, 72, 16) + plain + plain)));
    ASSERT_EQ(r.entities.size(), 3u);
    EXPECT_EQ(as<Polyline>(r.entities[2]).vertices.size(), 2u);
}

// A count far beyond the vertices that follow costs only the slots that are read.
TEST(DxfMeshSlots, AreMadeOnlyAsVertexReadsReachThem) {
    std::string body = lines({"0", "POLYLINE", "70", "16", "71", "30000", "72", "20000"}) + mesh_vertex(1) +
                       mesh_vertex(2) + lines({"0", "SEQEND"});
    // Enough bytes after the counts that they could be filled, so the counts are taken.
    for (int i = 0; i < 200; ++i)
        body += lines({"999", std::string(1000, 'c')});
    Reader r;
    ASSERT_TRUE(load(r, drawing(body)));
    const auto& p = as<Polyline>(r.entities[0]);
    EXPECT_EQ(p.mesh_m, 30000);
    EXPECT_EQ(p.mesh_n, 20000);
    ASSERT_TRUE(p.mesh_m_vertices && p.mesh_n_vertices);
    EXPECT_EQ(xs(p.mesh_m_vertices), (std::vector<double>{1, 2}));
    EXPECT_LE(p.mesh_m_vertices->capacity(), 16u);
    EXPECT_TRUE(p.mesh_n_vertices->empty());
    EXPECT_EQ(p.is_3d, 1); // from the first mesh vertex, flags 64
}

// A mesh whose first slot no VERTEX reached classifies as a vertex made but never read: 2D.
TEST(DxfMeshSlots, UnreachedFirstSlotIsTwoDimensional) {
    Reader r;
    ASSERT_TRUE(load(r, drawing(lines({"0", "POLYLINE", "70", "16", "71", "3", "72", "2", "0", "SEQEND"}))));
    const auto& p = as<Polyline>(r.entities[0]);
    ASSERT_TRUE(p.mesh_m_vertices.has_value());
    EXPECT_TRUE(p.mesh_m_vertices->empty());
    EXPECT_EQ(p.is_2d, 1);
    EXPECT_EQ(p.is_3d, 0);
}

} // namespace
