// The clock of the time spent inside the host's slot handlers: nested handlers and add-on
// callbacks, each counted on the side it belongs to. The spins are measured on the steady clock,
// so the bounds hold however the process is scheduled.
#include "core/Timing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Spin(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    }
}

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() /
                ("timing-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
        ASSERT_TRUE(timing_.Open(path_.string()));
        start_ = std::chrono::steady_clock::now();
    }
    void TearDown() override { fs::remove(path_); }
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    fs::path path_;
    HostSim::Timing timing_;
    std::chrono::steady_clock::time_point start_;
};

TEST_F(TimingTest, HandlersCountAndAddOnCallbacksInsideThemDoNot) {
    constexpr double step = 0.03;
    timing_.EnterHost();
    Spin(step);
    timing_.EnterAddOn(); // a callback of the add-on from inside the handler
    Spin(step);
    timing_.EnterHost(); // which calls the host again
    Spin(step);
    timing_.LeaveHost();
    timing_.LeaveAddOn();
    timing_.LeaveHost();
    Spin(step); // the add-on's own time
    const double host = timing_.HostSeconds();
    const double total = Elapsed();
    EXPECT_GE(host, 2 * step * 0.95);
    EXPECT_LE(host, total - 2 * step * 0.95);
}

TEST_F(TimingTest, DeepNestingUnwindsToTheAddOn) {
    for (int i = 0; i < 100; ++i)
        (i % 2 == 0) ? timing_.EnterHost() : timing_.EnterAddOn();
    for (int i = 0; i < 100; ++i)
        (i % 2 == 0) ? timing_.LeaveAddOn() : timing_.LeaveHost();
    timing_.LeaveHost(); // one more than entered changes nothing
    const double before = timing_.HostSeconds();
    Spin(0.03);
    EXPECT_LE(timing_.HostSeconds() - before, 0.005);
    timing_.EnterHost();
    Spin(0.03);
    timing_.LeaveHost();
    EXPECT_GE(timing_.HostSeconds() - before, 0.03 * 0.95);
}

// Every line has the seconds and the host seconds as "%.6f" writes them, then its peak or "-", the
// channel and the text as they were given.
TEST(TimingLines, NumbersAndTextsAsGiven) {
    const fs::path path =
        fs::temp_directory_path() /
        ("timing-lines-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    const std::vector<std::pair<std::string, std::string>> lines{
        {"host", "circle 7 created in \"Placing elements\""},
        {"attributes", "layers \"M\xC3\xB8nelinje\" found: 11"},
        {"host", "100 % of %s and %d"},
        {"host", ""},
        {"host", "project saving"}, // a step's mark
    };
    {
        HostSim::Timing timing;
        ASSERT_TRUE(timing.Open(path.string()));
        for (const auto& [channel, text] : lines) {
            timing.EnterHost();
            Spin(0.001);
            timing.LeaveHost();
            timing.Line(channel, text);
        }
    }
    std::FILE* f = std::fopen(path.string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[512];
    for (const auto& [channel, text] : lines) {
        ASSERT_NE(std::fgets(buffer, sizeof buffer, f), nullptr);
        std::string line(buffer);
        char* end = nullptr;
        const double t = std::strtod(line.c_str(), &end);
        const double h = std::strtod(end, &end);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.6f %.6f ", t, h);
        EXPECT_EQ(line.substr(0, std::strlen(expected)), expected);
        EXPECT_GT(t, 0.0);
        EXPECT_GT(h, 0.0);
        const std::string rest = line.substr(std::strlen(expected));
        const std::string tail = channel + ": " + text + "\n";
        ASSERT_GE(rest.size(), tail.size());
        EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail);
        const std::string peak = rest.substr(0, rest.size() - tail.size());
        if (HostSim::Timing::IsMark(channel, text))
            EXPECT_GT(std::atol(peak.c_str()), 0) << peak;
        else
            EXPECT_EQ(peak, "- ");
    }
    std::fclose(f);
    fs::remove(path);
}

} // namespace
