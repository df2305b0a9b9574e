/*
 * Names each folder by process id and a counter, so that parallel runs do not collide.
 */
#include "TempHome.hpp"

#include <unistd.h>

#include <atomic>

namespace fs = std::filesystem;

namespace TestSupport {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path();
    path_ = base / ("tibrova-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

} // namespace TestSupport
