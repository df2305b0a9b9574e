// Sends the process's standard output (the stream the add-on writes to) into a file while hostsim
// keeps writing its own lines to the original standard output.
#pragma once

#include <cstdio>
#include <string>

namespace HostSim {

class OutputRedirect {
public:
    OutputRedirect() = default;
    ~OutputRedirect() { Restore(); }
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;

    // From now on file descriptor 1 writes to `path`; Host() is the original standard output.
    // False with the reason when the file cannot be opened (nothing changes then).
    bool Start(const std::string& path, std::string* error);
    // Puts the original standard output back; done by the destructor too.
    void Restore();
    // Where hostsim's own lines go: the original standard output, or stdout when not redirected.
    std::FILE* Host() const { return host_ != nullptr ? host_ : stdout; }

private:
    std::FILE* host_ = nullptr; // a stream on a copy of the original descriptor 1
    int saved_ = -1;
};

} // namespace HostSim
