#include "reader3ds/ByteReader.hpp"

#include <cstring>

DataReader::~DataReader() = default;

bool ByteReader::read_byte(UInt8& out) {
    if (!fits(position, 1))
        return false;
    out = (*bytes)[position];
    ++position;
    return true;
}

bool ByteReader::read_bytes(UInt8* out, UInt32 n) {
    if (!fits(position, n))
        return false;
    if (n != 0)
        std::memcpy(out, bytes->data() + position, n);
    position += n;
    return true;
}

bool ByteReader::read_string_at(std::string& out, UInt32 offset) {
    position = offset;
    out.clear();
    if (!fits(offset, 1))
        return false;
    // Same result as reading byte by byte up to the zero byte, in one search.
    const UInt8* begin = bytes->data() + offset;
    const std::size_t left = bytes->size() - offset;
    const void* zero = std::memchr(begin, 0, left);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const UInt8*>(zero) - begin) : left;
    out.assign(reinterpret_cast<const char*>(begin), length);
    // A vector beyond 4 GiB cannot be addressed further; position stops at the last 32-bit offset.
    const UInt64 after = UInt64(offset) + length + (zero != nullptr ? 1 : 0);
    position = after > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(after);
    return zero != nullptr;
}

// Reads w bytes at offset (already checked) and assembles them, the first byte least significant.
UInt32 ByteReader::take_le(UInt32 offset, UInt32 w) {
    position = offset;
    UInt8 raw[4] = {0, 0, 0, 0};
    read_bytes(raw, w);
    return UInt32(raw[0]) | (UInt32(raw[1]) << 8) | (UInt32(raw[2]) << 16) | (UInt32(raw[3]) << 24);
}

bool ByteReader::read_u8_at(UInt8& out, UInt32 offset) {
    if (!fits(offset, 1))
        return false;
    out = static_cast<UInt8>(take_le(offset, 1));
    return true;
}

bool ByteReader::read_u16_at(UInt16& out, UInt32 offset) {
    if (!fits(offset, 2))
        return false;
    out = static_cast<UInt16>(take_le(offset, 2));
    return true;
}

bool ByteReader::read_u32_at(UInt32& out, UInt32 offset) {
    if (!fits(offset, 4))
        return false;
    out = take_le(offset, 4);
    return true;
}

bool ByteReader::read_float_at(float& out, UInt32 offset) {
    if (!fits(offset, 4))
        return false;
    const UInt32 raw = take_le(offset, 4);
    std::memcpy(&out, &raw, sizeof out);
    return true;
}

std::unique_ptr<ByteReader> make_byte_reader(const std::vector<UInt8>& bytes) {
    return std::make_unique<ByteReader>(bytes);
}
