// POLYLINE with VERTEX entities, LWPOLYLINE vertex runs and the checks on counts from the file.

#include "Fixture.hpp"

#include <gtest/gtest.h>

using namespace dxftest;
using namespace SimpleDxf;

namespace {

// Only x and the code 70 flags vary; y is fixed at 1, z at 2 and the layer at "V". The tests tell
// vertices apart by x, so each vertex in a run gets its own x.
std::string vertex(std::string_view x, std::string_view flags = "0") {
    return lines({"0", "VERTEX", "8", "V", "10", x, "20", "1", "30", "2", "70", flags});
}

// Returns a reference into the reader's own entity list, so the Reader must outlive it and must
// not be loaded again while the result is in use. A failed load is recorded but doesn't stop the
// test, since a function that returns a value can't use ASSERT.
const Polyline& first_polyline(Reader& r, const std::string& entities) {
    EXPECT_TRUE(load(r, drawing(entities)));
    static const Polyline none;
    // With nothing loaded the caller gets an empty static Polyline, so its checks fail one by one
    // instead of indexing an empty list. It is static because a reference to it leaves the
    // function.
    if (r.entities.empty())
        return none;
    return as<Polyline>(r.entities[0]);
}

TEST(DxfPolyline, VerticesInOrderUpToSeqend) {
    Reader r;
    // The closing "0"/"LINE" pair starts a second entity. The count of 2 at the end shows that the
    // vertices and the SEQEND were taken into the polyline, and that reading went on at the right
    // pair afterwards.
    const Polyline& p = first_polyline(
        r, lines({"0", "POLYLINE", "8", "P", "66", "1", "70", "1", "10", "0", "20", "0", "30", "7"}) +
               vertex("1") + vertex("2") + vertex("3") + lines({"0", "SEQEND", "8", "S", "0", "LINE"}));
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.flags, 1);
    EXPECT_EQ(p.position.z, 7);
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[2].position.x, 3);
    EXPECT_EQ(p.vertices[0].layer_name, "V");
    EXPECT_FALSE(p.mesh_m_vertices.has_value());
    EXPECT_EQ(p.layer_name, "S"); // the SEQEND's layer
    EXPECT_EQ(r.entities.size(), 2u);
}

TEST(DxfPolyline, DirectlyFollowedBySeqendIsEmpty) {
    Reader r;
    // Here the code 0 pair after the header is the SEQEND itself, so the vertex reading has to
    // cope with zero rounds and still leave the POINT as the second entity.
    const Polyline& p = first_polyline(r, lines({"0", "POLYLINE", "70", "0", "0", "SEQEND", "0", "POINT"}));
    EXPECT_TRUE(p.vertices.empty());
    EXPECT_EQ(r.entities.size(), 2u);
}

TEST(DxfPolyline, PolyfaceMeshFillsBothArrays) {
    // Code 71 sizes the first array (4) and code 72 the second (2). The six vertices that follow
    // fill the first array and then the second.
    std::string body = lines({"0", "POLYLINE", "70", "64", "71", "4", "72", "2"});
    // Each x equals the slot the vertex should land in, so slot 3 must hold x = 3.
    for (int i = 0; i < 4; ++i)
        body += vertex(std::to_string(i), "192");
    body += lines({"0", "VERTEX", "70", "128", "71", "1", "72", "2", "73", "3", "74", "4"});
    body += lines({"0", "VERTEX", "70", "128", "71", "1", "71", "-3"});
    body += lines({"0", "SEQEND"});
    Reader r;
    const Polyline& p = first_polyline(r, body);
    EXPECT_EQ(p.mesh_m, 4);
    EXPECT_EQ(p.mesh_n, 2);
    ASSERT_TRUE(p.mesh_m_vertices && p.mesh_n_vertices);
    ASSERT_EQ(p.mesh_m_vertices->size(), 4u);
    EXPECT_EQ((*p.mesh_m_vertices)[3].position.x, 3);
    // A face index that was not written stays without a value, which is distinct from an index of
    // 0.
    EXPECT_FALSE((*p.mesh_m_vertices)[0].face_1.has_value());
    const Vertex& f0 = (*p.mesh_n_vertices)[0];
    EXPECT_EQ(f0.face_1, 1);
    EXPECT_EQ(f0.face_2, 2);
    EXPECT_EQ(f0.face_3, 3);
    const Vertex& f1 = (*p.mesh_n_vertices)[1];
    EXPECT_EQ(f1.face_1, -3); // a repeated code replaces the value
    EXPECT_FALSE(f1.face_2.has_value());
    // Once the mesh arrays exist, the vertices go there and the plain list stays empty.
    EXPECT_TRUE(p.vertices.empty());
    EXPECT_EQ(p.is_3d, 1); // from the first mesh vertex
}

