#include "picture/loader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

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

// Reads palette entry k byte by byte: its first byte, and the green and blue of a coloured one.
void ReadPaletteEntry(rt::FileHandle file, uint16_t k) {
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

// Reads the 256 entries of the palette block into the PicturePalette, each as soon as its bytes
// come, so that a read that comes short leaves the entries read so far. The block is read a byte
// at a time; the entries whose bytes the file has at hand are taken from them in one go, and an
// entry that reaches past them is read by its own reads, which fetch the bytes that follow.
void ReadPaletteBlock(rt::FileHandle file) {
  uint16_t k = 0;
  while (k < kPaletteEntries) {
    const std::span<const uint8_t> atHand = rt::BytesAtHand(file);
    size_t used = 0;
    for (; k < kPaletteEntries && used < atHand.size(); ++k) {
      uint8_t* entry = &PicturePalette[3 * k];
      const uint8_t b = atHand[used];
      if (b >= kGreyBase) {
        std::fill_n(entry, 3, static_cast<uint8_t>(b - kGreyBase));
        ++used;
      } else {
        if (atHand.size() - used < 3) break;
        std::copy_n(atHand.data() + used, 3, entry);
        used += 3;
      }
    }
    rt::TakeBytesAtHand(file, static_cast<uint16_t>(used));
    if (k == kPaletteEntries) return;
    ReadPaletteEntry(file, k++);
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

// One decoding under way: the packed bytes, the markers, and how far it has come.
struct Decoding {
  const uint8_t* packed;
  uint32_t size;
  uint8_t byteMarker;
  uint8_t wordMarker;
  uint8_t* pixels;  // in the order of the pixel indices: the screen's, or where they wait for it
  uint32_t c = 0;   // bytes of packed consumed
  uint32_t p = 0;   // the next pixel index, never past 64,000
  uint32_t runs = 0;

  // Decodes one item, a span of literals, and the run that follows it; false once the decoding
  // is over (the bytes or the screen used up, or a last run cut short).
  bool step() {
    if (c >= size || p >= kPicturePixels) return false;
    if (packed[c] != byteMarker && packed[c] != wordMarker) {
      // A literal, one pixel of its own colour, and those that follow it up to the next marker.
      const uint16_t literals =
          CountLiterals(packed + c, static_cast<uint16_t>(std::min(size - c, kPicturePixels - p)),
                        byteMarker, wordMarker);
      CopyBlock(pixels + p, packed + c, literals);
      c += literals;
      p += literals;
      // What follows the literals, if anything, is a marker.
      if (c == size || p == kPicturePixels) return false;
    }
    const uint8_t b = packed[c++];
    // Equal markers start byte runs.
    const uint32_t countBytes = b == byteMarker ? 1 : 2;
    if (size - c < 1 + countBytes) return false;  // the run would reach past the last byte
    const uint8_t colour = packed[c++];
    uint32_t count = packed[c++];
    if (countBytes == 2) count |= uint32_t{packed[c++]} << 8;
    // Pixels that would lie past the screen's last are dropped.
    count = std::min(count, kPicturePixels - p);
    FillBlock(pixels + p, colour, static_cast<uint16_t>(count));
    p += count;
    ++runs;
    return true;
  }
};

#if defined(__SSE2__)
// The bytes of packed that are markers, one bit a byte (bit i % 8 of byte i / 8): any marker in
// marks, a word marker (one that is not also the byte marker) in words. Every bit from the
// last whole sixteen bytes on is left out: the decoding takes the items there one at a time.
constexpr size_t kMarkerBitsBytes = (size_t{UINT16_MAX} + 7) / 8;
struct MarkerBits {
  std::array<uint8_t, kMarkerBitsBytes> marks;
  std::array<uint8_t, kMarkerBitsBytes> words;
};

// The 64 bits of bits from bit i on.
uint64_t BitsFrom(const uint8_t* bits, uint32_t i) {
  uint64_t word = 0;
  std::memcpy(&word, bits + i / 8, sizeof word);
  return word >> (i % 8);
}

#endif

// Where a decoding writes the pixels in the order of their indices before they go to the screen:
// the screen's bytes, and room behind them for the whole stores that write a short item.
constexpr uint32_t kStoreBytes = 32;
struct InOrderPixels {
  alignas(64) std::array<uint8_t, kPicturePixels + 2 * kStoreBytes> pixels;
#if defined(__SSE2__)
  MarkerBits markers;
#endif
};

InOrderPixels& inOrderPixels() {
  static thread_local const std::unique_ptr<InOrderPixels> inOrder =
      std::make_unique<InOrderPixels>();
  return *inOrder;
}

#if defined(__SSE2__)
// Finds the markers of the whole sixteen bytes of packed; returns how many bytes that covers.
uint32_t FindMarkers(const uint8_t* packed, uint32_t size, uint8_t byteMarker, uint8_t wordMarker,
                     MarkerBits& bits) {
  const __m128i byteMarkers = _mm_set1_epi8(static_cast<char>(byteMarker));
  const __m128i wordMarkers = _mm_set1_epi8(static_cast<char>(wordMarker));
  uint32_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + i));
    const __m128i isByte = _mm_cmpeq_epi8(bytes, byteMarkers);
    const __m128i isWord = _mm_cmpeq_epi8(bytes, wordMarkers);
    const auto marks = static_cast<uint16_t>(_mm_movemask_epi8(_mm_or_si128(isByte, isWord)));
    const auto words = static_cast<uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(isByte, isWord)));
    std::memcpy(&bits.marks[i / 8], &marks, sizeof marks);
    std::memcpy(&bits.words[i / 8], &words, sizeof words);
  }
  return i;
}

