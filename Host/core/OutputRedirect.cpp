/*
 * Swaps file descriptor 1 for a file with dup and dup2, keeping a duplicate of the original in
 * saved_, where -1 means that no redirection is active.
 */
#include "OutputRedirect.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace HostSim {

bool OutputRedirect::Start(const std::string& path, std::string* error) {
    Restore();
    // Buffered text belongs to the old destination, so it must leave before descriptor 1 changes.
    std::fflush(stdout);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    saved_ = ::dup(1);
    if (saved_ < 0 || ::dup2(fd, 1) < 0) {
        *error = "cannot redirect standard output: " + std::string(std::strerror(errno));
        if (saved_ >= 0)
            ::close(saved_);
        saved_ = -1;
        ::close(fd);
        return false;
    }
    ::close(fd);
    // The stream gets its own duplicate, so fclose in Restore leaves saved_ open for dup2.
    host_ = ::fdopen(::dup(saved_), "w");
    return true;
}

void OutputRedirect::Restore() {
    if (saved_ < 0)
        return;
    std::fflush(stdout);
    if (host_ != nullptr) {
        std::fclose(host_);
        host_ = nullptr;
    }
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
}

} // namespace HostSim
