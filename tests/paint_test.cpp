// The picture painter: the store's sizes of its pictures, their layout and palette, its PNGs, its
// writes, whole or not at all, and the committed pictures painted again.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pack/record_encoder.h"
#include "pack/store_writer.h"
#include "paint/file_output.h"
#include "paint/palette.h"
#include "paint/scene.h"
#include "paint/stored_size.h"
#include "scratch.h"
#include "store_loading.h"

namespace {

namespace fs = std::filesystem;

// The panorama, its palette and the two pictures cut from it, painted once for every test.
class PaintTest : public ::testing::Test {
 protected:
  struct Painted {
    paint::Palette palette = paint::buildPalette();
    paint::IndexImage panorama = paint::paintPanorama(palette);
    paint::Pictures pictures = paint::splitPanorama(panorama);
  };
  static const Painted& painted() {
    static const Painted kPainted;
    return kPainted;
  }
};

// The painter counts the store's bytes with the packer's coder: the sizes it reports are those
// of the records uvra-pack writes for the committed pictures, and picture 1 fits its room.
TEST_F(PaintTest, StoredSizesAreThePackersSizes) {
  const paint::StoredSizes sizes = paint::storedSizes(painted().pictures, painted().palette);
  EXPECT_EQ(sizes.first, 22'509u);
  EXPECT_EQ(sizes.second, 24'882u);
  EXPECT_LE(sizes.first, pack::kFirstRecordRoom);
}

TEST_F(PaintTest, ThePaletteStartsBlackThenNearBlackInSixBits) {
  const paint::Palette& palette = painted().palette;
  EXPECT_EQ(palette[0], (paint::Rgb6{0, 0, 0}));
  const paint::Rgb6 e1 = palette[1];
  EXPECT_NE(e1, (paint::Rgb6{0, 0, 0}));
  EXPECT_LE(e1.r + e1.g + e1.b, 6);
  for (size_t k = 0; k < palette.size(); ++k) {
    SCOPED_TRACE(k);
    for (const int component : {palette[k].r, palette[k].g, palette[k].b}) {
      EXPECT_GE(component, 0);
      EXPECT_LE(component, 63);
    }
  }
}

// Picture 1 is columns 0 to 319 of the panorama, picture 2 columns 320 to 514, then index 0.
TEST_F(PaintTest, BothPicturesAreCutFromOnePanorama) {
  const paint::IndexImage& panorama = painted().panorama;
  const paint::Pictures& pictures = painted().pictures;
  for (const paint::IndexImage* picture : {&pictures.first, &pictures.second}) {
    ASSERT_EQ(picture->width, 320);
    ASSERT_EQ(picture->height, 200);
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t right = x < 195 ? panorama.at(320 + x, y) : 0;
      ASSERT_EQ(pictures.first.at(x, y), panorama.at(x, y)) << x << "," << y;
      ASSERT_EQ(pictures.second.at(x, y), right) << x << "," << y;
    }
  }
}

// The painter draws from fixed seeds alone: painting again gives the same panorama, byte for byte.
TEST_F(PaintTest, PaintingAgainGivesTheSamePanorama) {
  const paint::IndexImage again = paint::paintPanorama(paint::buildPalette());
  EXPECT_TRUE(again.pixels == painted().panorama.pixels);
}

// The reveals that stretch a picture (kinds 3, 4, 5 and 9) spread its edge rows and columns over
// the screen, and the pan enters picture 2 by its left column: each holds at least 8 distinct
// entries of picture 1 and 5 of picture 2 (its painted 195 columns), which only the pan shows, so a
// stretch is a streak of light, never one flat colour.
TEST_F(PaintTest, TheEdgesTheTransitionsStretchHoldManyColours) {
  struct Line {
    const paint::IndexImage* picture;
    const char* name;
    bool row;
    int at;
    int length;
    std::size_t least;
  };
  const paint::Pictures& p = painted().pictures;
  const Line lines[] = {
      {&p.first, "picture 1 row", true, 0, 320, 8},
      {&p.first, "picture 1 row", true, 99, 320, 8},
      {&p.first, "picture 1 row", true, 100, 320, 8},
      {&p.first, "picture 1 row", true, 199, 320, 8},
      {&p.first, "picture 1 column", false, 0, 200, 8},
      {&p.first, "picture 1 column", false, 319, 200, 8},
      {&p.second, "picture 2 row", true, 0, 195, 5},
      {&p.second, "picture 2 row", true, 99, 195, 5},
      {&p.second, "picture 2 row", true, 100, 195, 5},
      {&p.second, "picture 2 row", true, 199, 195, 5},
      {&p.second, "picture 2 column", false, 0, 200, 5},
  };
  for (const Line& line : lines) {
    std::set<std::uint8_t> entries;
    for (int i = 0; i < line.length; ++i) {
      entries.insert(line.row ? line.picture->at(i, line.at) : line.picture->at(line.at, i));
    }
    EXPECT_GE(entries.size(), line.least) << line.name << " " << line.at;
  }
}

// The sky's and the lake's ramps mix neighbouring entries only sparsely at a band's edge: nowhere
// in the panorama do two colours alternate as an even checkerboard over a 4x4 patch.
TEST_F(PaintTest, NoPatchIsAnEvenCheckerboardOfTwoColours) {
  const paint::IndexImage& panorama = painted().panorama;
  for (int y = 0; y + 4 <= panorama.height; ++y) {
    for (int x = 0; x + 4 <= panorama.width; ++x) {
      const std::uint8_t even = panorama.at(x, y);
      const std::uint8_t odd = panorama.at(x + 1, y);
      bool checkered = even != odd;
      for (int dy = 0; dy < 4 && checkered; ++dy) {
        for (int dx = 0; dx < 4 && checkered; ++dx) {
          checkered = panorama.at(x + dx, y + dy) == ((dx + dy) % 2 == 0 ? even : odd);
        }
      }
      ASSERT_FALSE(checkered) << "a checkerboard of " << int{even} << " and " << int{odd} << " at "
                              << x << "," << y;
    }
  }
}

// The store packed from the painted pictures fits (record 1 ends before record 2's offset), and
// the show's loader gives back both pictures and the palette exactly.
TEST_F(PaintTest, TheStoreOfThePaintedPicturesLoadsAndFits) {
  const paint::Pictures& p = painted().pictures;
  const pack::Palette6 six = paint::storedPalette(painted().palette);
  const pack::StoreRecords records =
      pack::encodePictures({p.first.pixels, six}, {p.second.pixels, six});
  EXPECT_LE(uvra::kFirstRecordOffset + records.first.size(), uvra::kSecondRecordOffset);
  const scratch::Folder folder;
  const fs::path store = folder / "UVRA.EXE";
  pack::writeWhole(store, pack::layOutStore(records));
  const testing_store::Loaded loaded = testing_store::loadStore(store.string());
  EXPECT_TRUE(loaded.first == p.first.pixels);
  EXPECT_TRUE(loaded.second == p.second.pixels);
  for (std::size_t k = 0; k < six.size(); ++k) ASSERT_EQ(loaded.palette[k], six[k]) << k;
}

// The four-letter types of the chunks in a PNG, in file order.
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

TEST_F(PaintTest, AnIndexedPngKeepsThePaletteAndThePixels) {
  const paint::Palette& palette = painted().palette;
  paint::IndexImage image(256, 3);
  for (int x = 0; x < 256; ++x) {
    image.at(x, 0) = static_cast<std::uint8_t>(x);
    image.at(x, 1) = static_cast<std::uint8_t>(255 - x);
    image.at(x, 2) = static_cast<std::uint8_t>((x * 37) % 256);
  }
  const std::vector<std::uint8_t> png = paint::pngOf(image, palette);
  EXPECT_EQ(png, paint::pngOf(image, palette)) << "encoding twice gives other bytes";
  EXPECT_EQ(chunkTypes(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  // The header's bit depth and colour type, then the length of the palette chunk after it.
  struct Byte {
    const char* what;
    size_t at;
    std::uint8_t value;
  };
  constexpr Byte kBytes[] = {{"bit depth 8", 24, 8},
                             {"colour type PALETTE", 25, 3},
                             {"PLTE length, high byte", 33, 0},
                             {"PLTE length, 768 >> 16", 34, 0},
                             {"PLTE length, 768 >> 8", 35, 3},
                             {"PLTE length, 768 & 255", 36, 0}};
  ASSERT_GT(png.size(), 41u);
  for (const Byte& b : kBytes) EXPECT_EQ(png[b.at], b.value) << b.what;

  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()), 0);
  decoded.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
  ASSERT_NE(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr), 0);
  ASSERT_EQ(rgb.size(), image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const paint::Rgb6 c = palette[image.pixels[i]];
    const std::uint8_t* p = &rgb[i * 3];
    ASSERT_EQ(p[0], paint::expandTo8Bits(c.r)) << i;
    ASSERT_EQ(p[1], paint::expandTo8Bits(c.g)) << i;
    ASSERT_EQ(p[2], paint::expandTo8Bits(c.b)) << i;
    // The store keeps value >> 2: the byte written must be the one that maps back.
    ASSERT_EQ(p[0] >> 2, c.r) << i;
    ASSERT_EQ(p[1] >> 2, c.g) << i;
    ASSERT_EQ(p[2] >> 2, c.b) << i;
  }
}

// A write that fails says why and leaves nothing behind; one that succeeds leaves the whole file
// and no temporary one.
TEST(PaintFiles, AWriteIsWholeOrLeavesNothing) {
  const scratch::Folder folder;
  const fs::path dir = folder.path();
  fs::create_directories(dir / "occupied.png");
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  struct Case {
    const char* what;
    fs::path path;
    bool written;
  };
  const Case kCases[] = {{"a plain write", "ok.png", true},
                         {"a missing folder", "missing/x.png", false},
                         {"a folder in the way", "occupied.png", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string reason = paint::writeFileAtomically(dir / c.path, bytes);
    EXPECT_EQ(reason.empty(), c.written) << reason;
  }
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"ok.png", "occupied.png"})) << "a temporary file remains";
  EXPECT_EQ(scratch::readBytes((dir / "ok.png").string()), bytes);
}

