// A ray source that gives a fixed sequence, starting again at every seeding, for PointInPolygon.
#pragma once

#include "placement/Geometry.hpp"

#include <vector>

namespace PlacementTest {

class FixedRays final : public RaySource {
public:
    explicit FixedRays(std::vector<UInt32> numbers) : numbers_(std::move(numbers)) { SetRaySource(this); }
    ~FixedRays() override { SetRaySource(nullptr); }
    FixedRays(const FixedRays&) = delete;
    FixedRays& operator=(const FixedRays&) = delete;
    void Seed(UInt32) override {
        next_ = 0;
        ++seeds;
    }
    UInt32 Next() override {
        const UInt32 v = numbers_[next_ % numbers_.size()];
        ++next_;
        ++draws;
        return v;
    }
    int seeds = 0;
    int draws = 0;

private:
    std::vector<UInt32> numbers_;
    std::size_t next_ = 0;
};

} // namespace PlacementTest
