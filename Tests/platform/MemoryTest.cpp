/*
 * Checks the handle and block functions together with the tracker that watches them. BeginTracking
 * opens a period, allocations and releases inside it are recorded, and EndTracking returns a
 * report with the count and the problems found. What is still allocated at that moment counts as
 * leaked, so handles must be released before EndTracking for a report without problems.
 */
#include "GS/Memory.hpp"
#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Handles, SizesCopiesAndZeroSize) {
    PlatformControl::BeginTracking();
    GSHandle empty = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    ASSERT_NE(empty, nullptr) << "a handle of 0 bytes is a valid handle";
    EXPECT_EQ(BMGetHandleSize(empty), 0);
    GSHandle h = BMAllocateHandle(16, ALLOCATE_CLEAR, 0);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((*h)[i], 0);
    std::memcpy(*h, "0123456789abcdef", 16);
    GSHandle copy = nullptr;
    ASSERT_EQ(BMHandleToHandle(h, &copy), NoError);
    EXPECT_EQ(BMGetHandleSize(copy), 16);
    EXPECT_EQ(std::memcmp(*copy, "0123456789abcdef", 16), 0);
    BMKillHandle(&empty);
    BMKillHandle(&h);
    BMKillHandle(&copy);
    // Releasing a handle also sets the caller's variable to null.
    EXPECT_EQ(h, nullptr);
    const auto report = PlatformControl::EndTracking();
    EXPECT_TRUE(report.Clean());
    // The three are the empty handle, h and the copy made by BMHandleToHandle, which counts as an
    // allocation too.
    EXPECT_EQ(report.handlesAllocated, 3u);
}

TEST(Handles, LeaksDoubleReleasesAndInjectedFailures) {
    GSHandle before = BMAllocateHandle(4, 0, 0); // made before tracking: not the command's
    PlatformControl::BeginTracking();
    GSHandle leaked = BMAllocateHandle(24, 0, 0);
    GSHandle twice = BMAllocateHandle(8, 0, 0);
    // BMKillHandle nulls the variable it is given, so a second variable with the same value is
    // needed to release the handle twice.
    GSHandle alias = twice;
    BMKillHandle(&twice);
    BMKillHandle(&alias);
    void* block = GS::MemoryManager::Allocate(100);
    GS::MemoryManager::Free(block);
    GS::MemoryManager::Free(block);
    // Calls are counted from when the rule is added: the two allocations above do not count, so
    // "first" succeeds and "second" is the failing call.
    PlatformControl::AddFault({"BMAllocateHandle", "", 2, 0, -1, 0});
    GSHandle first = BMAllocateHandle(1, 0, 0);
    EXPECT_EQ(BMError(), NoError);
    GSHandle second = BMAllocateHandle(1, 0, 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(BMError(), NoError);
    PlatformControl::ClearFaults();
    BMKillHandle(&first);
    const auto report = PlatformControl::EndTracking();
    // The handle made before tracking is absent from the list although it is still allocated, and
    // the injected failure is no problem either.
    EXPECT_EQ(report.problems, (std::vector<std::string>{"double release of a handle",
                                                         "double release of a memory-manager block",
                                                         "leaked handle of 24 bytes"}));
    BMKillHandle(&leaked);
    BMKillHandle(&before);
}

} // namespace
