/*
 * Checks the reader that make_byte_reader builds over a byte vector, both for reads at a given
 * offset and for reads that go on from its position. The position is public and shared by both
 * kinds: a successful read leaves it just behind the bytes it took, and tests set it directly to
 * reach edge cases. Fixed-size reads either succeed whole or change nothing, while string reads
 * store what they found even when they fail.
 */
#include "reader3ds/ByteReader.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Bytes = std::vector<UInt8>;

// One read of a fixed width. The value counts only when ok is true; otherwise the test checks that
// output and position are untouched.
struct FixedReadCase {
    const char* what;
    Bytes bytes;
    int width; // 1, 2 or 4 (u8, u16, u32)
    UInt32 offset;
    bool ok;
    UInt32 value;
};

class FixedReads : public ::testing::TestWithParam<FixedReadCase> {};

TEST_P(FixedReads, ReadOrFailWithoutChange) {
    const FixedReadCase& c = GetParam();
    auto reader = make_byte_reader(c.bytes);
    // A position that no case would produce, so a failing read that moved it would show.
    reader->position = 1234;
    UInt32 got = 0;
    bool unchanged = false;
    bool ok = false;
    if (c.width == 1) {
        // Each width starts from its own marker value, so a partial write by a failing read would
        // be noticed.
        UInt8 v = 0xAB;
        ok = reader->read_u8_at(v, c.offset);
        got = v;
        unchanged = v == 0xAB;
    } else if (c.width == 2) {
        UInt16 v = 0xABCD;
        ok = reader->read_u16_at(v, c.offset);
        got = v;
        unchanged = v == 0xABCD;
    } else {
        UInt32 v = 0xDEADBEEF;
        ok = reader->read_u32_at(v, c.offset);
        got = v;
        unchanged = v == 0xDEADBEEF;
    }
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok) {
        EXPECT_EQ(got, c.value) << c.what;
        // The new position follows from the offset, not from the old position: a u16 at offset 3
        // leaves it at 5.
        EXPECT_EQ(reader->position, c.offset + UInt32(c.width)) << c.what;
    } else {
        EXPECT_TRUE(unchanged) << c.what << ": a failing read writes nothing";
        EXPECT_EQ(reader->position, 1234u) << c.what << ": a failing read keeps the position";
    }
}

// The bounds are tested from both sides: in five bytes a u32 fits at offset 1 but not at 2. At
// 0xFFFFFFFE a 32-bit sum with the width 4 wraps to 2, which lies inside the four bytes, so a
// check on that sum would let the read through.
INSTANTIATE_TEST_SUITE_P(
    ByteReader3ds, FixedReads,
    ::testing::Values(FixedReadCase{"u32 little-endian 1", {1, 0, 0, 0}, 4, 0, true, 1},
                      FixedReadCase{"u32 little-endian 2^24", {0, 0, 0, 1}, 4, 0, true, 1u << 24},
                      FixedReadCase{"u32 of the last four bytes", {9, 1, 2, 3, 4}, 4, 1, true, 0x04030201},
                      FixedReadCase{"u32 one offset further", {9, 1, 2, 3, 4}, 4, 2, false, 0},
                      FixedReadCase{"u8 of the last byte", {9, 1, 2, 3, 4}, 1, 4, true, 4},
                      FixedReadCase{"u8 past the end", {9, 1, 2, 3, 4}, 1, 5, false, 0},
                      FixedReadCase{"u16 at size - 1", {9, 1, 2, 3, 4}, 2, 4, false, 0},
                      FixedReadCase{"u16 at size - 2", {9, 1, 2, 0x34, 0x12}, 2, 3, true, 0x1234},
                      FixedReadCase{
                          "u32 at an offset that wraps in 32 bits", {1, 2, 3, 4}, 4, 0xFFFFFFFE, false, 0},
                      FixedReadCase{"u16 at the largest offset", {1, 2, 3, 4}, 2, 0xFFFFFFFF, false, 0},
                      FixedReadCase{"u8 on an empty vector", {}, 1, 0, false, 0},
                      FixedReadCase{"u32 on an empty vector", {}, 4, 0, false, 0}),
    TestSupport::NameBy<&FixedReadCase::what>());

