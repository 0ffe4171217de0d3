#include "picture/loader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pc/runtime.h"
#include "picture/store_format.h"
#include "video/adapter.h"

namespace uvra {
namespace {

// Where each step of LoadPicture that can stop the program stands, as the error report shows it.
constexpr rt::CallSite kOpenCall{0x0001, 0x0A3F};
constexpr rt::CallSite kSeekCall{0x0001, 0x0A5E};
constexpr rt::CallSite kPaletteSizeRead{0x0001, 0x0A79};
constexpr rt::CallSite kPaletteByteRead{0x0001, 0x0AAC};
constexpr rt::CallSite kGreenRead{0x0001, 0x0AF3};
constexpr rt::CallSite kBlueRead{0x0001, 0x0B14};
constexpr rt::CallSite kByteMarkerRead{0x0001, 0x0B4D};
constexpr rt::CallSite kWordMarkerRead{0x0001, 0x0B64};
constexpr rt::CallSite kLayoutRead{0x0001, 0x0B7B};
constexpr rt::CallSite kPackedSizeRead{0x0001, 0x0B94};
constexpr rt::CallSite kPackedBlockGet{0x0001, 0x0BA6};
constexpr rt::CallSite kPackedPixelsRead{0x0001, 0x0BC5};
constexpr rt::CallSite kCloseCall{0x0001, 0x0BF1};

constexpr uint16_t kPaletteEntries = 256;

// A two-byte little-endian number of the record.
uint16_t ReadWord(rt::FileHandle file, rt::CallSite site) {
  uint8_t bytes[2];
  rt::ReadFile(file, bytes, 2, site);
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Reads the 256 entries of the palette block into the PicturePalette, each as soon as its bytes
// come, so that a read that comes short leaves the entries read so far.
void ReadPaletteBlock(rt::FileHandle file) {
  for (uint16_t k = 0; k < kPaletteEntries; ++k) {
    uint8_t* entry = &PicturePalette[3 * k];
    uint8_t b = 0;
    rt::ReadFile(file, &b, 1, kPaletteByteRead);
    if (b >= kGreyBase) {
      std::fill_n(entry, 3, static_cast<uint8_t>(b - kGreyBase));
    } else {
      entry[0] = b;
      rt::ReadFile(file, &entry[1], 1, kGreenRead);
      rt::ReadFile(file, &entry[2], 1, kBlueRead);
    }
  }
}

// Writes count pixels from index p on in the column layout, pixel by pixel down each column
// (column p div 200, row p mod 200 first): from[k] when step is 1, from[0] throughout when it
// is 0. The caller keeps p + count within the screen.
void WriteColumnPixels(uint8_t* pixels, uint16_t p, uint16_t count, const uint8_t* from,
                       size_t step) {
  uint16_t row = p % kScreenHeight;
  uint16_t column = p / kScreenHeight;
  while (count != 0) {
    const auto down = std::min<uint16_t>(count, static_cast<uint16_t>(kScreenHeight - row));
    uint8_t* to = pixels + row * kScreenWidth + column;
    for (uint16_t k = 0; k < down; ++k, from += step) to[k * kScreenWidth] = *from;
    count = static_cast<uint16_t>(count - down);
    row = 0;
    ++column;
  }
}

// Copies count bytes into to and writes nothing outside them. Runs and literal spans are a few
// bytes each, thousands of them, where a call into the library costs more than the bytes: a
// block under eight is two stores that overlap, a longer one eight bytes a store and a last
// that overlaps.
template <typename Word>
void CopyOverlapping(uint8_t* to, const uint8_t* from, uint16_t count) {
  Word first;
  Word last;
  std::memcpy(&first, from, sizeof(Word));
  std::memcpy(&last, from + count - sizeof(Word), sizeof(Word));
  std::memcpy(to, &first, sizeof(Word));
  std::memcpy(to + count - sizeof(Word), &last, sizeof(Word));
}

void CopyBlock(uint8_t* to, const uint8_t* from, uint16_t count) {
  if (count >= 8) {
    for (uint16_t i = 0; i + 8 < count; i = static_cast<uint16_t>(i + 8)) {
      std::memcpy(to + i, from + i, 8);
    }
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    CopyOverlapping<uint32_t>(to, from, count);
  } else if (count >= 2) {
    CopyOverlapping<uint16_t>(to, from, count);
  } else if (count == 1) {
    *to = *from;
  }
}

// Fills count bytes with colour, as CopyBlock copies them.
void FillBlock(uint8_t* to, uint8_t colour, uint16_t count) {
  const uint64_t eight = colour * uint64_t{0x0101'0101'0101'0101};
  if (count >= 8) {
    for (uint16_t i = 0; i + 8 < count; i = static_cast<uint16_t>(i + 8)) {
      std::memcpy(to + i, &eight, 8);
    }
    std::memcpy(to + count - 8, &eight, 8);
  } else if (count >= 4) {
    std::memcpy(to, &eight, 4);
    std::memcpy(to + count - 4, &eight, 4);
  } else if (count >= 2) {
    std::memcpy(to, &eight, 2);
    std::memcpy(to + count - 2, &eight, 2);
  } else if (count == 1) {
    *to = colour;
  }
}

// Writes count pixels of colour from index p on; the caller keeps p + count within the screen.
void WriteRun(uint8_t* pixels, bool rows, uint16_t p, uint16_t count, uint8_t colour) {
  if (rows) {
    FillBlock(pixels + p, colour, count);  // a row-layout run is one block fill
    return;
  }
  WriteColumnPixels(pixels, p, count, &colour, 0);
}

// Writes count literal pixels, the bytes from on, from index p on; the caller keeps p + count
// within the screen.
void WriteLiterals(uint8_t* pixels, bool rows, uint16_t p, const uint8_t* from, uint16_t count) {
  if (rows) {
    CopyBlock(pixels + p, from, count);  // in the row layout they are consecutive bytes
    return;
  }
  WriteColumnPixels(pixels, p, count, from, 1);
}

// How many of the bytes from on, at most limit, are literals before the first that equals
// either marker. Literals come dozens at a time between runs, so SSE2 tests sixteen at once.
uint16_t CountLiterals(const uint8_t* from, uint16_t limit, uint8_t byteMarker,
                       uint8_t wordMarker) {
  uint16_t n = 0;
#if defined(__SSE2__)
  const __m128i byteMarkers = _mm_set1_epi8(static_cast<char>(byteMarker));
  const __m128i wordMarkers = _mm_set1_epi8(static_cast<char>(wordMarker));
  for (; n + 16 <= limit; n = static_cast<uint16_t>(n + 16)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
    const auto markers = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, byteMarkers), _mm_cmpeq_epi8(bytes, wordMarkers))));
    if (markers != 0) return static_cast<uint16_t>(n + std::countr_zero(markers));
  }
#endif
  while (n < limit && from[n] != byteMarker && from[n] != wordMarker) ++n;
  return n;
}

}  // namespace

