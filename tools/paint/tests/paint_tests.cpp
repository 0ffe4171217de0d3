// Checks for the picture painter: the store's sizes, the pictures' layout and palette,
// the PNG encoding, and the all-or-nothing file writes.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_output.h"
#include "pack/record_encoder.h"
#include "palette.h"
#include "png_writer.h"
#include "scene.h"
#include "stored_size.h"

namespace {

// Shared by all the checks: expect raises it and main turns it into the exit status. A failed
// expectation is only counted and printed, so the code after it still runs and later failures show
// in the same run.
int failures = 0;

// Records a failed expectation; each message names its check.
void expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "failed: %s\n", what.c_str());
}

// The painter counts the store's bytes with the packer's coder: the sizes it reports are those
// of the records uvra-pack writes for the committed pictures.
void storedSizesAreThePackersSizes() {
  const paint::Palette palette = paint::buildPalette();
  const paint::StoredSizes sizes =
      paint::storedSizes(paint::splitPanorama(paint::paintPanorama(palette)), palette);
  // These are exact byte counts, so a change to the palette, the painted panorama or the coder
  // that alters either record's size fails here, even if the record gets smaller.
  expect(sizes.first == 23'026, "record 1 takes " + std::to_string(sizes.first) + " bytes");
  expect(sizes.second == 24'205, "record 2 takes " + std::to_string(sizes.second) + " bytes");
}

void picturesFitAndShareOnePanorama() {
  const paint::Palette palette = paint::buildPalette();
  const paint::IndexImage panorama = paint::paintPanorama(palette);
  const paint::Pictures pictures = paint::splitPanorama(panorama);
  const paint::StoredSizes sizes = paint::storedSizes(pictures, palette);
  // Only picture 1 is held to a limit here; picture 2's size is pinned by the exact count above.
  expect(sizes.first <= pack::kFirstRecordRoom,
         "picture 1 needs " + std::to_string(sizes.first) + " bytes");

  expect(palette[0] == paint::Rgb6{0, 0, 0}, "entry 0 is black");
  const paint::Rgb6 e1 = palette[1];
  // Near black means six-bit components adding up to at most 6: {2, 2, 2} passes and {3, 2, 2}
  // does not. Entry 1 must still differ from entry 0.
  expect(e1 != paint::Rgb6{0, 0, 0} && e1.r + e1.g + e1.b <= 6, "entry 1 is near black");
  for (const paint::Rgb6& c : palette) {
    expect(c.r >= 0 && c.r <= 63 && c.g >= 0 && c.g <= 63 && c.b >= 0 && c.b <= 63,
           "components fit in six bits");
  }

  // The sizes are tested first because the loops read both pictures at fixed coordinates; a wrong
  // size skips them. After the first mismatch, && also skips the remaining reads.
  bool layoutOk = pictures.first.width == 320 && pictures.first.height == 200 &&
                  pictures.second.width == 320 && pictures.second.height == 200;
  for (int y = 0; y < 200 && layoutOk; ++y) {
    for (int x = 0; x < 320; ++x) {
      layoutOk = layoutOk && pictures.first.at(x, y) == panorama.at(x, y);
      // Column x of picture 2 is panorama column 320 + x, so x = 194 takes column 514, the last
      // one used, and x = 195 to 319 must hold index 0.
      const std::uint8_t right = x < 195 ? panorama.at(320 + x, y) : 0;
      layoutOk = layoutOk && pictures.second.at(x, y) == right;
    }
  }
  expect(layoutOk, "picture 1 is columns 0..319, picture 2 columns 320..514 then index 0");
}

// Returns the four-letter types of the chunks in a PNG, in file order.
std::vector<std::string> chunkTypes(const std::vector<std::uint8_t>& png) {
  std::vector<std::string> types;
  // Chunks start after the 8-byte PNG signature. The loop condition keeps a whole length and type,
  // 4 bytes each, readable before they are used.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // The length counts only the chunk's data, so 12 more bytes cover the length, type and CRC.
    // IHDR at 8 with 13 data bytes leads to 8 + 12 + 13 = 33, where the next chunk starts.
    at += 12 + length;
  }
  return types;
}

void indexedPngKeepsPaletteAndPixels() {
  const paint::Palette palette = paint::buildPalette();
  // Each row uses all 256 indices once, in a different order: rising, falling and scattered. In
  // the third, 37 is odd, so no index repeats modulo 256; x = 7 gives 259 % 256 = 3.
  paint::IndexImage image(256, 3);
  for (int x = 0; x < 256; ++x) {
    image.at(x, 0) = static_cast<std::uint8_t>(x);
    image.at(x, 1) = static_cast<std::uint8_t>(255 - x);
    image.at(x, 2) = static_cast<std::uint8_t>((x * 37) % 256);
  }
  const std::vector<std::uint8_t> png = paint::encodeIndexedPng(image, palette);
  expect(png == paint::encodeIndexedPng(image, palette), "encoding twice gives the same bytes");
  expect(chunkTypes(png) == std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"},
         "only IHDR, PLTE, IDAT and IEND chunks");
  // IHDR's data starts at byte 16; width and height take 8 bytes, which puts the bit depth at 24
  // and the colour type at 25.
  expect(png.size() > 33 && png[24] == 8 && png[25] == 3, "bit depth 8, colour type PALETTE");
  // Bytes 33 to 36 are PLTE's big-endian length: 00 00 03 00 is 768, or 256 entries of 3 bytes.
  expect(png.size() > 41 && png[33] == 0 && png[34] == 0 && png[35] == 3 && png[36] == 0,
         "PLTE holds all 256 entries");

  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  expect(png_image_begin_read_from_memory(&decoded, png.data(), png.size()) != 0, "PNG decodes");
  // The format is set after the begin call, which fills in the image's own format, and before
  // PNG_IMAGE_SIZE, which sizes the buffer from it.
  decoded.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
  expect(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr) != 0, "pixels decode");
  // The size test comes first so that the loop never indexes past the decoded bytes.
  bool same = rgb.size() == image.pixels.size() * 3;
  for (std::size_t i = 0; same && i < image.pixels.size(); ++i) {
    const paint::Rgb6 c = palette[image.pixels[i]];
    const std::uint8_t* p = &rgb[i * 3];
    same = p[0] == paint::expandTo8Bits(c.r) && p[1] == paint::expandTo8Bits(c.g) &&
           p[2] == paint::expandTo8Bits(c.b);
    // The store keeps value >> 2; the stored byte must be the one that maps back.
    same = same && (p[0] >> 2) == c.r && (p[1] >> 2) == c.g && (p[2] >> 2) == c.b;
  }
  expect(same, "every pixel decodes to its palette colour");
}

