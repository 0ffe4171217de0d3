// Reads the packer's input: a 320x200 PNG of 8-bit palette indices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pack {

// A 6-bit palette as the display adapter takes it: 256 entries of red, green, blue, 0 to 63.
using Palette6 = std::array<uint8_t, 768>;

struct IndexedPicture {
  std::vector<uint8_t> pixels;  // 320 x 200 indices, row by row
  Palette6 palette{};           // the PNG's palette, each 8-bit component >> 2; absent entries 0
};

// Reads path; throws PackError, naming the file, when it is missing, unreadable, not 320x200
// or not 8-bit indexed.
[[nodiscard]] IndexedPicture readIndexedPng(const std::string& path);

// The same for a PNG held in memory; errors name it as name.
[[nodiscard]] IndexedPicture readIndexedPng(std::span<const uint8_t> bytes,
                                            const std::string& name);

}  // namespace pack
