/*
 * Turns trace values into text and delivers the finished lines. TraceWriter3ds gathers pieces in
 * line_ until end() hands them to the sink, which either writes them to a C stream or records them
 * and passes them on. Whether a stream sink drops its lines is decided once, in its constructor,
 * so redirecting the stream later does not change it.
 */
#include "reader3ds/Trace3ds.hpp"

#include <charconv>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Whether the stream writes to the null device (character device 1, 3 on Linux).
bool on_null_device(std::FILE* stream) {
    if (stream == nullptr)
        return false;
    const int fd = fileno(stream);
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

} // namespace

StreamTraceSink3ds::StreamTraceSink3ds(std::FILE* stream)
    : stream_(stream), discards_(on_null_device(stream)) {}

void StreamTraceSink3ds::line(std::string_view text) {
    if (discards_)
        return;
    // One lock and one write to the system per line.
    flockfile(stream_);
    // The unlocked calls rely on the lock taken above, which keeps another thread's output from
    // falling between the text and its newline.
    fwrite_unlocked(text.data(), 1, text.size(), stream_);
    putc_unlocked('\n', stream_);
    fflush_unlocked(stream_);
    funlockfile(stream_);
}

void StreamTraceSink3ds::lines(std::string_view text) {
    if (discards_ || text.empty())
        return;
    flockfile(stream_);
    fwrite_unlocked(text.data(), 1, text.size(), stream_);
    fflush_unlocked(stream_);
    funlockfile(stream_);
}

void RecordingTraceSink3ds::line(std::string_view text) {
    if (next_ != nullptr)
        next_->line(text);
    record_.append(text);
    record_.push_back('\n');
}

TraceWriter3ds& TraceWriter3ds::dec(UInt64 value) {
    // A 64-bit value needs at most 20 decimal digits, so to_chars has room and its error code is
    // not checked.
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
    // Cleared without a sink too, so no text carries over into the next line.
    line_.clear();
}