Palette PicturePalette;

DecodedItems DecodePackedPixels(const uint8_t* packed, uint16_t size, uint8_t byteMarker,
                                uint8_t wordMarker, uint8_t layout, Screen screen) {
  uint8_t* pixels = ScreenBytes(screen);
  const bool rows = layout == kRowLayout;
  uint16_t c = 0;  // bytes of packed consumed
  uint16_t p = 0;  // the next pixel index, never past 64,000
  uint32_t runs = 0;
  // A size of 0 holds no item at all.
  while (c < size && p < kPicturePixels) {
    if (packed[c] != byteMarker && packed[c] != wordMarker) {
      // A literal, one pixel of its own colour, and those that follow it up to the next marker.
      const uint16_t literals =
          CountLiterals(packed + c,
                        std::min<uint16_t>(static_cast<uint16_t>(size - c),
                                           static_cast<uint16_t>(kPicturePixels - p)),
                        byteMarker, wordMarker);
      WriteLiterals(pixels, rows, p, packed + c, literals);
      c = static_cast<uint16_t>(c + literals);
      p = static_cast<uint16_t>(p + literals);
      // What follows the literals, if anything, is a marker.
      if (c == size || p == kPicturePixels) return {runs, p};
    }
    const uint8_t b = packed[c++];
    // Equal markers start byte runs.
    const uint16_t countBytes = b == byteMarker ? 1 : 2;
    if (size - c < 1 + countBytes) return {runs, p};  // the run would reach past the last byte
    const uint8_t colour = packed[c++];
    uint16_t count = packed[c++];
    if (countBytes == 2) count = static_cast<uint16_t>(count | packed[c++] << 8);
    // Pixels that would lie past the screen's last are dropped.
    count = std::min<uint16_t>(count, static_cast<uint16_t>(kPicturePixels - p));
    WriteRun(pixels, rows, p, count, colour);
    p = static_cast<uint16_t>(p + count);
    ++runs;
  }
  return {runs, p};
}

void LoadPicture(const std::string& fileName, uint32_t offset, Screen screen) {
  const rt::FileHandle file = rt::OpenFile(fileName, kOpenCall);
  rt::SeekFile(file, offset + kTitleBytes, kSeekCall);
  const uint16_t paletteSize = ReadWord(file, kPaletteSizeRead);
  // The stored value is the palette block's length, but only whether it is 0 counts.
  if (paletteSize != 0) ReadPaletteBlock(file);
  uint8_t byteMarker = 0;
  uint8_t wordMarker = 0;
  uint8_t layout = 0;
  rt::ReadFile(file, &byteMarker, 1, kByteMarkerRead);
  rt::ReadFile(file, &wordMarker, 1, kWordMarkerRead);
  rt::ReadFile(file, &layout, 1, kLayoutRead);
  const uint16_t packedSize = ReadWord(file, kPackedSizeRead);
  uint8_t* packed = rt::GetMem(packedSize, kPackedBlockGet);
  rt::ReadFile(file, packed, packedSize, kPackedPixelsRead);
  const DecodedItems decoded =
      DecodePackedPixels(packed, packedSize, byteMarker, wordMarker, layout, screen);
  rt::ChargeDecoding(decoded.runs, decoded.pixels);
  rt::FreeMem(packed, packedSize);
  rt::CloseFile(file, kCloseCall);
}

void ApplyPicturePalette() {
  SetPalette(PicturePalette);
}

}  // namespace uvra
