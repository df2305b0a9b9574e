#include "reader3ds/ByteReader.hpp"

#include <cstring>

DataReader::~DataReader() = default;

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

std::unique_ptr<ByteReader> make_byte_reader(const std::vector<UInt8>& bytes) {
    return std::make_unique<ByteReader>(bytes);
}