TEST(DxfPolyline, MoreMeshVerticesThanCountsRefillFromSlotZero) {
    // With one slot in each array, x = 1 goes to the first array and x = 2 to the second. Both are
    // then full, so x = 3 starts over at slot 0 of the first array and replaces x = 1. The result
    // is 3 and 2, with no write past either end.
    std::string body = lines({"0", "POLYLINE", "71", "1", "72", "1"}) + vertex("1") + vertex("2") +
                       vertex("3") + lines({"0", "SEQEND"});
    Reader r;
    const Polyline& p = first_polyline(r, body);
    EXPECT_EQ((*p.mesh_m_vertices)[0].position.x, 3);
    EXPECT_EQ((*p.mesh_n_vertices)[0].position.x, 2);
}

TEST(DxfPolyline, NegativeMeshCountIsNoArray) {
    Reader r;
    // The second 71 replaces the 3, and -5 is stored as 0. No array is made from it, not even an
    // empty one, so the vertex has to go to the plain list.
    const Polyline& p = first_polyline(r, lines({"0", "POLYLINE", "71", "3", "71", "-5"}) + vertex("1") +
                                              lines({"0", "SEQEND"}));
    EXPECT_EQ(p.mesh_m, 0);
    EXPECT_FALSE(p.mesh_m_vertices.has_value());
    ASSERT_EQ(p.vertices.size(), 1u); // read as a plain list
}

// The name becomes the last part of the test's name, so it must be unique in the list and made of
// letters, digits and underscores only.
struct CountCase {
    const char* name;
    std::string entity;
};

class DxfImpossibleCount : public ::testing::TestWithParam<CountCase> {};

// A count the rest of the data cannot fill fails the load before anything is sized by it.
TEST_P(DxfImpossibleCount, FailsTheLoad) {
    Reader r;
    EXPECT_FALSE(load(r, drawing(GetParam().entity)));
}

