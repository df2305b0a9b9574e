#pragma once
// A deterministic generated base map: lines, LWPOLYLINEs, 2D and 3D POLYLINEs, circles, arcs,
// points, texts and INSERTs of three blocks on seven layers, written as an R2000-style drawing.

#include <cstddef>
#include <string>

namespace bench {

// Writes about 58000 × scale entities (about 21 MB × scale) to `path`; returns the entity count.
std::size_t write_base_map(const std::string& path, int scale);

// Writes a drawing of about `bytes` bytes: one block of LINEs (half the bytes) and INSERTs of it
// in model space (the other half); returns the INSERT count.
std::size_t write_block_map(const std::string& path, std::size_t bytes);

} // namespace bench
