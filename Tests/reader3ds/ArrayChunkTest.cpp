// Array chunks hold their own entries: an entry that does not lie inside its chunk fails the
// parse, so what follows a chunk is never read as its entries and repeated chunks cost no more
// than their bytes. Also the trace's number text against a default C++ stream.
#include "reader3ds/Parser3ds.hpp"

#include "Writer3ds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

namespace {

using fixture3ds::Writer;
using Bytes = std::vector<UInt8>;

// One mesh whose triangle chunk holds `body`, behind a material "M" (for the groups).
Bytes mesh_file(const std::function<void(Writer&)>& body) {
    Writer w;
    w.chunk(0x4D4D, [&] {
        w.chunk(0x3D3D, [&] {
            w.chunk(0xAFFF, [&] { w.chunk(0xA000, [&] { w.str("M"); }); });
            w.chunk(0x4000, [&] {
                w.str("Obj");
                w.chunk(0x4100, [&] { body(w); });
            });
        });
    });
    return w.bytes;
}

void vertices(Writer& w, UInt16 count, int written) {
    w.chunk(0x4110, [&] {
        w.u16(count);
        for (int i = 0; i < written; ++i)
            w.f32(float(i)).f32(1).f32(2);
    });
}

void faces(
    Writer& w, UInt16 count, int written, const std::function<void()>& groups = [] {}) {
    w.chunk(0x4120, [&] {
        w.u16(count);
        for (int i = 0; i < written; ++i)
            w.u16(0).u16(1).u16(2).u16(0);
        groups();
    });
}

void tex_coords(Writer& w, UInt16 count, int written) {
    w.chunk(0x4140, [&] {
        w.u16(count);
        for (int i = 0; i < written; ++i)
            w.f32(0.5f).f32(0.25f);
    });
}

void group(Writer& w, UInt16 count, int written) {
    w.chunk(0x4130, [&] {
        w.str("M");
        w.u16(count);
        for (int i = 0; i < written; ++i)
            w.u16(0);
    });
}

struct ArrayCase {
    const char* name;
    std::function<void(Writer&)> short_chunk; // claims one entry more than it holds
    std::function<void(Writer&)> full_chunk;  // holds what it claims
};

class ArrayChunk3ds : public ::testing::TestWithParam<ArrayCase> {};

// The chunk claims one entry more than it holds, and a sibling chunk follows whose bytes could be
// read as that entry: the parse fails (the mesh is dropped) as when the bytes end inside a chunk.
TEST_P(ArrayChunk3ds, EntryOutsideItsChunkFailsTheParse) {
    const ArrayCase& c = GetParam();
    Model3ds model;
    EXPECT_FALSE(parse_3ds(model, mesh_file([&](Writer& w) {
                               c.short_chunk(w);
                               vertices(w, 4, 4);
                               faces(w, 2, 2);
                           }),
                           nullptr));
    EXPECT_TRUE(model.meshes.empty());
    Model3ds whole;
    ASSERT_TRUE(parse_3ds(whole, mesh_file(c.full_chunk), nullptr));
    ASSERT_EQ(whole.meshes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ArrayChunk3ds,
    ::testing::Values(ArrayCase{"vertices_4110", [](Writer& w) { vertices(w, 3, 2); },
                                [](Writer& w) { vertices(w, 3, 3); }},
                      ArrayCase{"faces_4120", [](Writer& w) { faces(w, 3, 2); },
                                [](Writer& w) { faces(w, 3, 3); }},
                      ArrayCase{"tex_coords_4140", [](Writer& w) { tex_coords(w, 3, 2); },
                                [](Writer& w) { tex_coords(w, 3, 3); }},
                      // An empty chunk of id 0 after the group reads as face index 0.
                      ArrayCase{"group_4130",
                                [](Writer& w) {
                                    faces(w, 1, 1, [&] {
                                        group(w, 2, 1);
                                        w.chunk(0x0000, [] {});
                                    });
                                },
                                [](Writer& w) { faces(w, 1, 1, [&] { group(w, 1, 1); }); }}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Eight-byte vertex chunks claiming 65535 entries each, then enough bytes to read them from: the
// first one fails the parse instead of each reading 786 KB of what follows.
TEST(ArrayChunk3ds, RepeatedShortChunksReadNothingBeyondThemselves) {
    const Bytes bytes = mesh_file([](Writer& w) {
        for (int i = 0; i < 3; ++i)
            vertices(w, 65535, 0);
        w.chunk(0x4111, [&] {
            for (int i = 0; i < 65535 * 3; ++i)
                w.f32(1);
        });
    });
    Model3ds model;
    EXPECT_FALSE(parse_3ds(model, bytes, nullptr));
    EXPECT_TRUE(model.meshes.empty());
}

// The trace writes an f32 as a default C++ stream does: general notation, six significant digits.
TEST(ArrayChunk3ds, TraceNumbersAreTheStreamsText) {
    const float values[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -0.25f,
                            12345.678f,
                            123456.7f,
                            1234567.0f,
                            0.0001f,
                            0.00001234f,
                            1e-30f,
                            3.4028235e38f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            100000.0f,
                            999999.5f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::nanf("")};
    struct Lines : TraceSink3ds {
        void line(std::string_view t) override { all.emplace_back(t); }
        std::vector<std::string> all;
    };
    for (float v : values) {
        Lines lines;
        Model3ds model;
        ASSERT_TRUE(parse_3ds(
            model, mesh_file([&](Writer& w) { w.chunk(0x4140, [&] { w.u16(1).f32(v).f32(-v); }); }), &lines));
        std::ostringstream expected;
        expected << v << ' ' << -v;
        EXPECT_NE(std::find(lines.all.begin(), lines.all.end(), expected.str()), lines.all.end())
            << expected.str();
    }
}

} // namespace
