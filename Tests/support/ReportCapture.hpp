// The report call of a test host: formats each report like printf, at its full length, and keeps
// the text and its format. One capture is current at a time (the newest); its Slot() is the
// function that the table's report entry holds.
#pragma once

#include "API/Client.hpp"

#include <string>
#include <vector>

namespace TestSupport {

class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    static API::FuncPtr Slot();
    std::vector<std::string> texts;   // formatted reports, in order
    std::vector<std::string> formats; // the format of each

private:
    ReportCapture* previous_;
};

} // namespace TestSupport
