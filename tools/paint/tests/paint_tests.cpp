// Checks for the picture painter: the store's size model, the pictures' layout and palette,
// the PNG encoding, and the all-or-nothing file writes.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_output.h"
#include "palette.h"
#include "png_writer.h"
#include "record_size.h"
#include "scene.h"

namespace {

int failures = 0;

// Records a failed expectation; each message names its check.
void expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "failed: %s\n", what.c_str());
}

// Returns n copies of value.
std::vector<std::uint8_t> repeat(int n, std::uint8_t value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(n), value);
}

// Returns every colour once in order, then every colour again except those in skip.
std::vector<std::uint8_t> allColoursTwiceExcept(const std::set<int>& skip) {
  std::vector<std::uint8_t> pixels;
  for (int c = 0; c < 256; ++c) pixels.push_back(static_cast<std::uint8_t>(c));
  for (int c = 0; c < 256; ++c) {
    if (!skip.contains(c)) pixels.push_back(static_cast<std::uint8_t>(c));
  }
  return pixels;
}

void packedSizeFollowsTheCoder() {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;
    int bytes;
  };
  std::vector<std::uint8_t> mixed = repeat(5, 7);
  mixed.push_back(3);
  for (const std::uint8_t p : repeat(3, 9)) mixed.push_back(p);
  std::vector<std::uint8_t> allOnce;
  for (int c = 0; c < 256; ++c) allOnce.push_back(static_cast<std::uint8_t>(c));
  const std::vector<Case> cases{
      {"nothing", {}, 0},
      {"three equal stay literals", repeat(3, 4), 3},
      {"four equal make a short run", repeat(4, 4), 3},
      {"longest short run", repeat(255, 4), 3},
      {"one past it needs a long run", repeat(256, 4), 4},
      {"longest long run", repeat(65535, 4), 4},
      {"one more pixel is a literal", repeat(65536, 4), 5},
      {"alternating colours", {1, 2, 1, 2, 1}, 5},
      {"run, literal, short stretch", mixed, 7},
      {"least-used pair become markers", allColoursTwiceExcept({200, 201}), 254 * 2 + 3 + 3},
      {"marker ties go to the lowest indices", allOnce, 254 + 3 + 3},
  };
  for (const Case& c : cases) {
    const int got = paint::packedSize(c.pixels);
    expect(got == c.bytes, std::string(c.name) + ": got " + std::to_string(got) + ", want " +
                               std::to_string(c.bytes));
  }
  paint::Palette greys{};
  expect(paint::recordSize({}, greys) == 37 + 256, "a grey palette costs one byte an entry");
  greys[9] = {1, 2, 3};
  expect(paint::recordSize(repeat(4, 0), greys) == 37 + 258 + 3, "a coloured entry costs three");
}

void picturesFitAndShareOnePanorama() {
  const paint::Palette palette = paint::buildPalette();
  const paint::IndexImage panorama = paint::paintPanorama(palette);
  const paint::Pictures pictures = paint::splitPanorama(panorama);
  const int size = paint::recordSize(pictures.first.pixels, palette);
  expect(size <= paint::kRecordLimit, "picture 1 needs " + std::to_string(size) + " bytes");

  expect(palette[0] == paint::Rgb6{0, 0, 0}, "entry 0 is black");
  const paint::Rgb6 e1 = palette[1];
  expect(e1 != paint::Rgb6{0, 0, 0} && e1.r + e1.g + e1.b <= 6, "entry 1 is near black");
  for (const paint::Rgb6& c : palette) {
    expect(c.r >= 0 && c.r <= 63 && c.g >= 0 && c.g <= 63 && c.b >= 0 && c.b <= 63,
           "components fit in six bits");
  }

  bool layoutOk = pictures.first.width == 320 && pictures.first.height == 200 &&
                  pictures.second.width == 320 && pictures.second.height == 200;
  for (int y = 0; y < 200 && layoutOk; ++y) {
    for (int x = 0; x < 320; ++x) {
      layoutOk = layoutOk && pictures.first.at(x, y) == panorama.at(x, y);
      const std::uint8_t right = x < 195 ? panorama.at(320 + x, y) : 0;
      layoutOk = layoutOk && pictures.second.at(x, y) == right;
    }
  }
  expect(layoutOk, "picture 1 is columns 0..319, picture 2 columns 320..514 then index 0");
}

// Returns the four-letter types of the chunks in a PNG, in file order.
std::vector<std::string> chunkTypes(const std::vector<std::uint8_t>& png) {
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    types.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += 12 + length;
  }
  return types;
}

void indexedPngKeepsPaletteAndPixels() {
  const paint::Palette palette = paint::buildPalette();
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
  expect(png.size() > 33 && png[24] == 8 && png[25] == 3, "bit depth 8, colour type PALETTE");
  expect(png.size() > 41 && png[33] == 0 && png[34] == 0 && png[35] == 3 && png[36] == 0,
         "PLTE holds all 256 entries");

  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  expect(png_image_begin_read_from_memory(&decoded, png.data(), png.size()) != 0, "PNG decodes");
  decoded.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
  expect(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr) != 0, "pixels decode");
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
  fs::remove_all(dir);
  fs::create_directories(dir / "occupied.png");
  const std::vector<std::uint8_t> bytes{1, 2, 3};

  expect(paint::writeFileAtomically(dir / "ok.png", bytes).empty(), "a plain write succeeds");
  expect(!paint::writeFileAtomically(dir / "missing" / "x.png", bytes).empty(),
         "a missing folder is reported");
  expect(!paint::writeFileAtomically(dir / "occupied.png", bytes).empty(),
         "a folder in the way is reported");

  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  expect(names == std::set<std::string>{"ok.png", "occupied.png"}, "no temporary files remain");
  expect(fs::file_size(dir / "ok.png") == bytes.size(), "the written file is complete");
  fs::remove_all(dir);
}

}  // namespace

int main() {
  packedSizeFollowsTheCoder();
  picturesFitAndShareOnePanorama();
  indexedPngKeepsPaletteAndPixels();
  failedWritesLeaveNothingBehind();
  if (failures == 0) std::puts("all paint checks passed");
  return failures == 0 ? 0 : 1;
}
