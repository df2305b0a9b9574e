/*
 * Checks that text printed on standard output can be sent to a file while the host's own lines
 * still reach the old output. Since the code under test works on descriptor 1, a helper first
 * points that descriptor at a file, and the tests then read both files back. A second test checks
 * that a failed start leaves the host stream as it was.
 */
#include "core/OutputRedirect.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `body` with descriptor 1 on the file `as_stdout`, then puts the test's own output back.
template <class Body> void WithStandardOutputIn(const fs::path& as_stdout, Body body) {
    // Text still in the stdio buffer belongs to the real output, so it has to leave before
    // descriptor 1 changes.
    std::fflush(stdout);
    const int real = ::dup(1);
    const int fd = ::open(as_stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 1);
    ::close(fd);
    // A failed ASSERT inside the body returns from the lambda alone, so the lines below still
    // restore descriptor 1.
    body();
    // Without this flush, "after\n" could stay buffered and end up on the real output instead of
    // in the file.
    std::fflush(stdout);
    ::dup2(real, 1);
    ::close(real);
}

TEST(OutputRedirectTest, AddOnOutputGoesToTheFileAndHostLinesStayOnStandardOutput) {
    const fs::path dir = fs::path(::testing::TempDir()) / "output-redirect";
    fs::create_directories(dir);
    WithStandardOutputIn(dir / "stdout.txt", [&] {
        HostSim::OutputRedirect redirect;
        EXPECT_EQ(redirect.Host(), stdout); // nothing redirected yet
        std::string error;
        ASSERT_TRUE(redirect.Start((dir / "addon.txt").string(), &error)) << error;
        std::printf("add-on line 1\n");
        std::fprintf(redirect.Host(), "report: host line\n");
        std::fflush(redirect.Host());
        std::printf("add-on line 2\n");
        redirect.Restore();
        std::printf("after\n");
        EXPECT_EQ(redirect.Host(), stdout);
    });
    EXPECT_EQ(Read(dir / "addon.txt"), "add-on line 1\nadd-on line 2\n");
    EXPECT_EQ(Read(dir / "stdout.txt"), "report: host line\nafter\n");
    fs::remove_all(dir);
}

TEST(OutputRedirectTest, AFileThatCannotBeWrittenChangesNothing) {
    HostSim::OutputRedirect redirect;
    std::string error;
    EXPECT_FALSE(redirect.Start("/nonexistent-folder/out.txt", &error));
    EXPECT_NE(error.find("/nonexistent-folder/out.txt"), std::string::npos);
    EXPECT_EQ(redirect.Host(), stdout);
}

} // namespace
