// The packer: records coded in the fewest bytes, stores that load back pixel for pixel, and
// uvra-pack's refusals, which never leave a store half written.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/shared/colour.h"
#include "pack/error.h"
#include "pack/palette_maker.h"
#include "pack/png_reader.h"
#include "pack/preview.h"
#include "pack/record_encoder.h"
#include "pack/shown_pictures.h"
#include "pack/store_writer.h"
#include "pc_fixture.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "png/writer.h"
#include "scratch.h"
#include "store_loading.h"
#include "video/screens.h"

namespace {

using pack::Markers;

// The fewest bytes any sequence of items can code pixels in, found by trying every item at
// every place: an oracle for the packer's stretch by stretch coding.
size_t fewestBytes(std::span<const uint8_t> pixels, Markers m) {
  const bool wordRuns = m.byteRun != m.wordRun;
  std::vector<size_t> best(pixels.size() + 1, SIZE_MAX);
  best[0] = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t c = pixels[i];
    if (c != m.byteRun && c != m.wordRun) best[i + 1] = std::min(best[i + 1], best[i] + 1);
    for (size_t n = 1; i + n <= pixels.size() && pixels[i + n - 1] == c; ++n) {
      if (n <= 255) best[i + n] = std::min(best[i + n], best[i] + 3);
      if (wordRuns) best[i + n] = std::min(best[i + n], best[i] + 4);
    }
  }
  return best.back();
}

struct Stretch {
  uint8_t colour;
  uint32_t length;
};

std::vector<uint8_t> pixelsOf(std::initializer_list<Stretch> stretches) {
  std::vector<uint8_t> pixels;
  for (const Stretch& s : stretches) pixels.insert(pixels.end(), s.length, s.colour);
  return pixels;
}

class PackTest : public testing_pc::PcTest {
 protected:
  // What the loader's decoder makes of packed pixels, in row order, as many as were given.
  std::vector<uint8_t> decoded(const std::vector<uint8_t>& packed, Markers m, size_t count) {
    constexpr uvra::Screen kScreen{0x4000};
    std::fill_n(uvra::ScreenBytes(kScreen), uvra::kScreenBytes, 0xEE);
    uvra::DecodePackedPixels(packed.data(), static_cast<uint16_t>(packed.size()), m.byteRun,
                             m.wordRun, uvra::kRowLayout, kScreen);
    return {uvra::ScreenBytes(kScreen), uvra::ScreenBytes(kScreen) + count};
  }
};