TEST(ByteReader3ds, FloatIsTheU32BitsAsSinglePrecision) {
    // Little-endian, the first four bytes are 0x3F800000, which is 1.0, and the last four are
    // 0xFFC00000, a NaN.
    const Bytes bytes = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0xC0, 0xFF};
    auto reader = make_byte_reader(bytes);
    float f = 0.0f;
    ASSERT_TRUE(reader->read_float_at(f, 0));
    EXPECT_EQ(f, 1.0f);
    ASSERT_TRUE(reader->read_float_at(f, 4));
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(reader->position, 8u);
    f = 5.0f;
    // Offset 5 would need bytes 5 to 8, but the last index is 7.
    EXPECT_FALSE(reader->read_float_at(f, 5));
    EXPECT_EQ(f, 5.0f);
}

TEST(ByteReader3ds, SequentialReadsAdvanceAndStopAtTheEnd) {
    const Bytes bytes = {10, 20, 30};
    auto reader = make_byte_reader(bytes);
    EXPECT_EQ(reader->position, 0u);
    UInt8 b = 0;
    ASSERT_TRUE(reader->read_byte(b));
    EXPECT_EQ(b, 10);
    UInt8 two[2] = {0, 0};
    ASSERT_TRUE(reader->read_bytes(two, 2));
    EXPECT_EQ(two[0], 20);
    EXPECT_EQ(two[1], 30);
    EXPECT_EQ(reader->position, 3u);
    EXPECT_TRUE(reader->read_bytes(two, 0)) << "a read of 0 bytes at the end succeeds";
    b = 99;
    EXPECT_FALSE(reader->read_byte(b));
    EXPECT_EQ(b, 99);
    reader->position = 2;
    two[0] = 77;
    EXPECT_FALSE(reader->read_bytes(two, 2)) << "position + n past the size";
    // One byte was still available at position 2, yet nothing is copied: a block read is all or
    // nothing.
    EXPECT_EQ(two[0], 77);
    EXPECT_EQ(reader->position, 2u);
    // Size 3 is a valid position for an empty read, but 4 is not, so the bounds are checked even
    // when no byte is wanted.
    reader->position = 4;
    EXPECT_FALSE(reader->read_bytes(two, 0)) << "a read of 0 bytes past the size fails";
    // Added in 32 bits, 0xFFFFFFFF and 2 give 1, which would look like a position inside the three
    // bytes.
    reader->position = 0xFFFFFFFF;
    EXPECT_FALSE(reader->read_bytes(two, 2)) << "position + n would wrap in 32 bits";
}

// One zero-terminated read. Text and position are expected values for failing reads too, unlike in
// the fixed-width cases.
struct StringCase {
    const char* what;
    Bytes bytes;
    UInt32 offset;
    bool ok;
    std::string text;
    UInt32 position;
};

class StringReads : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringReads, ReadsUpToTheZeroByte) {
    const StringCase& c = GetParam();
    auto reader = make_byte_reader(c.bytes);
    // The old content must be gone after each case; a failing read replaces it as well, with an
    // empty text or the bytes found.
    std::string out = "old";
    EXPECT_EQ(reader->read_string_at(out, c.offset), c.ok) << c.what;
    EXPECT_EQ(out, c.text) << c.what;
    EXPECT_EQ(reader->position, c.position) << c.what;
}

// On success the position is behind the zero byte: from offset 1, two letters and the zero end at
// 4. Without a zero the read fails at the end but keeps "abc", and from an offset outside the
// vector the position becomes that offset, such as 7.
INSTANTIATE_TEST_SUITE_P(
    ByteReader3ds, StringReads,
    ::testing::Values(StringCase{"text and zero", {'x', 'a', 'b', 0, 'c'}, 1, true, "ab", 4},
                      StringCase{"empty text", {0, 'a'}, 0, true, "", 1},
                      StringCase{"no zero up to the end", {'a', 'b', 'c'}, 0, false, "abc", 3},
                      StringCase{"offset at the end", {'a', 0}, 2, false, "", 2},
                      StringCase{"offset past the end", {'a', 0}, 7, false, "", 7},
                      StringCase{"empty vector", {}, 0, false, "", 0},
                      StringCase{"high bytes are kept", {0xC3, 0xB8, 0xFF, 0}, 0, true, "\xC3\xB8\xFF", 4}),
    TestSupport::NameBy<&StringCase::what>());

TEST(ByteReader3ds, DestroyedThroughTheBase) {
    const Bytes bytes = {1};
    // The pointer has the base type, so its release at the end of the test destroys the reader
    // through DataReader, which needs a virtual destructor there.
    std::unique_ptr<DataReader> reader = make_byte_reader(bytes);
    UInt8 b = 0;
    EXPECT_TRUE(reader->read_u8_at(b, 0));
    EXPECT_EQ(b, 1);
}

} // namespace
