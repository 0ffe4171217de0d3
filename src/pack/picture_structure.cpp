#include "pack/picture_structure.h"

#include <algorithm>
#include <string_view>

#include "pack/error.h"

namespace pack {
namespace {

uint32_t big16(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} << 8 | bytes[at + 1];
}

uint32_t big32(std::span<const uint8_t> bytes, size_t at) {
  return big16(bytes, at) << 16 | big16(bytes, at + 2);
}

bool startsWith(std::span<const uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char s, uint8_t b) { return static_cast<uint8_t>(s) == b; });
}

// A DHT segment from at to end: one or more tables, each a class and number byte, 16 counts of
// codes by length, then the codes' values. The decoder reads each table whole, past the
// segment's end or the file's (as zeros) if need be; a table holds 256 codes at most.
void checkHuffmanTables(std::span<const uint8_t> bytes, size_t at, size_t end,
                        const std::string& name) {
  constexpr size_t kMostCodes = 256;
  while (at < end) {
    size_t codes = 0;
    for (size_t length = 0; length < 16 && at + 1 + length < bytes.size(); ++length) {
      codes += bytes[at + 1 + length];
    }
    if (codes > kMostCodes) throw PackError(name + kDamaged);
    at += 17 + codes;
  }
}

// Walks a JPEG's segments from at, past its start of image, as the decoder does, over bytes between
// them and the coded data of every scan, checking each Huffman table with as much of it as the file
// holds.
void checkJpeg(std::span<const uint8_t> bytes, size_t at, const std::string& name) {
  constexpr uint8_t kHuffmanTable = 0xC4;
  constexpr uint8_t kEndOfImage = 0xD9;
  while (at + 1 < bytes.size()) {
    const uint8_t marker = bytes[at + 1];
    // Between segments and in coded data: FF 00 is a stuffed FF, FF D0-D7 a restart, FF FF
    // padding, and anything else not FF is skipped, as the decoder skips it.
    if (bytes[at] != 0xFF || marker == 0xFF || marker == 0x00 ||
        (marker >= 0xD0 && marker <= 0xD7)) {
      ++at;
      continue;
    }
    if (marker == kEndOfImage) return;
    if (at + 4 > bytes.size()) return;  // the decoder finds it cut short
    const size_t length = big16(bytes, at + 2);
    const size_t payloadEnd = std::min(bytes.size(), at + 2 + std::max<size_t>(length, 2));
    if (marker == kHuffmanTable) checkHuffmanTables(bytes, at + 4, at + 2 + length, name);
    at = payloadEnd;
  }
}

// Copies a PNG chunk by chunk, leaving out the empty image data chunks, and refuses a chunk that
// runs past the end of the file before the decoder makes room for what it declares.
std::vector<uint8_t> checkedPng(std::span<const uint8_t> bytes, const std::string& name) {
  constexpr size_t kSignature = 8;
  constexpr size_t kChunkFrame = 12;  // length, type and CRC around the data
  std::vector<uint8_t> kept(bytes.begin(), bytes.begin() + kSignature);
  size_t at = kSignature;
  while (at < bytes.size()) {
    if (bytes.size() - at < kChunkFrame) throw PackError(name + kCutShort);
    const uint64_t length = big32(bytes, at);
    if (length > bytes.size() - at - kChunkFrame) throw PackError(name + kCutShort);
    const auto chunk = bytes.subspan(at, kChunkFrame + length);
    const bool emptyImageData = length == 0 && startsWith(chunk.subspan(4), "IDAT");
    if (!emptyImageData) kept.insert(kept.end(), chunk.begin(), chunk.end());
    at += chunk.size();
    if (startsWith(chunk.subspan(4), "IEND")) break;
  }
  return kept;
}

// Walks a GIF's blocks, as far as its trailer: the logical screen and its palette, then
// extensions and frames, each frame's descriptor, its palette and its image data, all in
// sub-blocks that end at one of length 0. The decoder reads only the first frame and takes the
// end of the file for the end of its image data, finishing it in black; a GIF that ends before
// its trailer is cut short, whether inside a frame or between two. A block the walk does not
// know is left for the decoder to refuse.
void checkGif(std::span<const uint8_t> bytes, const std::string& name) {
  constexpr size_t kScreenEnd = 13;       // signature, width, height, flags, background, aspect
  constexpr size_t kFrameDescriptor = 9;  // left, top, width, height, flags
  constexpr uint8_t kHasPalette = 0x80;
  constexpr uint8_t kExtension = 0x21;
  constexpr uint8_t kFrame = 0x2C;
  constexpr uint8_t kTrailer = 0x3B;
  size_t at = 0;
  const auto take = [&](size_t n) {
    if (bytes.size() - at < n) throw PackError(name + kCutShort);
    at += n;
  };
  const auto palette = [&](uint8_t flags) {
    if ((flags & kHasPalette) != 0) take(size_t{3} << ((flags & 7) + 1));
  };
  const auto subBlocks = [&] {
    for (;;) {
      take(1);
      const uint8_t length = bytes[at - 1];
      if (length == 0) return;
      take(length);
    }
  };
  take(kScreenEnd);
  palette(bytes[10]);
  for (;;) {
    take(1);
    const uint8_t block = bytes[at - 1];
    if (block == kTrailer) return;
    if (block == kExtension) {
      take(1);  // its label
    } else if (block == kFrame) {
      take(kFrameDescriptor);
      palette(bytes[at - 1]);
      take(1);  // the image data's least code size
    } else {
      return;
    }
    subBlocks();
  }
}

}  // namespace

std::vector<uint8_t> checkedStructure(std::span<const uint8_t> bytes, const std::string& name) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return checkedPng(bytes, name);
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) checkGif(bytes, name);
  // A JPEG's start of image, FF D8, may come after more FF bytes of fill, as the decoder reads it.
  const auto fillEnd =
      std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0xFF; });
  if (fillEnd != bytes.begin() && fillEnd != bytes.end() && *fillEnd == 0xD8) {
    checkJpeg(bytes, static_cast<size_t>(fillEnd - bytes.begin()) + 1, name);
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace pack
