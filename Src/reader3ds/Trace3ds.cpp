#include "reader3ds/Trace3ds.hpp"

#include <charconv>

void StreamTraceSink3ds::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
}

TraceWriter3ds& TraceWriter3ds::dec(UInt64 value) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    line_.append(buffer, r.ptr);
    return *this;
}

TraceWriter3ds& TraceWriter3ds::hex(UInt64 value) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    line_.append(buffer, r.ptr);
    return *this;
}

TraceWriter3ds& TraceWriter3ds::num(float value) {
    // Room for the longest "%.6g" text of an f32 such as "-1.17549e-38".
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    line_.append(buffer, r.ptr);
    return *this;
}

void TraceWriter3ds::end() {
    if (sink_ != nullptr)
        sink_->line(line_);
    line_.clear();
}
