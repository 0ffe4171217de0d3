/*
 * Decodes picture records into pixels and, where one is present, a palette. decodeStore hands
 * decodeRecord everything from a record's offset to the store's end, so where a record stops
 * follows from its own contents. decodeRecord takes the fields strictly in order through one
 * Reader, then expands the coded bytes through a second Reader confined to them. Both shown
 * pictures get record 1's palette.
 */
#include "pack/record_decoder.h"

#include <algorithm>

#include "pack/pack_error.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

// Takes bytes from the front of a record, refusing to read past its end.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : rest_(bytes) {}
  uint8_t byte() {
    if (rest_.empty()) throw PackError("a record ends early");
    const uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  uint16_t word() {
    const uint8_t low = byte();
    // The low byte is read in its own statement, which fixes the order: 0x34 then 0x12 gives
    // 0x1234.
    return static_cast<uint16_t>(low | byte() << 8);
  }
  void skip(size_t n) {
    if (n > rest_.size()) throw PackError("a record ends early");
    rest_ = rest_.subspan(n);
  }
  [[nodiscard]] bool empty() const { return rest_.empty(); }
  [[nodiscard]] std::span<const uint8_t> take(size_t n) {
    if (n > rest_.size()) throw PackError("a record ends early");
    const std::span<const uint8_t> taken = rest_.first(n);
    rest_ = rest_.subspan(n);
    return taken;
  }

 private:
  std::span<const uint8_t> rest_;
};

size_t screenOffset(size_t index, bool rows) {
  if (rows) return index;
  // Column layout runs down each column: at 320 x 200, index 201 is row 1, column 1, so offset
  // 321.
  return (index % uvra::kScreenHeight) * uvra::kScreenWidth + index / uvra::kScreenHeight;
}

}  // namespace

DecodedRecord decodeRecord(std::span<const uint8_t> record) {
  Reader in(record);
  in.skip(uvra::kTitleBytes);
  DecodedRecord out;
  out.pixels.assign(uvra::kPicturePixels, 0);
  if (in.word() != 0) {
    Palette6& palette = out.palette.emplace();
    for (size_t k = 0; k < palette.size(); k += 3) {
      const uint8_t b = in.byte();
      // From kGreyBase up, one byte stands for all three channels; below it, the byte is the first
      // of three.
      if (b >= uvra::kGreyBase) {
        std::fill_n(&palette[k], 3, static_cast<uint8_t>(b - uvra::kGreyBase));
      } else {
        palette[k] = b;
        palette[k + 1] = in.byte();
        palette[k + 2] = in.byte();
      }
    }
  }
  const uint8_t byteRun = in.byte();
  const uint8_t wordRun = in.byte();
  const bool rows = in.byte() == uvra::kRowLayout;
  Reader packed(in.take(in.word()));
  size_t p = 0;
  const auto put = [&](uint8_t colour, size_t count) {
    // Checked before the first write, so screenOffset is not given an index past the screen.
    if (p + count > uvra::kPicturePixels) throw PackError("a record codes more than a screen");
    for (size_t i = 0; i < count; ++i) out.pixels[screenOffset(p++, rows)] = colour;
  };
  while (!packed.empty()) {
    const uint8_t b = packed.byte();
    // A pixel whose colour equals either marker cannot stand alone and has to be coded as a run.
    if (b == byteRun || b == wordRun) {
      const uint8_t colour = packed.byte();
      put(colour, b == byteRun ? packed.byte() : packed.word());
    } else {
      put(b, 1);
    }
  }
  out.pixelsProduced = p;
  return out;
}

ShownPictures decodeStore(std::span<const uint8_t> store) {
  if (store.size() <= uvra::kSecondRecordOffset) throw PackError("a store ends before record 2");
  const DecodedRecord first = decodeRecord(store.subspan(uvra::kFirstRecordOffset));
  const DecodedRecord second = decodeRecord(store.subspan(uvra::kSecondRecordOffset));
  if (!first.palette) throw PackError("record 1 carries no palette");
  return {{first.pixels, *first.palette}, {second.pixels, *first.palette}};
}

}  // namespace pack
