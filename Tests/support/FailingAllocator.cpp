/*
 * Replaces the program's global new and delete with malloc and free plus a countdown that makes
 * one chosen allocation throw. FailAllocationAfter sets the count, allocate uses it up, and a flag
 * remembers that the failure happened.
 */
#include "FailingAllocator.hpp"

#include <cstdlib>
#include <new>

namespace {

// Allocations left before the one that fails; negative: none fails.
long allocations_until_failure = -1;
bool failure_injected = false;

void* allocate(std::size_t n) {
    if (allocations_until_failure == 0) {
        // Disarmed before the throw, so that allocations made while the exception is handled
        // succeed. After a count of 2, two allocations succeed, the third throws and the fourth
        // succeeds.
        allocations_until_failure = -1;
        failure_injected = true;
        throw std::bad_alloc();
    }
    if (allocations_until_failure > 0)
        --allocations_until_failure;
    // malloc(0) may return null, which would pass for exhausted memory.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

namespace TestSupport {

void FailAllocationAfter(long allocations) {
    // ForEachAllocationFailure disarms with -1 before it reads the flag, so a negative count must
    // not clear it.
    if (allocations >= 0)
        failure_injected = false;
    allocations_until_failure = allocations;
}

bool AllocationFailureInjected() {
    return failure_injected;
}

} // namespace TestSupport

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
