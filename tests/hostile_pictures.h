// Pictures as a hostile or careless user hands them over, made as the bytes of their formats:
// headers that declare more than they hold, and files cut short.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace hostile_pictures {

inline std::vector<uint8_t> bytesOf(std::initializer_list<std::span<const uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline std::vector<uint8_t> little(uint32_t value, int bytes) {
  std::vector<uint8_t> out;
  // Bytes past the value's four are zero, as a wider field holding it has them.
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(k < 4 ? value >> (8 * k) : 0));
  return out;
}

inline std::vector<uint8_t> big32(uint32_t value) {
  return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// A PNG chunk: its length, type, data and CRC.
inline std::vector<uint8_t> pngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  const auto crc =
      static_cast<uint32_t>(::crc32(0, typed.data(), static_cast<unsigned>(typed.size())));
  return bytesOf({big32(static_cast<uint32_t>(data.size())), typed, big32(crc)});
}

inline constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG's signature and header for an 8-bit picture of width x height in colour type.
inline std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height, uint8_t type = 2) {
  return bytesOf(
      {kPngSignature, pngChunk("IHDR", bytesOf({big32(width), big32(height),
                                                std::vector<uint8_t>{8, type, 0, 0, 0}}))});
}

// A BMP's file and info headers for a 24-bit picture of width x height, its pixels to follow.
inline std::vector<uint8_t> bmpHeader(int32_t width, int32_t height) {
  const uint32_t pixels =
      static_cast<uint32_t>((3 * width + 3) / 4 * 4) * static_cast<uint32_t>(height);
  return bytesOf({std::vector<uint8_t>{'B', 'M'}, little(54 + pixels, 4), little(0, 4),
                  little(54, 4), little(40, 4), little(static_cast<uint32_t>(width), 4),
                  little(static_cast<uint32_t>(height), 4), little(1, 2), little(24, 2),
                  little(0, 24)});
}

// A TGA's header for an uncompressed 24-bit picture of width x height.
inline std::vector<uint8_t> tgaHeader(uint16_t width, uint16_t height) {
  return bytesOf({std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0}, little(0, 4), little(width, 2),
                  little(height, 2), std::vector<uint8_t>{24, 0}});
}

// A GIF of a logical screen of width x height holding a frame of frameWidth x frameHeight
// pixels in black and white, coded so that every code is 3 bits: a clear code before each pair
// of pixels keeps the code table from growing past 8 entries.
inline std::vector<uint8_t> gif(uint16_t width, uint16_t height, uint16_t frameWidth,
                                uint16_t frameHeight) {
  constexpr uint32_t kClear = 4;
  constexpr uint32_t kEnd = 5;
  std::vector<uint32_t> codes;
  const size_t count = size_t{frameWidth} * frameHeight;
  for (size_t i = 0; i < count; ++i) {
    if (i % 2 == 0) codes.push_back(kClear);
    codes.push_back((i / frameWidth + i % frameWidth) % 2);
  }
  codes.push_back(kEnd);
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int held = 0;
  for (const uint32_t code : codes) {
    bits |= code << held;
    for (held += 3; held >= 8; held -= 8, bits >>= 8) packed.push_back(static_cast<uint8_t>(bits));
  }
  if (held > 0) packed.push_back(static_cast<uint8_t>(bits));
  std::vector<uint8_t> blocks;
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    blocks.push_back(static_cast<uint8_t>(n));
    blocks.insert(blocks.end(), packed.begin() + static_cast<ptrdiff_t>(at),
                  packed.begin() + static_cast<ptrdiff_t>(at + n));
  }
  blocks.push_back(0);
  return bytesOf({std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, little(width, 2),
                  little(height, 2), std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 255, 255, 255},
                  std::vector<uint8_t>{','}, little(0, 4), little(frameWidth, 2),
                  little(frameHeight, 2), std::vector<uint8_t>{0, 2}, blocks,
                  std::vector<uint8_t>{';'}});
}

// A PNG of one pixel whose image data claims 2 GiB, in 41 bytes.
inline std::vector<uint8_t> pngClaimingTwoGibibytes() {
  return bytesOf({pngHeader(1, 1), big32(0x80000000), std::vector<uint8_t>{'I', 'D', 'A', 'T'}});
}

// An image data chunk of nothing, for a PNG header to be followed by something.
inline std::vector<uint8_t> emptyIdat() {
  return pngChunk("IDAT", {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
}

// A grey PNG of side x side pixels, all one shade: a few hundred kilobytes that take seconds to
// decode and resample.
inline std::vector<uint8_t> largeGreyPng(uint32_t side) {
  std::vector<uint8_t> row(size_t{side} + 1, 0);  // filter byte "none", then the pixels
  std::vector<uint8_t> packed(size_t{side} * side / 100 + (1 << 16));
  z_stream zip{};
  deflateInit(&zip, Z_BEST_SPEED);
  zip.next_out = packed.data();
  zip.avail_out = static_cast<uInt>(packed.size());
  for (uint32_t y = 0; y < side; ++y) {
    zip.next_in = row.data();
    zip.avail_in = static_cast<uInt>(row.size());
    deflate(&zip, y + 1 == side ? Z_FINISH : Z_NO_FLUSH);
  }
  packed.resize(zip.total_out);
  deflateEnd(&zip);
  return bytesOf({pngHeader(side, side, 0), pngChunk("IDAT", packed), pngChunk("IEND", {})});
}

}  // namespace hostile_pictures
