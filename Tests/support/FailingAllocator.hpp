// Global allocation functions that fail on request, for tests that make every allocation of a
// step fail in turn. Link FailingAllocator.cpp into an executable of its own: it replaces the
// global operator new and delete of the whole program.
#pragma once

namespace TestSupport {

// Lets `allocations` allocations succeed, then throws std::bad_alloc once; negative: none fails
// (and the answer of AllocationFailureInjected stays).
void FailAllocationAfter(long allocations);
// Whether the requested failure happened since the last FailAllocationAfter.
bool AllocationFailureInjected();

} // namespace TestSupport
