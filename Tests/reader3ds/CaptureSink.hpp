// A trace sink that keeps every line, for tests of the parser's trace.
#pragma once

#include "reader3ds/Trace3ds.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace fixture3ds {

class CaptureSink : public TraceSink3ds {
public:
    // throw_at: the number of the line (from 1) on which the sink throws once; 0 never.
    explicit CaptureSink(std::size_t throw_at = 0) : throw_at_(throw_at) {}
    void line(std::string_view text) override {
        ++count_;
        if (count_ == throw_at_)
            throw std::runtime_error("trace sink refused a line");
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;

private:
    std::size_t throw_at_;
    std::size_t count_ = 0;
};

} // namespace fixture3ds
