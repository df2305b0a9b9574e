// Binds a small function table whose only entry is the report call and keeps every report's text.
#pragma once

#include "API/Client.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture3ds {

inline std::vector<std::string>& captured_reports() {
    static std::vector<std::string> reports;
    return reports;
}

// The host's report call: formats like printf and keeps the text.
inline void capture_report(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    const std::string fmt = format->ToUtf8();
    char text[4096];
    va_list args;
    va_start(args, flag);
    std::vsnprintf(text, sizeof text, fmt.c_str(), args);
    va_end(args);
    captured_reports().push_back(text);
}

// Binds the table for its lifetime.
class ReportCapture {
public:
    ReportCapture() {
        captured_reports().clear();
        table_.assign(API::TableSize26, nullptr);
        table_[static_cast<std::size_t>(API::Slot::Report)] = reinterpret_cast<API::FuncPtr>(&capture_report);
        HostApi::Bind(table_.data(), API::TableSize26);
    }
    ~ReportCapture() {
        HostApi::Unbind();
        captured_reports().clear();
    }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;
    const std::vector<std::string>& reports() const { return captured_reports(); }

private:
    std::vector<API::FuncPtr> table_;
};

} // namespace fixture3ds
