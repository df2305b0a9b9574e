/*
 * Collects the add-on's reports through a plain function that finds its capture in g_current. The
 * constructor saves the previous capture and the destructor restores it, so nested captures must
 * end in reverse order.
 */
#include "ReportCapture.hpp"

#include <cstdarg>
#include <cstdio>

namespace TestSupport {

namespace {

ReportCapture* g_current = nullptr;

std::string Format(const std::string& format, va_list args) {
    va_list copy;
    // The measuring pass uses up its list, so it gets a copy and args stays fresh for the second
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format.c_str(), args);
    return text;
}

void Report(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    if (format == nullptr || g_current == nullptr)
        return;
    const std::string fmt = format->ToUtf8();
    va_list args;
    va_start(args, flag);
    g_current->texts.push_back(Format(fmt, args));
    va_end(args);
    g_current->formats.push_back(fmt);
}

} // namespace

ReportCapture::ReportCapture() : previous_(g_current) {
    g_current = this;
}

ReportCapture::~ReportCapture() {
    g_current = previous_;
}

API::FuncPtr ReportCapture::Slot() {
    return reinterpret_cast<API::FuncPtr>(&Report);
}

} // namespace TestSupport
