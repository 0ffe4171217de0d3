#include "picture/loader.h"

#include <algorithm>
#include <cstring>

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

// Screen offset of pixel index j in the column layout: column j div 200, row j mod 200.
uint16_t ColumnOffset(uint16_t j) {
  return static_cast<uint16_t>((j % kScreenHeight) * kScreenWidth + j / kScreenHeight);
}

// Writes count pixels of colour from index p on; the caller keeps p + count within the screen.
void WriteRun(uint8_t* pixels, bool rows, uint16_t p, uint16_t count, uint8_t colour) {
  if (rows) {
    std::memset(pixels + p, colour, count);  // a row-layout run is one block fill
    return;
  }
  for (uint16_t j = p; j < p + count; ++j) pixels[ColumnOffset(j)] = colour;
}

}  // namespace

Palette PicturePalette;

void DecodePackedPixels(const uint8_t* packed, uint16_t size, uint8_t byteMarker,
                        uint8_t wordMarker, uint8_t layout, Screen screen) {
  uint8_t* pixels = ScreenBytes(screen);
  const bool rows = layout == kRowLayout;
  uint16_t c = 0;  // bytes of packed consumed
  uint16_t p = 0;  // the next pixel index, never past 64,000
  // A size of 0 holds no item at all.
  while (c < size && p < kPicturePixels) {
    const uint8_t b = packed[c++];
    if (b != byteMarker && b != wordMarker) {
      WriteRun(pixels, rows, p++, 1, b);
      continue;
    }
    // Equal markers start byte runs.
    const uint16_t countBytes = b == byteMarker ? 1 : 2;
    if (size - c < 1 + countBytes) return;  // the run would reach past the last byte
    const uint8_t colour = packed[c++];
    uint16_t count = packed[c++];
    if (countBytes == 2) count = static_cast<uint16_t>(count | packed[c++] << 8);
    // Pixels that would lie past the screen's last are dropped.
    count = std::min<uint16_t>(count, static_cast<uint16_t>(kPicturePixels - p));
    WriteRun(pixels, rows, p, count, colour);
    p = static_cast<uint16_t>(p + count);
  }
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
  DecodePackedPixels(packed, packedSize, byteMarker, wordMarker, layout, screen);
  rt::FreeMem(packed, packedSize);
  rt::CloseFile(file, kCloseCall);
}

void ApplyPicturePalette() {
  SetPalette(PicturePalette);
}

}  // namespace uvra