// The committed pictures are what the painter paints: change the art and the assets together
// (uvra-paint, run from the repository's root, writes them).
TEST(PaintFiles, ThePainterPaintsTheCommittedPictures) {
  const scratch::Folder folder;
  const scratch::Run run =
      scratch::runIn(folder.path(), UVRA_PAINT_EXECUTABLE, {"--out-dir", folder.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* name : {"picture-1.png", "picture-2.png"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> painted = scratch::readBytes((folder / name).string());
    EXPECT_FALSE(painted.empty());
    EXPECT_TRUE(painted ==
                scratch::readBytes((fs::path(UVRA_SOURCE_DIR) / "assets" / name).string()))
        << "differs from the committed asset";
  }
}

// The stretching reveals show the committed pictures as streaks, not a flat colour: the measuring
// script finds at most 5 % near-flat refreshes of the picture's own in kinds 3, 4, 5 and 9 (kind
// 9 opens on a screen still cleared to black, whatever the picture, which the script counts
// apart), and the store fits.
TEST(PaintFiles, TheStretchingRevealsShowNoFlatScreen) {
  if (std::string(UVRA_PYTHON).empty()) GTEST_SKIP() << "needs python3";
  const scratch::Folder folder;
  const scratch::Run run = scratch::runIn(
      folder.path(), UVRA_PYTHON,
      {(fs::path(UVRA_SOURCE_DIR) / "bench" / "picture_flatness.py").string(), "--build",
       fs::path(UVRA_EXECUTABLE).parent_path().string(), "--kinds", "3,4,5,9"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::string own = "the picture's own ";
  for (const std::string kind : {"kind 3:", "kind 4:", "kind 5:", "kind 9:"}) {
    const std::size_t at = run.out.find(kind);
    ASSERT_NE(at, std::string::npos) << kind << "\n" << run.out;
    const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    const std::size_t share = line.find(own);
    ASSERT_NE(share, std::string::npos) << line;
    EXPECT_LE(std::stod(line.substr(share + own.size())), 5.0) << line;
    if (kind != "kind 9:") {
      EXPECT_NE(line.find(" ok;"), std::string::npos) << line;
    }
  }
}

}  // namespace