// In mesh_n the first count is a believable 1, so the failure has to come from the second. The
// 14-digit count in mesh_m_clamped doesn't fit a 32-bit int, which tests the number conversion
// along with the count check. In lw_count one real vertex follows a claim of 100000000, so having
// some data is not enough to pass.
INSTANTIATE_TEST_SUITE_P(
    Counts, DxfImpossibleCount,
    ::testing::Values(
        CountCase{"mesh_m", lines({"0", "POLYLINE", "71", "2000000000", "0", "SEQEND"})},
        CountCase{"mesh_n", lines({"0", "POLYLINE", "71", "1", "72", "2147483647", "0", "SEQEND"})},
        CountCase{"mesh_m_clamped", lines({"0", "POLYLINE", "71", "99999999999999", "0", "SEQEND"})},
        CountCase{"lw_count", lines({"0", "LWPOLYLINE", "90", "100000000", "10", "1", "20", "2"})}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Counts repeated many times cost nothing until the arrays are made, once, from the last counts.
TEST(DxfPolyline, RepeatedMeshCountsMakeOneArray) {
    std::string body = lines({"0", "POLYLINE"});
    // Making both arrays at each repeat would build 20000 x 6000 = 120 million slots. The last
    // pair of counts, 2 and 1, is the one that must take effect.
    for (int i = 0; i < 20000; ++i)
        body += lines({"71", "3000", "72", "3000"});
    body += lines({"71", "2", "72", "1", "0", "VERTEX", "10", "5", "0", "VERTEX", "10", "6", "0", "VERTEX",
                   "71", "1", "0", "SEQEND"});
    for (int i = 0; i < 20; ++i)
        body += lines({"999", std::string(1000, 'c')}); // enough bytes after the counts to fill them
    Reader r;
    const Polyline& p = first_polyline(r, body);
    ASSERT_TRUE(p.mesh_m_vertices && p.mesh_n_vertices);
    EXPECT_EQ(p.mesh_m_vertices->size(), 2u);
    EXPECT_EQ(p.mesh_n_vertices->size(), 1u);
    // The first array takes x = 5 and x = 6, and the third vertex, which carries only a face
    // index, falls to the single slot of the second array.
    EXPECT_EQ((*p.mesh_m_vertices)[1].position.x, 6);
    EXPECT_EQ((*p.mesh_n_vertices)[0].face_1, 1);
}

// Each claims nearly all the bytes that follow; together they claim far more slots than the
// drawing has bytes to fill, so the load fails instead of building them all.
TEST(DxfPolyline, MeshArraysOfADrawingAreBoundedByItsSize) {
    std::string body;
    // 2000 polylines of 8000 slots claim 16 million slots in a drawing of under 100 KB. The blanks
    // added below keep bytes behind even the last polyline, so that the sum of the claims is
    // tested and not one count alone.
    for (int i = 0; i < 2000; ++i)
        body += lines({"0", "POLYLINE", "71", "8000", "0", "SEQEND"});
    Reader r;
    EXPECT_FALSE(load(r, drawing(body + std::string(30000, ' '))));
}

TEST(DxfLwPolyline, PlainRunReadsCountVertices) {
    Reader r;
    // The four coordinate pairs are the corners of a unit square: (0,0), (1,0), (1,1), (0,1). No
    // VERTEX or SEQEND takes part; the vertices come from repeated codes 10 and 20 inside the
    // entity itself, and the LINE after them must still be read as its own entity.
    const Polyline& p = first_polyline(
        r, lines({"0", "LWPOLYLINE", "8", "L",  "90", "4",  "70", "1",  "10", "0",  "20", "0", "10",
                  "1", "20",         "0", "10", "1",  "20", "1",  "10", "0",  "20", "1",  "0", "LINE"}));
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.flags, 1);
    ASSERT_EQ(p.vertices.size(), 4u);
    EXPECT_EQ(p.vertices[2].position.x, 1);
    EXPECT_EQ(p.vertices[2].position.y, 1);
    // No code 30 is written in the run, so z stays 0.
    EXPECT_EQ(p.vertices[3].position.z, 0);
    EXPECT_EQ(r.entities.size(), 2u);
}

TEST(DxfLwPolyline, WidthsAndBulgesBetweenCoordinatesArePassedOver) {
    Reader r;
    const Polyline& p =
        first_polyline(r, lines({"0",  "LWPOLYLINE", "90", "3",    "10", "1", "20", "2",    "40", "0.5",
                                 "41", "0.5",        "42", "1",    "10", "3", "20", "4",    "91", "7",
                                 "10", "5",          "42", "-0.5", "20", "6", "0",  "POINT"}));
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[1].position.x, 3);
    EXPECT_EQ(p.vertices[1].position.y, 4);
    EXPECT_EQ(p.vertices[2].position.x, 5);
    EXPECT_EQ(p.vertices[2].position.y, 6);
    EXPECT_EQ(r.entities.size(), 2u);
}

TEST(DxfLwPolyline, RunEndsAtACode0PairWithFewerVertices) {
    Reader r;
    const Polyline& p =
        first_polyline(r, lines({"0", "LWPOLYLINE", "90", "5", "10", "1", "20", "2", "0", "LINE"}));
    EXPECT_EQ(p.vertices.size(), 1u);
    EXPECT_EQ(r.entities.size(), 2u);
}

TEST(DxfLwPolyline, WithoutOrWithNegativeCountHasNoVertices) {
    for (const char* count : {"", "-4"}) {
        // The empty string stands for leaving out the code 90 pair altogether, not for a 90 with
        // an empty value. In both cases the 10 and 20 that follow must not create a vertex.
        std::string text = std::string(count).empty()
                               ? lines({"0", "LWPOLYLINE", "10", "1", "20", "2"})
                               : lines({"0", "LWPOLYLINE", "90", count, "10", "1", "20", "2"});
        Reader r;
        const Polyline& p = first_polyline(r, text);
        EXPECT_TRUE(p.vertices.empty()) << count;
    }
}

TEST(DxfLwPolyline, DataEndingInsideTheRunFails) {
    Reader r;
    // The section is written by hand because drawing() would close it. The data stops after the
    // code 20, before its value. Unlike a run cut short by a code 0 pair, this is an error.
    EXPECT_FALSE(
        load(r, lines({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "2", "10", "1", "20"})));
}

} // namespace
