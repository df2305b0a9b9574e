// A mesh element's record and memo for the element slot tests: one outline and one level vertex,
// its memo released with the object.
#pragma once

#include "API/ElementClient.hpp"
#include "GS/Memory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace HostElementsTest {

// The result points straight into the handle's current block, so it is fetched anew for each
// access instead of being kept. Neither the element type, the length nor a null handle is checked.
template <class T> T* At(GSHandle h) {
    return reinterpret_cast<T*>(*h);
}

struct MeshRecord {
    API::ElementRecord element{};
    API::ElementMemo memo{};
    // The outline's points get the height 0, or their number when `heightsByNumber` is set.
    explicit MeshRecord(const std::vector<API_Coord>& ring, API::MeshLevelVertex level = {5, 5, 2.5, 1, 0},
                        bool heightsByNumber = false) {
        std::memset(&element, 0, sizeof element);
        std::memset(&memo, 0, sizeof memo);
        element.header.type = API::ElementType::Mesh;
        // The constructor can only use EXPECT here: a fatal gtest assertion returns from the
        // function, which a constructor does not allow. After a failure the rest of the record is
        // still filled.
        EXPECT_EQ(HostApi::ElementGetDefaults(&element, &memo), NoError);
        const auto n = static_cast<GSSize>(ring.size());
        // The count takes in the closing point, so the caller passes a ring that already ends on
        // its first point: a square comes as 5 points.
        element.mesh.coordCount = n;
        element.mesh.contourCount = 1;
        element.mesh.levelVertexCount = 1;
        element.mesh.levelLineCount = 1;
        // Points and heights are numbered from 1, so slot 0 stays zero and each block has room for
        // n + 1 entries. For n = 5 that is 96 bytes of points and 48 bytes of heights.
        memo.coords = BMAllocateHandle((n + 1) * 16, ALLOCATE_CLEAR, 0);
        memo.meshPolyZ = BMAllocateHandle((n + 1) * 8, ALLOCATE_CLEAR, 0);
        memo.contourEnds = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
        memo.arcs = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
        memo.levelVertices = BMAllocateHandle(32, ALLOCATE_CLEAR, 0);
        memo.levelLineEnds = BMAllocateHandle(4, ALLOCATE_CLEAR, 0);
        for (GSSize j = 1; j <= n; ++j) {
            At<API_Coord>(memo.coords)[j] = ring[static_cast<std::size_t>(j - 1)];
            if (heightsByNumber)
                At<double>(memo.meshPolyZ)[j] = static_cast<double>(j);
        }
        // Entry 0 stays 0 from the cleared block, so contour 1 runs from point 1 to point n. The
        // level vertices and line ends below start at slot 0 instead.
        At<Int32>(memo.contourEnds)[1] = n;
        At<API::MeshLevelVertex>(memo.levelVertices)[0] = level;
        At<Int32>(memo.levelLineEnds)[0] = 1;
    }
    // A copy would hold the same handles and its destructor would release them a second time.
    MeshRecord(const MeshRecord&) = delete;
    MeshRecord& operator=(const MeshRecord&) = delete;
    ~MeshRecord() { HostApi::DisposeElementMemo(&memo); }
};

} // namespace HostElementsTest
