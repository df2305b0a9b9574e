// A recording stand-in for the system's default handler (xdg-open) in a folder that a test puts
// first on PATH. The add-on starts the handler and does not wait for it, so the test process
// adopts whatever the code under test leaves running (it becomes their subreaper), and Opened
// waits until all of them have ended before it reads what they recorded, in the order they
// were started.
#pragma once

#include "TempHome.hpp"

#include <string>

namespace TestSupport {

class OpenRecorder {
public:
    // Writes the stand-in into FOLDER/bin; the record is FOLDER/opened.txt.
    explicit OpenRecorder(const TempDir& folder);
    // The folder to put first on PATH.
    const std::string& Bin() const { return bin_; }
    // Every value handed over so far, one a line, in the order the handlers were started.
    std::string Opened() const;

private:
    std::string bin_;
    std::string record_;
};

// Waits until every process that this one started or adopted has ended.
void WaitForStartedProcesses();

} // namespace TestSupport
