// Numbers with a fixed count of decimals read exactly as printf and to_chars write them: ties of
// the exact binary value go to the even digit, values just beside a tie go their own way, and
// negatives, -0.0, tiny, huge and non-finite values keep printf's form.
#include "elements/FixedNumber.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using HostSim::AppendFixed;

std::string Printf(double v, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string ToChars(double v, int decimals) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return {buf, r.ptr};
}

// The values to check: fixed ones, exact ties of every count of decimals with their neighbours,
// and random ones over many magnitudes; each also negated.
std::vector<double> Values() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0,
                             1.0,
                             0.5,
                             1.5,
                             2.5,
                             0.125,
                             0.375,
                             0.03125,
                             0.005,
                             0.015,
                             0.025,
                             0.0005,
                             0.00005,
                             1e-7,
                             0.49999999999999994,
                             123456.789,
                             1e15,
                             1e20,
                             1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             0x1p-900,
                             0x1p-901,
                             2251799813685247.5,
                             225179981368.5247,
                             22517998136.85248,
                             2251799813.685248,
                             4503599627370496.0,
                             inf};
    // Ties: halves of the last place, exact in binary, for 0 to 9 decimals.
    for (int j = 1; j <= 12; ++j)
        for (int k = 0; k < 64; ++k)
            v.push_back((2.0 * k + 1.0) / std::ldexp(1.0, j));
    for (double t : {0.5, 1.5, 2.5, 1234.5, 0.25, 0.75, 12.125, 99.875, 7.0625})
        for (double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0})
            v.push_back(t / scale);
    std::mt19937_64 random(1230);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 52);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 40000; ++i)
        v.push_back(std::ldexp(unit(random), exponent(random)));
    for (int i = 0; i < 2000; ++i) { // any double at all
        const double d = std::bit_cast<double>(bits(random));
        if (!std::isnan(d))
            v.push_back(d);
    }
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        v.push_back(std::nextafter(v[i], inf));
        v.push_back(std::nextafter(v[i], 0.0));
    }
    for (std::size_t i = 0, m = v.size(); i < m; ++i)
        v.push_back(-v[i]);
    return v;
}

TEST(FixedNumber, WritesWhatPrintfAndToCharsWrite) {
    const std::vector<double> values = Values();
    for (int decimals : {0, 1, 2, 3, 4, 6, 9}) {
        int failures = 0;
        for (double v : values) {
            std::string out = "x";
            AppendFixed(out, v, decimals);
            const std::string printf = Printf(v, decimals);
            if (out != "x" + printf || printf != ToChars(v, decimals)) {
                ADD_FAILURE() << std::hexfloat << v << " with " << decimals << ": " << out << " printf "
                              << printf << " to_chars " << ToChars(v, decimals);
                if (++failures > 10)
                    break;
            }
        }
    }
}

TEST(FixedNumber, NotFiniteAsPrintf) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        std::string out;
        AppendFixed(out, v, 4);
        EXPECT_EQ(out, Printf(v, 4));
    }
}

} // namespace