void failedWritesLeaveNothingBehind() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / "paint-test-files";
  // Files left by an interrupted run would otherwise show up in the listing compared below.
  fs::remove_all(dir);
  // This makes both the test folder and a folder bearing the name of a file to be written, so that
  // write has to fail.
  fs::create_directories(dir / "occupied.png");
  const std::vector<std::uint8_t> bytes{1, 2, 3};

  // writeFileAtomically returns an empty result on success and a non-empty one on failure.
  expect(paint::writeFileAtomically(dir / "ok.png", bytes).empty(), "a plain write succeeds");
  expect(!paint::writeFileAtomically(dir / "missing" / "x.png", bytes).empty(),
         "a missing folder is reported");
  expect(!paint::writeFileAtomically(dir / "occupied.png", bytes).empty(),
         "a folder in the way is reported");

  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  // The whole listing is compared, so any extra name left by one of the three writes fails the
  // check; occupied.png is the folder made above.
  expect(names == std::set<std::string>{"ok.png", "occupied.png"}, "no temporary files remain");
  expect(fs::file_size(dir / "ok.png") == bytes.size(), "the written file is complete");
  fs::remove_all(dir);
}

}  // namespace

int main() {
  storedSizesAreThePackersSizes();
  picturesFitAndShareOnePanorama();
  indexedPngKeepsPaletteAndPixels();
  failedWritesLeaveNothingBehind();
  if (failures == 0) std::puts("all paint checks passed");
  // The count itself is not returned, since a status cut to 8 bits would turn 256 failures into 0.
  return failures == 0 ? 0 : 1;
}
