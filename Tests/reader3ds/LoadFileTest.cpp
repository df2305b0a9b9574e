/*
 * Runs load_3ds_file on files written to a temporary folder and checks three results together: the
 * returned code, the bytes left in the vector and the text reported to the host. One parameterised
 * suite varies the file size without faults; another takes a table of faults, which are queued
 * before the load and make a chosen file call fail or deliver less. The single tests at the end
 * cover a missing file and a length that needs more than 32 bits. Reports gather in the in-process
 * host that each test's fixture owns.
 */
#include "reader3ds/LoadFile3ds.hpp"

#include "IO/Codes.hpp"
#include "InProcessHost.hpp"
#include "PlatformControl/Control.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// Byte i is (7 * i + 3) mod 256: 3, 10, 17 and so on, with 255 at index 36 and 6 at index 37. As 7
// is odd, 256 bytes in a row all differ, so content placed one byte off does not compare equal.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<UInt8>((i * 7 + 3) & 0xFF);
    return b;
}

// The faults are state outside the fixture object, so they are cleared on both sides of a test:
// one that a load never reached would otherwise hit the next test.
class LoadFile3ds : public ::testing::Test {
protected:
    void SetUp() override { PlatformControl::ClearFaults(); }
    void TearDown() override { PlatformControl::ClearFaults(); }
    // Writes the file and answers its location and its path text.
    IO::Location write(const Bytes& content, std::string* path_text = nullptr) {
        const fs::path path = dir_ / "model.3ds";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        if (path_text != nullptr)
            *path_text = path.string();
        return IO::Location(GS::UniString(path.string().c_str()));
    }
    TestSupport::TempDir temp_; // a folder of its own, whatever the test's name holds
    // Initialised from temp_, so it must stay declared after it.
    fs::path dir_ = temp_.Path();
    TestSupport::InProcessHost host_{std::vector<HostSim::ModuleDef>{}};
};

class LoadFileSizes : public LoadFile3ds, public ::testing::WithParamInterface<std::size_t> {};

// The vector starts with one marker byte, which must still be in front afterwards: the load
// appends and does not replace. An empty file therefore leaves a size of 1.
TEST_P(LoadFileSizes, ReadsTheWholeFileAfterWhatTheVectorHeld) {
    const Bytes content = pattern(GetParam());
    const IO::Location location = write(content);
    Bytes bytes = {0xEE};
    EXPECT_EQ(load_3ds_file(bytes, location), NoError);
    ASSERT_EQ(bytes.size(), content.size() + 1);
    EXPECT_EQ(bytes[0], 0xEE);
    EXPECT_TRUE(std::equal(content.begin(), content.end(), bytes.begin() + 1));
    // Room for the file and the read that finds its end was made once: the vector did not grow
    // (and copy what it held) on the way.
    EXPECT_LE(bytes.capacity(), content.size() + 1 + 256);
    EXPECT_TRUE(host_.Reports().empty());
}

// Empty, short, the sizes around the 256 bytes that a read asks for at the end, and larger.
INSTANTIATE_TEST_SUITE_P(LoadFile3ds, LoadFileSizes, ::testing::Values(0, 1, 255, 256, 257, 512, 1000, 70000),
                         TestSupport::NameByValue());

// One row of the fault table. In a rule for reads, the third value is the number of the read, from
// 1, and the last is the count of bytes it delivers: {"File::ReadBin", "", 2, kCode, 10} lets the
// second read give 10 bytes and fail with kCode.
struct FaultCase {
    const char* what;
    std::size_t size;
    std::vector<PlatformControl::FaultRule> rules; // a read that delivers less: bytes set, no code
    GSErrCode result;
    std::size_t kept;   // bytes in the vector afterwards
    const char* report; // with %s for the path; nullptr for no report
};

class LoadFileFaults : public LoadFile3ds, public ::testing::WithParamInterface<FaultCase> {};

// The rules must be in place before the load. What is kept has to be a prefix of the file, so kept
// may not exceed size in a row, or the comparison would run past content.
TEST_P(LoadFileFaults, ResultReportAndKeptBytes) {
    const FaultCase& c = GetParam();
    const Bytes content = pattern(c.size);
    std::string path;
    const IO::Location location = write(content, &path);
    for (const PlatformControl::FaultRule& rule : c.rules)
        PlatformControl::AddFault(rule);
    Bytes bytes;
    EXPECT_EQ(load_3ds_file(bytes, location), c.result) << c.what;
    ASSERT_EQ(bytes.size(), c.kept) << c.what;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin())) << c.what;
    if (c.report == nullptr) {
        EXPECT_TRUE(host_.Reports().empty()) << c.what;
    } else {
        char expected[1024];
        // The row's report is itself the format string, so a non-null one needs exactly one %s and
        // no other conversion.
        std::snprintf(expected, sizeof expected, c.report, path.c_str());
        ASSERT_EQ(host_.Reports().size(), 1u) << c.what;
        EXPECT_EQ(host_.Reports()[0], expected) << c.what;
    }
}