// Decodes into inOrder.pixels, which the caller takes to the screen up to the pixel count
// returned. The stored pictures are thousands of short spans of literals and short
// runs in turn, where a branch on each item's kind or length is a guess the data defeats. So
// each item is a span of literals, perhaps none, and a run: the span's length is where the
// next marker bit lies, the span copied sixteen bytes a store, the run one 32-byte fill and a
// longer one's rest after it, each writing past the item what the next item writes over; from one
// item to the next only the marker bits' position waits on what came before. A span of over 48
// literals, and the items among the last bytes of packed or the last pixels of the screen, go
// one at a time.
DecodedItems DecodeInOrder(Decoding& d, InOrderPixels& inOrder) {
  const uint32_t found = FindMarkers(d.packed, d.size, d.byteMarker, d.wordMarker, inOrder.markers);
  // Below these, the item's bytes and the 64 marker bits from c on lie within what FindMarkers
  // covered (57 of them at least after the shift to c), and the item's literals within the
  // screen.
  constexpr uint32_t kFastLiterals = 48;
  const uint32_t fastBytes = found >= 64 ? found - 64 : 0;
  constexpr uint32_t kFastPixels = kPicturePixels - kFastLiterals;
  uint8_t* const out = inOrder.pixels.data();
  for (;;) {
    // The decoding's position in locals: the byte stores below could otherwise be the struct's.
    uint32_t c = d.c;
    uint32_t p = d.p;
    uint32_t runs = d.runs;
    // The marker bits from c on, of which the first `valid` are packed's, loaded afresh only
    // when the next marker lies beyond them.
    uint64_t marks = 0;
    uint64_t words = 0;
    int valid = 0;
    while (c < fastBytes && p < kFastPixels) {
      auto literals = static_cast<uint32_t>(std::countr_zero(marks));
      if (static_cast<int>(literals) >= valid) {
        marks = BitsFrom(inOrder.markers.marks.data(), c);
        words = BitsFrom(inOrder.markers.words.data(), c);
        valid = 64 - static_cast<int>(c % 8);
        literals = static_cast<uint32_t>(std::countr_zero(marks));
      }
      if (literals > kFastLiterals) break;
      // Sixteen literals at once, and the rare longer span's in one go after them, so that a
      // span's length takes no branch of its own.
      const auto copy16 = [&](uint32_t k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.packed + c + k)));
      };
      copy16(0);
      if (literals > 16) {
        copy16(16);
        copy16(32);
      }
      const uint32_t at = c + literals;  // the run's marker
      p += literals;
      const auto word = static_cast<uint32_t>(words >> literals & 1);
      const uint32_t count = std::min<uint32_t>(
          d.packed[at + 2] | (d.packed[at + 3] << 8 & (0u - word)), kPicturePixels - p);
      const __m128i colour = _mm_set1_epi8(static_cast<char>(d.packed[at + 1]));
      uint8_t* to = out + p;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), colour);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), colour);
      for (uint32_t k = kStoreBytes; k < count; k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), colour);
      }
      p += count;
      const uint32_t item = literals + 3 + word;  // at most 52 bits on
      c += item;
      marks >>= item;
      words >>= item;
      valid -= static_cast<int>(item);
      ++runs;
    }
    d.c = c;
    d.p = p;
    d.runs = runs;
    if (!d.step()) return {d.runs, d.p};
  }
}
#endif