TEST_F(PackTest, CodesEveryStretchInTheFewestBytes) {
  // Stretches around each length where the cheapest coding changes, in plain and marker colours.
  const std::vector<uint8_t> pixels =
      pixelsOf({{5, 1},    {6, 2},    {7, 3},    {8, 4}, {9, 255},  {10, 256}, {11, 258}, {12, 300},
                {13, 510}, {14, 511}, {15, 766}, {0, 1}, {5, 3},    {0, 3},    {1, 300},  {1, 2},
                {0, 255},  {0, 256},  {1, 1},    {5, 4}, {1, 1000}, {0, 511},  {9, 1}});
  struct Case {
    const char* name;
    Markers markers;
  };
  const Case kCases[] = {
      {"unused colours", {200, 201}},
      {"used colours", {0, 1}},
      {"equal markers", {0, 0}},
      {"equal unused markers", {99, 99}},
      {"markers that are long stretches' colours", {10, 15}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> packed = pack::packPixels(pixels, c.markers);
    EXPECT_EQ(packed.size(), fewestBytes(pixels, c.markers));
    EXPECT_EQ(decoded(packed, c.markers, pixels.size()), pixels);
  }
}

TEST_F(PackTest, ChoosesTheMarkersThatCodeInTheFewestBytes) {
  std::vector<uint8_t> isolated;  // every colour, none twice in a row: word runs gain nothing
  for (int k = 0; k < 256; ++k) isolated.insert(isolated.end(), {uint8_t(k), uint8_t(k ^ 0x80)});
  std::vector<uint8_t> longStretches = isolated;  // the same, and stretches only word runs code
  for (int i = 0; i < 3; ++i) longStretches.insert(longStretches.end(), 600, uint8_t(i * 9));
  std::vector<uint8_t> fewColours;  // colours 0 to 99 only
  for (int i = 0; i < 500; ++i) fewColours.insert(fewColours.end(), i % 7, uint8_t(i % 100));
  // Colour 0 costs nothing as a marker here, but unused colours are taken first.
  const std::vector<uint8_t> cheapUsedColour = pixelsOf({{0, 10}, {5, 1}, {6, 1}, {0, 10}});
  struct Case {
    const char* name;
    const std::vector<uint8_t>& pixels;
    bool equalMarkers;
    bool unusedMarkers;
  };
  const Case kCases[] = {
      {"every colour, no stretch longer than 255: one marker", isolated, true, false},
      {"every colour, long stretches: two markers", longStretches, false, false},
      {"colours to spare: two of them", fewColours, false, true},
      {"colours to spare: taken before an equally cheap used one", cheapUsedColour, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Markers chosen = pack::chooseMarkers(c.pixels);
    EXPECT_EQ(chosen.byteRun == chosen.wordRun, c.equalMarkers);
    if (c.unusedMarkers) {
      EXPECT_EQ(std::count(c.pixels.begin(), c.pixels.end(), chosen.byteRun), 0);
      EXPECT_EQ(std::count(c.pixels.begin(), c.pixels.end(), chosen.wordRun), 0);
    }
    size_t fewest = SIZE_MAX;
    for (int a = 0; a < 256; ++a) {
      for (int b = a; b < 256; ++b) {
        fewest = std::min(fewest, pack::packPixels(c.pixels, {uint8_t(a), uint8_t(b)}).size());
      }
    }
    EXPECT_EQ(pack::packPixels(c.pixels, chosen).size(), fewest);
  }
}

// Two pictures with a palette of greys and colours, the second with long stretches, both
// using every colour so that the markers are colours the pictures use.
struct PicturePair {
  pack::IndexedPicture first;
  pack::IndexedPicture second;
};

PicturePair testPictures() {
  std::mt19937 random(42);
  PicturePair pair;
  for (int k = 0; k < 256; ++k) {
    const bool grey = k % 3 == 0;
    const auto v = static_cast<uint8_t>(k % 64);
    pair.first.palette[3 * k] = v;
    pair.first.palette[3 * k + 1] = grey ? v : static_cast<uint8_t>(63 - v);
    pair.first.palette[3 * k + 2] = grey ? v : static_cast<uint8_t>(k / 4);
  }
  pair.second.palette = pair.first.palette;
  const uint32_t lengths[] = {1, 1, 2, 3, 4, 5, 9, 40, 255, 256, 700};
  for (pack::IndexedPicture* picture : {&pair.first, &pair.second}) {
    while (picture->pixels.size() < uvra::kPicturePixels) {
      const uint32_t length = lengths[random() % std::size(lengths)];
      picture->pixels.insert(picture->pixels.end(), length, static_cast<uint8_t>(random()));
    }
    picture->pixels.resize(uvra::kPicturePixels);
    for (int k = 0; k < 256; ++k) picture->pixels[k * 97] = static_cast<uint8_t>(k);
  }
  return pair;
}

// Loads both records of the store at path and checks every pixel and palette entry.
void expectStoreHolds(const std::string& path, const PicturePair& pictures) {
  const testing_store::Loaded loaded = testing_store::loadStore(path);
  EXPECT_EQ(loaded.first, pictures.first.pixels);
  EXPECT_EQ(loaded.second, pictures.second.pixels);
  EXPECT_TRUE(std::equal(pictures.first.palette.begin(), pictures.first.palette.end(),
                         loaded.palette.begin()));
}

TEST(PackStoreTest, AStoreLoadsBackPixelForPixel) {
  const PicturePair pictures = testPictures();
  const pack::StoreRecords records = pack::encodePictures(pictures.first, pictures.second);
  const std::vector<uint8_t> store = pack::layOutStore(records);
  scratch::Folder folder;
  scratch::writeBytes(folder / "UVRA.EXE", store);
  expectStoreHolds(folder / "UVRA.EXE", pictures);

  // The banner, zeros up to record 1, the records at their offsets, and nothing behind record 2.
  const std::string banner = pack::storeBanner();
  EXPECT_TRUE(std::equal(banner.begin(), banner.end(), store.begin()));
  EXPECT_TRUE(std::all_of(store.begin() + static_cast<ptrdiff_t>(banner.size()),
                          store.begin() + uvra::kFirstRecordOffset,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&store[uvra::kFirstRecordOffset])),
            "Uvra part 1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&store[uvra::kSecondRecordOffset])),
            "Uvra part 2");
  EXPECT_EQ(store.size(), uvra::kSecondRecordOffset + records.second.size());
  // PaletteSize: record 1 holds its block's length, 86 greys of one byte and 170 entries of three.
  EXPECT_EQ(records.first[30] | records.first[31] << 8, 86 + 3 * 170);
  EXPECT_EQ(records.second[30] | records.second[31] << 8, 0);
  EXPECT_EQ(records.first[32 + 86 + 3 * 170 + 2], uvra::kRowLayout);
  EXPECT_NE(records.second[32 + 2], uvra::kRowLayout);
}

// The packer's check reads a store as the show does, from its file (uvra-pack's staged store) or
// from its bytes (the page's): a whole store gives both pictures, in record 1's palette; one cut
// inside record 2 the run time's report. Either way the program's palette is left as it was.
TEST(PackStoreTest, TheCheckLoadsAStoreAsTheShowDoes) {
  const PicturePair pictures = testPictures();
  const std::vector<uint8_t> store =
      pack::layOutStore(pack::encodePictures(pictures.first, pictures.second));
  const std::span<const uint8_t> cut = std::span(store).first(store.size() - 1);
  scratch::Folder folder;
  scratch::writeBytes(folder / "whole.EXE", store);
  scratch::writeBytes(folder / "cut.EXE", cut);
  struct Case {
    const char* name;
    std::function<pack::ShownPictures(bool whole)> load;
  };
  const Case cases[] = {
      {"from its file",
       [&](bool whole) {
         return pack::loadShownPictures(folder / (whole ? "whole.EXE" : "cut.EXE"));
       }},
      {"from its bytes",
       [&](bool whole) { return pack::loadShownPictures(whole ? std::span(store) : cut); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uvra::PicturePalette.fill(7);
    const pack::ShownPictures shown = c.load(true);
    EXPECT_EQ(shown.first.pixels, pictures.first.pixels);
    EXPECT_EQ(shown.second.pixels, pictures.second.pixels);
    EXPECT_EQ(shown.first.palette, pictures.first.palette);
    EXPECT_EQ(shown.second.palette, pictures.first.palette);
    EXPECT_NO_THROW(pack::checkShown(shown, pictures.first, pictures.second));
    try {
      (void)c.load(false);
      ADD_FAILURE() << "a store cut short loads";
    } catch (const pack::PackError& e) {
      EXPECT_NE(std::string(e.what()).find("Runtime error 100 at 0001:0BC5"), std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(std::all_of(uvra::PicturePalette.begin(), uvra::PicturePalette.end(),
                            [](uint8_t v) { return v == 7; }));
  }
  uvra::PicturePalette.fill(0);
}

// The palette's rules hold whatever the quantiser answers (libimagequant natively, image-q on the
// page): entry 0 black, entry 1 the title's dark grey, every component 6 bits, no colour twice,
// no more entries than asked, the rest zero; each found colour at its nearest 6-bit level.
TEST(PackPaletteRulesTest, HoldForAnyQuantisersAnswer) {
  using pack::Rgb8;
  std::vector<Rgb8> levels;  // every grey level as the screen shows it, as libimagequant gives
  for (uint8_t v = 0; v < 64; ++v)
    levels.push_back({pack::dacTo8Bit(v), pack::dacTo8Bit(v), pack::dacTo8Bit(v)});
  std::vector<Rgb8> many;  // more colours, each its own in 6 bits, than any palette holds
  for (uint8_t k = 0; k < 64; ++k) {
    for (uint8_t j = 1; j <= 5; ++j)
      many.push_back({pack::dacTo8Bit(k), pack::dacTo8Bit(8 * j), 77});
  }
  struct Case {
    const char* name;
    std::vector<Rgb8> found;
    int colours;
    std::vector<Rgb8> expected;  // the entries after black and the dark grey; empty: not checked
    int entries;
  };
  const Case cases[] = {
      {"nothing found", {}, 254, {}, 2},
      {"black and the dark grey only", {{0, 0, 0}, {12, 12, 12}}, 254, {}, 2},
      {"black's and the grey's neighbours in 8 bits",
       {{1, 2, 1}, {13, 11, 12}, {255, 0, 0}},
       254,
       {{63, 0, 0}},
       3},
      {"8-bit values that are no multiple of 4",
       {{130, 2, 255}, {129, 131, 253}, {3, 66, 250}},
       254,
       {{32, 0, 63}, {32, 32, 63}, {1, 16, 62}},
       5},
      {"the same colour twice, and twice in 6 bits",
       {{199, 10, 10}, {199, 10, 10}, {198, 9, 10}},
       254,
       {{49, 2, 2}},
       3},
      {"every grey level as the screen shows it", levels, 254, {}, 64},
      {"more colours than asked", many, 16, {}, 16},
      {"more colours than a palette holds", many, 300, {}, pack::kMostColours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::MadePalette made = pack::paletteFrom(c.found, c.colours);
    ASSERT_EQ(made.entries, c.entries);
    const auto entry = [&](int k) {
      return Rgb8{made.palette[3 * static_cast<size_t>(k)],
                  made.palette[3 * static_cast<size_t>(k) + 1],
                  made.palette[3 * static_cast<size_t>(k) + 2]};
    };
    EXPECT_EQ(entry(0), (Rgb8{pack::kBlack6, pack::kBlack6, pack::kBlack6}));
    EXPECT_EQ(entry(1), (Rgb8{pack::kDark6, pack::kDark6, pack::kDark6}));
    for (int k = 0; k < 256; ++k) {
      const Rgb8 e = entry(k);
      if (k >= made.entries) {
        EXPECT_EQ(e, (Rgb8{0, 0, 0})) << "unused entry " << k;
        continue;
      }
      EXPECT_TRUE(e[0] < 64 && e[1] < 64 && e[2] < 64) << "entry " << k;
      for (int j = 0; j < k; ++j) EXPECT_NE(entry(j), e) << "entries " << j << " and " << k;
    }
    for (size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(entry(static_cast<int>(k) + 2), c.expected[k]);
  }
}

// A picture of 256 colours, no two neighbours alike: too many bytes for record 1.
pack::IndexedPicture noisePicture(const pack::Palette6& palette) {
  pack::IndexedPicture noise{.pixels = std::vector<uint8_t>(uvra::kPicturePixels),
                             .palette = palette};
  for (uint32_t i = 0; i < uvra::kPicturePixels; ++i) noise.pixels[i] = uint8_t(i * 7 + i / 320);
  return noise;
}

TEST(PackStoreTest, RefusesARecord1ThatDoesNotFitInFrontOfRecord2) {
  const PicturePair pictures = testPictures();
  const pack::IndexedPicture noise = noisePicture(pictures.first.palette);
  // As the second picture it fits: record 2 may run to the end of the file.
  const PicturePair noiseSecond{pictures.first, noise};
  const std::vector<uint8_t> store =
      pack::layOutStore(pack::encodePictures(noiseSecond.first, noiseSecond.second));
  scratch::Folder folder;
  scratch::writeBytes(folder / "UVRA.EXE", store);
  expectStoreHolds(folder / "UVRA.EXE", noiseSecond);

  const pack::StoreRecords records = pack::encodePictures(noise, pictures.second);
  const size_t tooLong =
      records.first.size() - (uvra::kSecondRecordOffset - uvra::kFirstRecordOffset);
  try {
    (void)pack::layOutStore(records);
    ADD_FAILURE() << "no refusal";
  } catch (const pack::PackError& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(tooLong) + " bytes too long"),
              std::string::npos)
        << e.what();
  }
}

// uvra-pack as a user runs it, on PNG files.
class PackCommandTest : public ::testing::Test {
 protected:
  PackCommandTest() {
    writePng("one.png", pictures_.first);
    writePng("two.png", pictures_.second);
  }

  void writePng(const std::string& name, const pack::IndexedPicture& picture, uint32_t width = 320,
                uint32_t height = 200) {
    std::array<uint8_t, 768> rgb{};
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = pc::dacTo8Bit(picture.palette[i]);
    std::vector<uint8_t> pixels = picture.pixels;
    pixels.resize(size_t{width} * height);
    ASSERT_EQ(png::write(folder_ / name, {width, height, pixels, rgb}, png::Compression::Fast), "");
  }

  void writeRgbPng(const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 320;
    image.height = 200;
    image.format = PNG_FORMAT_RGB;
    const std::vector<uint8_t> rgb(320 * 200 * 3, 128);
    ASSERT_TRUE(
        png_image_write_to_file(&image, (folder_ / name).c_str(), 0, rgb.data(), 0, nullptr));
  }

  scratch::Run pack(const std::string& arguments) {
    return scratch::runIn(folder_.path(), UVRA_PACK_EXECUTABLE, scratch::words(arguments));
  }

  PicturePair pictures_ = testPictures();
  scratch::Folder folder_;
};

// The preview shows picture 1 at the left and picture 2 at the right, each at 4:3, in the
// colours the show gives them.
TEST(PackPreviewTest, ShowsPicture1LeftAndPicture2RightAt4To3) {
  pack::ShownPictures shown;
  shown.first.pixels.assign(uvra::kPicturePixels, 1);
  shown.second.pixels.assign(uvra::kPicturePixels, 2);
  const uint8_t kColours[] = {0, 0, 0, 63, 0, 20, 0, 40, 63};
  std::copy(std::begin(kColours), std::end(kColours), shown.first.palette.begin());
  shown.second.palette = shown.first.palette;
  const std::vector<uint8_t> png = pack::previewPng(shown);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  ASSERT_EQ(image.width, 2u * pack::kPreviewWidth);
  ASSERT_EQ(image.height, static_cast<uint32_t>(pack::kPreviewHeight));
  for (size_t i = 0; i < rgb.size(); ++i) {
    const size_t x = i / 3 % image.width;
    const uint8_t entry = x < pack::kPreviewWidth ? 1 : 2;
    ASSERT_EQ(rgb[i], pc::dacTo8Bit(kColours[3 * entry + i % 3])) << "pixel " << i / 3;
  }
}

TEST_F(PackCommandTest, PacksTwoPngsIntoAStoreThatLoadsBack) {
  const scratch::Run run = pack("--out STORE.EXE one.png two.png");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  expectStoreHolds(folder_ / "STORE.EXE", pictures_);
  // Without --out the store is UVRA.EXE in the current folder.
  ASSERT_EQ(pack("one.png two.png").exitCode, 0);
  EXPECT_EQ(scratch::readBytes(folder_ / "UVRA.EXE"), scratch::readBytes(folder_ / "STORE.EXE"));
}

TEST_F(PackCommandTest, BadInputGetsOneLineAndLeavesTheStoreAsItWas) {
  writePng("small.png", pictures_.first, 100, 100);
  writeRgbPng("rgb.png");
  scratch::writeBytes(folder_ / "text.png", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  pack::IndexedPicture otherPalette = pictures_.second;
  otherPalette.palette[3 * 17 + 2] ^= 1;  // entry 17, which the second picture uses
  writePng("other-palette.png", otherPalette);
  writePng("noise.png", noisePicture(pictures_.first.palette));
  const std::string noiseTooLong = std::to_string(
      pack::encodePictures(noisePicture(pictures_.first.palette), pictures_.second).first.size() -
      (uvra::kSecondRecordOffset - uvra::kFirstRecordOffset));

  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string says;
  };
  const Case kCases[] = {
      {"a missing picture", "missing.png two.png", 1, "missing.png: No such file or directory"},
      {"the wrong size, to be kept as it is", "--keep-palette one.png small.png", 1,
       "small.png: --keep-palette needs 320x200 PNGs of 8-bit palette indices"},
      {"not indexed, to be kept as it is", "--keep-palette rgb.png two.png", 1,
       "rgb.png: --keep-palette needs 320x200 PNGs of 8-bit palette indices"},
      {"not a picture", "text.png two.png", 1, "text.png: not a picture uvra-pack can read"},
      {"the second picture's palette differs, to be kept",
       "--keep-palette one.png other-palette.png", 1,
       "picture 2 must use picture 1's palette, in which both are shown; its entry 17"},
      {"record 1 does not fit in its own palette", "--keep-palette noise.png two.png", 1,
       noiseTooLong + " bytes too long"},
      {"one picture only", "one.png", 64, "pictures"},
  };
  const std::vector<uint8_t> old{'o', 'l', 'd'};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    scratch::writeBytes(folder_ / "UVRA.EXE", old);
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder_.path()), {});
    // With --force, so that the store, which is there, could be replaced were the input good.
    const scratch::Run run = pack("--force " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("uvra-pack: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(scratch::readBytes(folder_ / "UVRA.EXE"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), filesBefore);
  }
}

// The reader the fuzzer drives: bytes in memory read as the same file would, and running out of
// them is an unreadable PNG like a short file.
TEST(PackReaderTest, APngInMemoryReadsAsItsFileDoes) {
  const std::string path = std::string(UVRA_SOURCE_DIR) + "/assets/picture-1.png";
  const std::vector<uint8_t> bytes = scratch::readBytes(path);
  const pack::IndexedPicture fromFile = pack::readIndexedPng(path);
  const pack::IndexedPicture fromMemory = pack::readIndexedPng(bytes, "picture");
  EXPECT_EQ(fromMemory.pixels, fromFile.pixels);
  EXPECT_EQ(fromMemory.palette, fromFile.palette);
  try {
    (void)pack::readIndexedPng(std::span(bytes).first(bytes.size() / 2), "half a picture");
    ADD_FAILURE() << "half a PNG was read";
  } catch (const pack::PackError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("half a picture: not a readable PNG (", 0), 0u)
        << e.what();
  }
}

TEST_F(PackCommandTest, HelpTellsTheUsage) {
  const scratch::Run run = pack("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("--out"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("8-bit indexed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("symbolic link is followed"), std::string::npos) << run.out;
}

}  // namespace
