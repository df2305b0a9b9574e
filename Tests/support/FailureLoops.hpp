// The loops of the readers' robustness tests, written once: every allocation of a step failing in
// turn, and every prefix of an input.
#pragma once

#include "FailingAllocator.hpp"

#include <cstddef>

namespace TestSupport {

// Calls body(nth, failing) for nth = 0, 1, 2 ... Body prepares what it needs, runs the step as
// failing([&] { ... }), which makes allocation nth of the step fail, and checks the outcome;
// failing answers whether that failure happened. The loop stops after the first run in which
// none did and answers its nth, the step's number of allocations; -1 when `limit` runs all failed.
// Needs FailingAllocator.cpp in the executable.
template <class Body> long ForEachAllocationFailure(Body body, long limit = 100000) {
    for (long nth = 0; nth < limit; ++nth) {
        bool injected = false;
        auto failing = [&](auto&& step) {
            struct Disarm {
                ~Disarm() { FailAllocationAfter(-1); }
            };
            {
                Disarm disarm;
                FailAllocationAfter(nth);
                step();
            }
            injected = AllocationFailureInjected();
            return injected;
        };
        body(nth, failing);
        if (!injected)
            return nth;
    }
    return -1;
}

// Calls fn(prefix, n) with the first n elements of `whole`, for every n shorter than the whole.
template <class Container, class Fn> void ForEachPrefix(const Container& whole, Fn fn) {
    for (std::size_t n = 0; n < whole.size(); ++n)
        fn(Container(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), n);
}

} // namespace TestSupport