// Takes the first `pixels` pixels of the column layout, in the order of their indices in
// columns, to the screen: index p is column p div 200, row p mod 200. The screen's other pixels
// keep what they hold.
void ColumnsToScreen(const uint8_t* columns, uint32_t pixels, uint8_t* screen) {
  const uint32_t whole = pixels / kScreenHeight;  // the columns written to their last row
  uint32_t x = 0;
#if defined(__SSE2__)
  // Sixteen columns at a time, eight rows a turn: sixteen columns' eight bytes are transposed
  // into eight rows' sixteen by unpacking bytes, then pairs, fours and eights of them.
  for (; x + 16 <= whole; x += 16) {
    const uint8_t* from = columns + x * kScreenHeight;
    for (uint32_t y = 0; y < kScreenHeight; y += 8) {
      __m128i pairs[8];
      for (uint32_t j = 0; j < 8; ++j) {
        const auto load = [&](uint32_t column) {
          return _mm_loadl_epi64(
              reinterpret_cast<const __m128i*>(from + column * kScreenHeight + y));
        };
        pairs[j] = _mm_unpacklo_epi8(load(2 * j), load(2 * j + 1));
      }
      // fours[2j] holds rows 0-3 of columns 4j to 4j + 3, fours[2j + 1] their rows 4-7.
      __m128i fours[8];
      for (uint32_t j = 0; j < 4; ++j) {
        fours[2 * j] = _mm_unpacklo_epi16(pairs[2 * j], pairs[2 * j + 1]);
        fours[2 * j + 1] = _mm_unpackhi_epi16(pairs[2 * j], pairs[2 * j + 1]);
      }
      // eights[4h + k] holds rows 2k and 2k + 1 of columns 8h to 8h + 7.
      __m128i eights[8];
      for (uint32_t h = 0; h < 2; ++h) {
        const __m128i* f = &fours[4 * h];
        eights[4 * h] = _mm_unpacklo_epi32(f[0], f[2]);
        eights[4 * h + 1] = _mm_unpackhi_epi32(f[0], f[2]);
        eights[4 * h + 2] = _mm_unpacklo_epi32(f[1], f[3]);
        eights[4 * h + 3] = _mm_unpackhi_epi32(f[1], f[3]);
      }
      uint8_t* to = screen + y * kScreenWidth + x;
      for (uint32_t k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * k * kScreenWidth),
                         _mm_unpacklo_epi64(eights[k], eights[4 + k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (2 * k + 1) * kScreenWidth),
                         _mm_unpackhi_epi64(eights[k], eights[4 + k]));
      }
    }
  }
#endif
  for (uint32_t y = 0; y < kScreenHeight; ++y) {
    uint8_t* to = screen + y * kScreenWidth;
    for (uint32_t column = x; column < whole; ++column) {
      to[column] = columns[column * kScreenHeight + y];
    }
  }
  // The column the pixels end in, down to the row before the last pixel's.
  for (uint32_t y = 0; y < pixels % kScreenHeight; ++y) {
    screen[y * kScreenWidth + whole] = columns[whole * kScreenHeight + y];
  }
}

}  // namespace

Palette PicturePalette;

DecodedItems DecodePackedPixels(const uint8_t* packed, uint16_t size, uint8_t byteMarker,
                                uint8_t wordMarker, uint8_t layout, Screen screen) {
  uint8_t* const pixels = ScreenBytes(screen);
  const bool rows = layout == kRowLayout;
  // The column layout is decoded in the order of its indices too, and then turned into rows.
  InOrderPixels* const inOrder = rows ? nullptr : &inOrderPixels();
  Decoding d{.packed = packed,
             .size = size,
             .byteMarker = byteMarker,
             .wordMarker = wordMarker,
             .pixels = rows ? pixels : inOrder->pixels.data()};
#if defined(__SSE2__)
  // Whole stores write past an item: the rows wait behind the screen too.
  InOrderPixels& waiting = rows ? inOrderPixels() : *inOrder;
  d.pixels = waiting.pixels.data();
  const DecodedItems decoded = DecodeInOrder(d, waiting);
  if (rows) std::memcpy(pixels, waiting.pixels.data(), decoded.pixels);
#else
  // A size of 0 holds no item at all.
  while (d.step()) {
  }
  const DecodedItems decoded{d.runs, d.p};
#endif
  if (!rows) ColumnsToScreen(d.pixels, decoded.pixels, pixels);
  return decoded;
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
