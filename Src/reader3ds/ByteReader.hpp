// Bounded little-endian reads over a byte vector: the only code of the 3DS reader that touches raw
// offsets. Untrusted input: every read checks its end against the vector's size with sums that
// cannot wrap, and a read that would pass the end fails and changes nothing.
#pragma once

#include "GS/Types.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The byte source of the 3DS reader.
class DataReader {
public:
    virtual bool read_byte(UInt8& out) = 0;
    virtual bool read_bytes(UInt8* out, UInt32 n) = 0;
    virtual ~DataReader() = 0;
    virtual bool read_string_at(std::string& out, UInt32 offset) = 0;
    virtual bool read_u8_at(UInt8& out, UInt32 offset) = 0;
    virtual bool read_u16_at(UInt16& out, UInt32 offset) = 0;
    virtual bool read_u32_at(UInt32& out, UInt32 offset) = 0;
    virtual bool read_float_at(float& out, UInt32 offset) = 0;
};

// Reads a byte vector that it does not own; the vector must outlive the reader unchanged.
class ByteReader final : public DataReader {
public:
    explicit ByteReader(const std::vector<UInt8>& data) : bytes(&data) {}
    ~ByteReader() override = default;

    // Defined here so that the parser's loops, which call them millions of times on the final
    // class, get them inlined.
    bool read_byte(UInt8& out) override {
        if (!fits(position, 1))
            return false;
        out = (*bytes)[position];
        ++position;
        return true;
    }
    bool read_bytes(UInt8* out, UInt32 n) override {
        if (!fits(position, n))
            return false;
        if (n != 0)
            std::memcpy(out, bytes->data() + position, n);
        position += n;
        return true;
    }
    bool read_string_at(std::string& out, UInt32 offset) override;
    bool read_u8_at(UInt8& out, UInt32 offset) override {
        if (!fits(offset, 1))
            return false;
        out = static_cast<UInt8>(take_le(offset, 1));
        return true;
    }
    bool read_u16_at(UInt16& out, UInt32 offset) override {
        if (!fits(offset, 2))
            return false;
        out = static_cast<UInt16>(take_le(offset, 2));
        return true;
    }
    bool read_u32_at(UInt32& out, UInt32 offset) override {
        if (!fits(offset, 4))
            return false;
        out = take_le(offset, 4);
        return true;
    }
    bool read_float_at(float& out, UInt32 offset) override {
        if (!fits(offset, 4))
            return false;
        const UInt32 raw = take_le(offset, 4);
        std::memcpy(&out, &raw, sizeof out);
        return true;
    }

    UInt32 position = 0;
    const std::vector<UInt8>* bytes;

private:
    // Whether w bytes from offset lie inside the vector, formed in 64 bits so it cannot wrap.
    // Bytes past 4 GiB are out of reach of 32-bit offsets, so position never wraps either.
    bool fits(UInt32 offset, UInt32 w) const {
        const UInt64 end = UInt64(offset) + w;
        return end <= bytes->size() && end <= (UInt64(1) << 32);
    }
    // Takes w bytes at offset (already checked) with read_bytes and assembles them little-endian,
    // the first byte least significant.
    UInt32 take_le(UInt32 offset, UInt32 w) {
        position = offset;
        UInt8 raw[4] = {0, 0, 0, 0};
        read_bytes(raw, w);
        return UInt32(raw[0]) | (UInt32(raw[1]) << 8) | (UInt32(raw[2]) << 16) | (UInt32(raw[3]) << 24);
    }
};

// A new reader over the vector at position 0, owned by the caller.
std::unique_ptr<ByteReader> make_byte_reader(const std::vector<UInt8>& bytes);
