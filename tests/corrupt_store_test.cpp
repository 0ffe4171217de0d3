// The show on a damaged store: the build's UVRA.EXE cut short in every part of both records, with
// counts, markers and layouts changed. Each run either stops with the error report of the read
// that came short (or of the block it could not get), or plays a show, however garbled, to the
// end with exit code 0; never a crash, and nothing on standard error, where a sanitizer reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/store_format.h"
#include "run_program.h"
#include "scratch.h"
#include "store_fields.h"

namespace {

using testing_run::runUvra;
using testing_run::ScratchFolder;
using testing_store::fieldsOf;
using testing_store::RecordFields;
using testing_store::wordAt;

// count bytes from at set to value.
struct Patch {
  size_t at;
  size_t count;
  uint8_t value;
};

struct Case {
  std::string name;
  size_t keep;  // bytes of the store that are left; cut there
  std::vector<Patch> patches;
  int exitCode;
  std::string report;                // standard output: the error report, or nothing
  std::vector<std::string> options;  // beyond --headless --key 3000
};

std::string reportAt(int code, const char* place) {
  char report[40];
  std::snprintf(report, sizeof report, "Runtime error %03d at %s.\n", code, place);
  return report;
}

// Where LoadPicture stands at each step that can stop the program.
constexpr const char* kPaletteSizeRead = "0001:0A79";
constexpr const char* kPaletteByteRead = "0001:0AAC";
constexpr const char* kGreenRead = "0001:0AF3";
constexpr const char* kBlueRead = "0001:0B14";
constexpr const char* kByteMarkerRead = "0001:0B4D";
constexpr const char* kWordMarkerRead = "0001:0B64";
constexpr const char* kLayoutRead = "0001:0B7B";
constexpr const char* kPackedSizeRead = "0001:0B94";
constexpr const char* kPackedBlockGet = "0001:0BA6";
constexpr const char* kPackedPixelsRead = "0001:0BC5";

TEST(CorruptStoreTest, EachDamageStopsAtTheReadItBreaksOrPlaysToTheEnd) {
  const std::vector<uint8_t> store = scratch::readBytes(std::string(UVRA_BUILD_DIR) + "/UVRA.EXE");
  const size_t n = store.size();
  const RecordFields r1 = fieldsOf(store, uvra::kFirstRecordOffset);
  const RecordFields r2 = fieldsOf(store, uvra::kSecondRecordOffset);
  // What the cases take of the store that the build packs: a palette with a three-byte entry in
  // record 1, none in record 2, which ends the file; and room enough behind record 1's palette
  // and pixels for any PackedSize to be read whole.
  ASSERT_GT(r1.threeByteEntry, r1.paletteBlock);
  ASSERT_EQ(r2.paletteBlock, r2.byteRunMarker);
  ASSERT_EQ(r2.end, n);
  ASSERT_LE(r1.packedPixels + 65'535, n);
  ASSERT_LE(r1.paletteBlock + 5 + 65'535, n);

  const auto flipped = [&](size_t at) { return Patch{at, 1, static_cast<uint8_t>(~store[at])}; };
  const auto word = [](size_t at, uint16_t value) {
    return std::vector<Patch>{{at, 1, static_cast<uint8_t>(value)},
                              {at + 1, 1, static_cast<uint8_t>(value >> 8)}};
  };
  const auto shows = [](std::string name, size_t keep, std::vector<Patch> patches) {
    return Case{std::move(name), keep, std::move(patches), 0, "", {}};
  };
  const auto stops = [](std::string name, size_t keep, const char* place,
                        std::vector<Patch> patches = {}) {
    return Case{std::move(name), keep, std::move(patches), 100, reportAt(100, place), {}};
  };

  // Record 2 read with a palette: its markers and pixels become palette entries, and what
  // follows them the markers, layout and PackedSize, which the rest of the file may not hold.
  std::vector<uint8_t> record2WithPalette = store;
  record2WithPalette[r2.paletteSize] = 0xD2;
  record2WithPalette[r2.paletteSize + 1] = 0x02;
  const bool record2WithPaletteFits = fieldsOf(record2WithPalette, r2.title).end <= n;

  const std::vector<Case> kCases = {
      shows("the whole store", n, {}),
      // Cut short: the read that comes short stops the show.
      stops("an empty file", 0, kPaletteSizeRead),
      stops("cut in the image area", 5'000, kPaletteSizeRead),
      stops("cut where record 1 starts", r1.title, kPaletteSizeRead),
      stops("cut in record 1's Title", r1.title + 11, kPaletteSizeRead),
      stops("cut in record 1's PaletteSize", r1.paletteSize + 1, kPaletteSizeRead),
      stops("cut before record 1's PaletteBlock", r1.paletteBlock, kPaletteByteRead),
      stops("cut before a palette entry's green", r1.threeByteEntry + 1, kGreenRead),
      stops("cut before a palette entry's blue", r1.threeByteEntry + 2, kBlueRead),
      stops("cut before record 1's ByteRunMarker", r1.byteRunMarker, kByteMarkerRead),
      stops("cut before record 1's WordRunMarker", r1.wordRunMarker, kWordMarkerRead),
      stops("cut before record 1's Layout", r1.layout, kLayoutRead),
      stops("cut in record 1's PackedSize", r1.packedSize + 1, kPackedSizeRead),
      stops("cut before record 1's PackedPixels", r1.packedPixels, kPackedPixelsRead),
      stops("cut in record 1's PackedPixels", (r1.packedPixels + r1.end) / 2, kPackedPixelsRead),
      stops("cut a byte short of record 1's end", r1.end - 1, kPackedPixelsRead),
      stops("cut behind record 1", r1.end, kPaletteSizeRead),
      stops("cut in record 2's Title", r2.title + 5, kPaletteSizeRead),
      stops("cut before record 2's ByteRunMarker", r2.byteRunMarker, kByteMarkerRead),
      stops("cut before record 2's Layout", r2.layout, kLayoutRead),
      stops("cut in record 2's PackedSize", r2.packedSize + 1, kPackedSizeRead),
      stops("cut in record 2's PackedPixels", (r2.packedPixels + r2.end) / 2, kPackedPixelsRead),
      stops("cut a byte short of record 2's end", n - 1, kPackedPixelsRead),
      // Counts changed.
      shows("the image area all 0FFh", n, {{0, uvra::kFirstRecordOffset, 0xFF}}),
      shows("record 1's PaletteSize made 1", n, word(r1.paletteSize, 1)),
      // The block's first bytes become markers, layout and PackedSize, and the pixels follow.
      shows("record 1's PaletteSize made 0", n, word(r1.paletteSize, 0)),
      record2WithPaletteFits
          ? shows("record 2's PaletteSize made 722", n, word(r2.paletteSize, 722))
          : stops("record 2's PaletteSize made 722", n, kPackedPixelsRead,
                  word(r2.paletteSize, 722)),
      shows("record 1's PackedSize made 0", n, word(r1.packedSize, 0)),
      shows("record 1's PackedSize one less", n,
            word(r1.packedSize, static_cast<uint16_t>(wordAt(store, r1.packedSize) - 1))),
      // Record 1 read on into the zeros behind it and into record 2.
      shows("record 1's PackedSize made 65,535", n, word(r1.packedSize, 65'535)),
      stops("record 2's PackedSize one more", n, kPackedPixelsRead,
            word(r2.packedSize, static_cast<uint16_t>(wordAt(store, r2.packedSize) + 1))),
      stops("record 2's PackedSize made 65,535", n, kPackedPixelsRead, word(r2.packedSize, 65'535)),
      shows("record 2's PackedSize made 0", n, word(r2.packedSize, 0)),
      {"record 1's PackedSize made 65,535 with no heap for it",
       n,
       word(r1.packedSize, 65'535),
       203,
       reportAt(203, kPackedBlockGet),
       {"--heap", "250000"}},
      // Markers changed, and runs that reach past the screen or past the packed pixels.
      shows("record 1's ByteRunMarker flipped", n, {flipped(r1.byteRunMarker)}),
      shows("record 1's WordRunMarker flipped", n, {flipped(r1.wordRunMarker)}),
      shows("record 1's markers made equal", n, {{r1.wordRunMarker, 1, store[r1.byteRunMarker]}}),
      shows("record 2's ByteRunMarker flipped", n, {flipped(r2.byteRunMarker)}),
      shows("record 2's WordRunMarker flipped", n, {flipped(r2.wordRunMarker)}),
      shows("record 1's first item a word run of 65,535", n,
            {{r1.packedPixels, 1, store[r1.wordRunMarker]}, {r1.packedPixels + 2, 2, 0xFF}}),
      shows("every byte of record 1's PackedPixels its WordRunMarker", n,
            {{r1.packedPixels, r1.end - r1.packedPixels, store[r1.wordRunMarker]}}),
      shows("record 2's last byte its WordRunMarker", n, {{n - 1, 1, store[r2.wordRunMarker]}}),
      shows("record 2's last three bytes its ByteRunMarker", n,
            {{n - 3, 3, store[r2.byteRunMarker]}}),
      // Layouts changed: anything but 1 codes columns.
      shows("record 1's Layout made 2", n, {{r1.layout, 1, 2}}),
      shows("record 1's Layout made 0", n, {{r1.layout, 1, 0}}),
      shows("record 2's Layout made 1", n, {{r2.layout, 1, 1}}),
      shows("record 2's Layout made 255", n, {{r2.layout, 1, 255}}),
  };

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged(store.begin(), store.begin() + static_cast<ptrdiff_t>(c.keep));
    for (const Patch& p : c.patches) {
      ASSERT_LE(p.at + p.count, damaged.size());
      std::fill_n(damaged.begin() + static_cast<ptrdiff_t>(p.at), p.count, p.value);
    }
    ScratchFolder folder;
    scratch::writeBytes(folder / uvra::kStoreFileName, damaged);
    std::vector<std::string> arguments = {"--headless", "--key", "3000"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = runUvra(arguments, folder.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.report);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
