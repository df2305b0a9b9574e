// The one 3DS chunk writer of the tests, the benches and make-package: little-endian numbers, texts
// with their zero byte, and chunks whose size is written when they end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace writers {

class Chunks3ds {
public:
    std::vector<std::uint8_t> bytes;

    // Starts a chunk and answers its offset; its size is written by end().
    std::size_t begin(std::uint16_t id) {
        const std::size_t at = bytes.size();
        u16(id);
        u32(0);
        return at;
    }
    void end(std::size_t at) { patch_u32(at + 2, static_cast<std::uint32_t>(bytes.size() - at)); }
    // A whole chunk: its head, what `body` writes, its size.
    template <class Body> Chunks3ds& chunk(std::uint16_t id, Body body) {
        const std::size_t at = begin(id);
        body();
        end(at);
        return *this;
    }
    Chunks3ds& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Chunks3ds& u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v & 0xFF));
        return u8(static_cast<std::uint8_t>(v >> 8));
    }
    Chunks3ds& u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        return u16(static_cast<std::uint16_t>(v >> 16));
    }
    Chunks3ds& f32(float v) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, &v, sizeof raw);
        return u32(raw);
    }
    // The text and its zero byte.
    Chunks3ds& str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(0);
    }
    void patch_u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

} // namespace writers
