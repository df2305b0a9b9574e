// Bounded little-endian reads over a byte vector: the only code of the 3DS reader that touches raw
// offsets. Untrusted input: every read checks its end against the vector's size with sums that
// cannot wrap, and a read that would pass the end fails and changes nothing.
#pragma once

#include "GS/Types.hpp"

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

    bool read_byte(UInt8& out) override;
    bool read_bytes(UInt8* out, UInt32 n) override;
    bool read_string_at(std::string& out, UInt32 offset) override;
    bool read_u8_at(UInt8& out, UInt32 offset) override;
    bool read_u16_at(UInt16& out, UInt32 offset) override;
    bool read_u32_at(UInt32& out, UInt32 offset) override;
    bool read_float_at(float& out, UInt32 offset) override;

    UInt32 position = 0;
    const std::vector<UInt8>* bytes;

private:
    // Whether w bytes from offset lie inside the vector, formed in 64 bits so it cannot wrap.
    // Bytes past 4 GiB are out of reach of 32-bit offsets, so position never wraps either.
    bool fits(UInt32 offset, UInt32 w) const {
        const UInt64 end = UInt64(offset) + w;
        return end <= bytes->size() && end <= (UInt64(1) << 32);
    }
    UInt32 take_le(UInt32 offset, UInt32 w);
};

// A new reader over the vector at position 0, owned by the caller.
std::unique_ptr<ByteReader> make_byte_reader(const std::vector<UInt8>& bytes);
