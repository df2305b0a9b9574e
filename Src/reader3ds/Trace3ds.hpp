// The 3DS parser's trace: one sink receives each line; numbers are formatted without the locale.
#pragma once

#include "GS/Types.hpp"

#include <cstdio>
#include <string>
#include <string_view>

// Receives the trace one line at a time, without its newline.
class TraceSink3ds {
public:
    virtual ~TraceSink3ds() = default;
    virtual void line(std::string_view text) = 0;
};

// Writes each line with a newline to a C stream and flushes it (standard output by default).
// A stream on the null device discards what it is given, so its lines are dropped without the
// system call per line (which costs more than building the line).
class StreamTraceSink3ds final : public TraceSink3ds {
public:
    explicit StreamTraceSink3ds(std::FILE* stream = stdout);
    void line(std::string_view text) override;
    // Several lines at once, each with its newline, in one write.
    void lines(std::string_view text);
    bool discards() const { return discards_; }

private:
    std::FILE* stream_;
    bool discards_;
};

// Passes each line on to another sink and keeps a copy, each line with its newline, so that the
// same trace can be given again later without parsing again.
class RecordingTraceSink3ds final : public TraceSink3ds {
public:
    RecordingTraceSink3ds(TraceSink3ds* next, std::string& record) : next_(next), record_(record) {}
    void line(std::string_view text) override;

private:
    TraceSink3ds* next_;
    std::string& record_;
};

// Builds one trace line at a time in a reused buffer and hands it to the sink; does nothing
// (not even formatting) when there is no sink.
class TraceWriter3ds {
public:
    explicit TraceWriter3ds(TraceSink3ds* sink) : sink_(sink) {}
    bool on() const { return sink_ != nullptr; }

    TraceWriter3ds& text(std::string_view s) {
        line_.append(s);
        return *this;
    }
    TraceWriter3ds& dec(UInt64 value);
    TraceWriter3ds& hex(UInt64 value);
    // General notation with up to six significant digits, as a default C++ stream writes an f32.
    TraceWriter3ds& num(float value);
    // Hands the line to the sink and starts the next one.
    void end();

private:
    TraceSink3ds* sink_;
    std::string line_;
};
