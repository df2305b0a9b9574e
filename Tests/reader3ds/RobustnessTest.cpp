// Damaged input: truncations, patched headers, random byte changes and sizes near 4 GiB must give
// false or a partial model, never a crash, a hang or a read out of bounds (run under ASan + UBSan).
#include "reader3ds/Parser3ds.hpp"

#include "FailureLoops.hpp"
#include "Writer3ds.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using fixture3ds::GroupSpec;
using fixture3ds::MaterialSpec;
using fixture3ds::MeshSpec;
using fixture3ds::Writer;
using Bytes = std::vector<UInt8>;

Bytes full_fixture() {
    MaterialSpec m;
    m.name = "Stone";
    m.ambient = {10, 20, 30};
    m.texture = "stone.png";
    MeshSpec a;
    a.name = "Ground";
    a.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    a.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    a.tex_coords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    a.groups = {GroupSpec{"Stone", {0, 1}}};
    return fixture3ds::make_3ds({m}, {a, fixture3ds::make_box("House", 0, 0, 1, 2, "Stone")});
}

// Every fixture here, with the counts of its complete parse.
std::vector<Bytes> fixtures() {
    Writer editor;
    MeshSpec box = fixture3ds::make_box("E", 1, 2, 3, 4, "");
    box.groups.clear();
    editor.chunk(0x3D3D, [&] { fixture3ds::write_mesh(editor, box); });
    return {full_fixture(), editor.bytes};
}

struct Counts {
    std::size_t meshes = 0;
    std::size_t materials = 0;
    std::size_t vertices = 0;
    std::size_t faces = 0;
};

Counts counts(const Model3ds& m) {
    Counts c{m.meshes.size(), m.materials.size(), 0, 0};
    for (const Mesh3ds& mesh : m.meshes) {
        c.vertices += mesh.vertices.size();
        c.faces += mesh.faces.size();
    }
    return c;
}

TEST(Robustness3ds, EveryTruncationGivesFalseOrAPartOfTheModel) {
    for (const Bytes& whole : fixtures()) {
        Model3ds complete;
        ASSERT_TRUE(parse_3ds(complete, whole, nullptr));
        const Counts all = counts(complete);
        TestSupport::ForEachPrefix(whole, [&](const Bytes& cut, std::size_t n) {
            Model3ds model;
            parse_3ds(model, cut, nullptr);
            const Counts got = counts(model);
            EXPECT_LE(got.meshes, all.meshes) << "cut at " << n;
            EXPECT_LE(got.materials, all.materials) << "cut at " << n;
            // Arrays are read from the bytes that remain, so a truncation never adds entries.
            EXPECT_LE(got.vertices, all.vertices) << "cut at " << n;
            EXPECT_LE(got.faces, all.faces) << "cut at " << n;
        });
    }
}

TEST(Robustness3ds, PatchedSizesAndIdsNeverCrashOrHang) {
    // Sizes that are too small, exact, odd, and that carry the end past 4 GiB.
    const UInt32 sizes[] = {0, 1, 5, 6, 7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFA, 0xFFFFFFFF};
    for (const Bytes& whole : fixtures()) {
        Model3ds complete;
        ASSERT_TRUE(parse_3ds(complete, whole, nullptr));
        const Counts all = counts(complete);
        // A patched size never adds a mesh or a material (a patched id may: it can turn any chunk
        // into a material).
        const auto no_more = [&](const Model3ds& model, std::size_t at) {
            EXPECT_LE(model.meshes.size(), all.meshes) << "patched at " << at;
            EXPECT_LE(model.materials.size(), all.materials) << "patched at " << at;
        };
        for (std::size_t at = 0; at + 4 <= whole.size(); ++at) {
            for (UInt32 size : sizes) {
                Writer w;
                w.bytes = whole;
                w.patch_u32(at, size);
                Model3ds model;
                parse_3ds(model, w.bytes, nullptr);
                no_more(model, at);
            }
            // Ids patched into the chunks that the parser reads.
            for (UInt16 id : {UInt16(0x4D4D), UInt16(0x3D3D), UInt16(0x4000), UInt16(0x4100), UInt16(0x4120),
                              UInt16(0x4130), UInt16(0xAFFF), UInt16(0xA200), UInt16(0x0011)}) {
                Bytes b = whole;
                b[at] = static_cast<UInt8>(id & 0xFF);
                b[at + 1] = static_cast<UInt8>(id >> 8);
                Model3ds model;
                parse_3ds(model, b, nullptr);
            }
        }
    }
}

TEST(Robustness3ds, RandomByteChangesNeverCrashOrHang) {
    std::mt19937 random(20261227);
    const Bytes whole = full_fixture();
    Model3ds complete;
    ASSERT_TRUE(parse_3ds(complete, whole, nullptr));
    std::uniform_int_distribution<std::size_t> where(0, whole.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 20000; ++round) {
        Bytes b = whole;
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i)
            b[where(random)] = static_cast<UInt8>(value(random));
        Model3ds model;
        parse_3ds(model, b, nullptr);
        EXPECT_LE(model.meshes.size(), complete.meshes.size()) << "round " << round;
        EXPECT_LE(model.materials.size(), complete.materials.size()) << "round " << round;
    }
}

TEST(Robustness3ds, ChunkEndsPastFourGibDoNotWrapTheWalk) {
    // A main chunk holding an editor chunk whose size ends beyond 4 GiB: in 32 bits the end would wrap
    // to a small offset and the walk would step back over the same chunks again and again.
    for (UInt32 size : {0xFFFFFFFFu, 0xFFFFFFFAu, 0xFFFFFFF4u}) {
        Writer w;
        w.chunk(0x4D4D, [&] {
            const std::size_t editor = w.begin(0x3D3D);
            fixture3ds::write_material(w, MaterialSpec{});
            w.end(editor);
            w.patch_u32(editor + 2, size);
            fixture3ds::write_material(w, MaterialSpec{});
        });
        Model3ds model;
        EXPECT_TRUE(parse_3ds(model, w.bytes, nullptr)) << size;
        // The long editor chunk reads its sub-chunks to the end of the bytes, so the material behind it
        // too; the main chunk's walk then ends, since the next offset lies beyond its end.
        EXPECT_EQ(model.materials.size(), 2u) << size;
    }
}

TEST(Robustness3ds, CountsLargerThanTheBytesFailWithoutReadingBeyond) {
    Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0x4000, [&] {
            w.str("A");
            w.chunk(0x4100, [&] { w.chunk(0x4110, [&] { w.u16(0xFFFF).f32(1).f32(2).f32(3); }); });
        });
    });
    Model3ds model;
    EXPECT_FALSE(parse_3ds(model, w.bytes, nullptr));
    EXPECT_TRUE(model.meshes.empty());
}

TEST(Robustness3ds, VectorBeyondFourGibIsRefused) {
    Bytes huge;
    try {
        huge.resize((UInt64(1) << 32) + 1);
    } catch (const std::bad_alloc&) {
        GTEST_SKIP() << "no 4 GiB of memory for the vector";
    }
    const Bytes small = full_fixture();
    std::copy(small.begin(), small.end(), huge.begin());
    Model3ds model;
    EXPECT_FALSE(parse_3ds(model, huge, nullptr));
    EXPECT_TRUE(model.meshes.empty());
}

} // namespace
