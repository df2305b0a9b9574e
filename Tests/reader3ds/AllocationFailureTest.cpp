// Memory exhaustion at every allocation of a parse: each one ends the parse with false and the two
// trace lines of the exception, and the model keeps only complete materials and meshes. Its own
// executable, because it replaces the global allocation functions.
#include "reader3ds/Parser3ds.hpp"

#include "CaptureSink.hpp"
#include "Writer3ds.hpp"

#include "FailureLoops.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

using fixture3ds::CaptureSink;

std::vector<UInt8> two_materials_two_meshes() {
    fixture3ds::MaterialSpec red;
    red.name = "Red";
    red.texture = "red.jpg";
    fixture3ds::MaterialSpec blue;
    blue.name = "Blue";
    return fixture3ds::make_3ds({red, blue}, {fixture3ds::make_box("A", 0, 0, 1, 1, "Red"),
                                              fixture3ds::make_box("B", 2, 0, 1, 2, "Blue")});
}

TEST(AllocationFailure3ds, EveryFailedAllocationEndsTheParseWithItsTraceLines) {
    const std::vector<UInt8> bytes = two_materials_two_meshes();
    Model3ds whole;
    {
        CaptureSink sink;
        ASSERT_TRUE(parse_3ds(whole, bytes, &sink));
    }
    ASSERT_EQ(whole.meshes.size(), 2u);
    ASSERT_EQ(whole.materials.size(), 2u);

    const long allocations = TestSupport::ForEachAllocationFailure([&](long nth, auto failing) {
        Model3ds model;
        CaptureSink sink;
        sink.lines.reserve(4096); // the sink's own growth stays out of the count
        bool parsed = false;
        if (!failing([&] { parsed = parse_3ds(model, bytes, &sink); })) {
            EXPECT_TRUE(parsed) << "allocation " << nth;
            return;
        }
        EXPECT_FALSE(parsed) << "allocation " << nth;
        ASSERT_GE(sink.lines.size(), 2u) << "allocation " << nth;
        EXPECT_EQ(sink.lines[sink.lines.size() - 2], "Exception!") << "allocation " << nth;
        EXPECT_EQ(sink.lines.back(), std::bad_alloc().what()) << "allocation " << nth;
        ASSERT_LE(model.meshes.size(), whole.meshes.size());
        for (std::size_t i = 0; i < model.meshes.size(); ++i) {
            EXPECT_EQ(model.meshes[i].vertices.size(), whole.meshes[i].vertices.size());
            EXPECT_EQ(model.meshes[i].faces.size(), whole.meshes[i].faces.size());
        }
        ASSERT_LE(model.materials.size(), whole.materials.size());
        for (std::size_t i = 0; i < model.materials.size(); ++i)
            EXPECT_EQ(model.materials[i].name, whole.materials[i].name);
    });
    EXPECT_NE(allocations, -1) << "some run reaches the end";
    EXPECT_GT(allocations, 20) << "the parse allocates for every mesh, material and trace line";
}

} // namespace