// Appears as 4242 in the expected reports, which shows that the code of the failed call reaches
// the message unchanged.
constexpr GSErrCode kCode = 4242;

// The bytes of a failing read count in the report but are not kept: 256 good bytes and then 10
// with an error give totalRead 266 and 256 kept. A failing first read reports a total of 0 even if
// it delivered bytes. Once the total reaches the length, as with 256 + 256 of 512, an error is
// dropped and the bytes stay. In the two rows of 70000 bytes the failing rule sits one read after
// the last expected one, so a load in smaller pieces would meet it before the end.
INSTANTIATE_TEST_SUITE_P(
    LoadFile3ds, LoadFileFaults,
    ::testing::Values(
        FaultCase{
            "data length not available", 300, {{"File::GetDataLength", "", 0, kCode, -1}}, kCode, 0, nullptr},
        FaultCase{
            "open fails", 300, {{"File::Open", "", 0, kCode, -1}}, kCode, 0, "3ds (%s) file error: 4242"},
        FaultCase{"first read fails",
                  300,
                  {{"File::ReadBin", "", 1, kCode, -1}},
                  kCode,
                  0,
                  "3ds (%s) file pre-read error: 4242, read: 0, totalRead: 0 out of 300"},
        FaultCase{"first read fails although it delivered the whole file",
                  100,
                  {{"File::ReadBin", "", 1, kCode, 100}},
                  kCode,
                  0,
                  "3ds (%s) file pre-read error: 4242, read: 100, totalRead: 0 out of 100"},
        FaultCase{"a later read fails before the end",
                  1000,
                  {{"File::ReadBin", "", 1, NoError, 256}, {"File::ReadBin", "", 2, kCode, 10}},
                  kCode,
                  256,
                  "3ds (%s) file read error: 4242, read: 10, totalRead: 266 out of 1000"},
        FaultCase{"a later read fails once the total reached the length",
                  512,
                  {{"File::ReadBin", "", 1, NoError, 256}, {"File::ReadBin", "", 2, kCode, 256}},
                  NoError,
                  512,
                  nullptr},
        FaultCase{"the read at the end fails without bytes",
                  256,
                  {{"File::ReadBin", "", 2, kCode, 0}},
                  NoError,
                  256,
                  nullptr},
        FaultCase{"a read gives no bytes before the length",
                  1000,
                  {{"File::ReadBin", "", 1, NoError, 256},
                   {"File::ReadBin", "", 2, NoError, 256},
                   {"File::ReadBin", "", 3, NoError, 0}},
                  FileEndedEarly3ds,
                  512,
                  "3ds (%s) file read error totalRead: 512 out of 1000"},
        FaultCase{"the whole file comes in one read and the next finds the end",
                  70000,
                  {{"File::ReadBin", "", 3, kCode, -1}},
                  NoError,
                  70000,
                  nullptr},
        FaultCase{"a read that delivers less is followed by one for the rest",
                  70000,
                  {{"File::ReadBin", "", 1, NoError, 1000}, {"File::ReadBin", "", 4, kCode, -1}},
                  NoError,
                  70000,
                  nullptr}),
    TestSupport::NameBy<&FaultCase::what>());

// The same outcome as the table's row for an unavailable length: the code is returned, nothing is
// reported and the vector stays empty.
TEST_F(LoadFile3ds, MissingFileGivesTheLengthErrorWithoutReport) {
    Bytes bytes;
    const IO::Location missing(GS::UniString((dir_ / "missing.3ds").string().c_str()));
    EXPECT_EQ(load_3ds_file(bytes, missing), IO::FileNotFound);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(host_.Reports().empty());
}

TEST_F(LoadFile3ds, LengthsBeyondThirtyTwoBitsAreReportedInFull) {
    // A sparse file of 5 GiB whose first read gives 256 bytes and whose second fails: the 64-bit
    // length reaches the message whole.
    const fs::path path = dir_ / "large.3ds";
    std::ofstream(path, std::ios::binary).write("\x4d\x4d", 2);
    std::error_code ec;
    // The stream above is already closed, so this sets the final length. 5 * 2^30 is 5368709120;
    // cut to 32 bits it would show as 1073741824 in the report.
    fs::resize_file(path, (UInt64(5) << 30), ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 5 GiB here: " << ec.message();
    // These two rules also end the load after 266 bytes, so the test never reads the 5 GiB.
    PlatformControl::AddFault({"File::ReadBin", "", 1, NoError, 256});
    PlatformControl::AddFault({"File::ReadBin", "", 2, kCode, 10});
    Bytes bytes;
    EXPECT_EQ(load_3ds_file(bytes, IO::Location(GS::UniString(path.string().c_str()))), kCode);
    EXPECT_EQ(bytes.size(), 256u);
    ASSERT_EQ(host_.Reports().size(), 1u);
    EXPECT_EQ(host_.Reports()[0], "3ds (" + path.string() +
                                      ") file read error: 4242, read: 10, totalRead: 266 out of 5368709120");
}

} // namespace
