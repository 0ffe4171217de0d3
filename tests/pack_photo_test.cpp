// Pictures of any kind through uvra-pack: read, resampled to 320x200 as seen at 4:3, given one
// VGA palette, brought within record 1's room, and loaded back by the show as they were meant.
#include <gtest/gtest.h>
#include <png.h>
#include <stb_image_write.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hostile_pictures.h"
#include "pack/error.h"
#include "pack/fit.h"
#include "pack/photos.h"
#include "pack/picture_reader.h"
#include "pack/remap.h"
#include "pack/request.h"
#include "pack/store_writer.h"
#include "pc/machine.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "run_program.h"
#include "scratch.h"
#include "store_loading.h"
#include "video/screens.h"

namespace {

// A photo's worth of detail: smooth gradients, a disc and fine stripes, in colour.
pack::RgbImage photo(int width, int height, int seed) {
  pack::RgbImage image = pack::blackImage(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      const double disc = std::hypot(u - 0.5, v - 0.45) < 0.25 ? 1 : 0;
      uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * width + x)];
      p[0] = static_cast<uint8_t>(40 + 200 * u * (1 - disc) + 180 * disc);
      p[1] = static_cast<uint8_t>(30 + 180 * v + 20 * std::sin(x / 3.0 + seed));
      p[2] = static_cast<uint8_t>(90 + 120 * std::sin(3 * u + 2 * v + seed) * (1 - disc) + 30);
    }
  }
  return image;
}

enum class Format { Rgb, Rgba, Grey, Rgb16, Jpeg, Indexed };

// Writes image to path in format; Indexed keeps its first 256 colours' worth as a palette.
void writeAs(const std::string& path, const pack::RgbImage& image, Format format,
             const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& indices = {}) {
  const int w = image.width;
  const int h = image.height;
  std::vector<uint8_t> data;
  switch (format) {
    case Format::Rgb:
      ASSERT_NE(stbi_write_png(path.c_str(), w, h, 3, image.rgb.data(), 3 * w), 0);
      return;
    case Format::Rgba:
      for (size_t i = 0; i < image.rgb.size(); i += 3) {
        data.insert(data.end(),
                    {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2], uint8_t(i % 256)});
      }
      ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, data.data(), 4 * w), 0);
      return;
    case Format::Grey:
      for (size_t i = 0; i < image.rgb.size(); i += 3) data.push_back(image.rgb[i + 1]);
      ASSERT_NE(stbi_write_png(path.c_str(), w, h, 1, data.data(), w), 0);
      return;
    case Format::Jpeg:
      ASSERT_NE(stbi_write_jpg(path.c_str(), w, h, 3, image.rgb.data(), 90), 0);
      return;
    case Format::Rgb16:
    case Format::Indexed: {
      png_image png{};
      png.version = PNG_IMAGE_VERSION;
      png.width = static_cast<png_uint_32>(w);
      png.height = static_cast<png_uint_32>(h);
      if (format == Format::Rgb16) {
        png.format = PNG_FORMAT_LINEAR_RGB;
        std::vector<uint16_t> wide;
        for (const uint8_t c : image.rgb) wide.push_back(static_cast<uint16_t>(c * 257));
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, wide.data(), 0, nullptr));
      } else {
        png.format = PNG_FORMAT_RGB_COLORMAP;
        png.colormap_entries = static_cast<png_uint_32>(palette.size() / 3);
        ASSERT_TRUE(
            png_image_write_to_file(&png, path.c_str(), 0, indices.data(), 0, palette.data()));
      }
      return;
    }
  }
}

class PackPhotoTest : public ::testing::Test {
 protected:
  // Packs the request into a store in the folder and loads it back through the show's loader.
  testing_store::Loaded packAndLoad(const pack::PackRequest& request, pack::PackOutcome& outcome) {
    outcome = pack::packRequest(request);
    const std::string store = folder_ / "UVRA.EXE";
    pack::writeWhole(store, pack::layOutStore(outcome.records));
    return testing_store::loadStore(store);
  }
  std::string path(const std::string& name) const { return folder_ / name; }
  scratch::Folder folder_;
};

TEST_F(PackPhotoTest, EveryKindOfPictureLoadsBackInOneVgaPalette) {
  // A shared palette of 64 colours with entry 0 black, and two pictures drawn in it.
  std::vector<uint8_t> palette(3 * 64);
  for (size_t k = 1; k < 64; ++k)
    palette[3 * k] = palette[3 * k + 1] = uint8_t(k * 4), palette[3 * k + 2] = 100;
  std::vector<uint8_t> indices1(uvra::kPicturePixels);
  std::vector<uint8_t> indices2(uvra::kPicturePixels);
  for (size_t i = 0; i < indices1.size(); ++i) {
    indices1[i] = static_cast<uint8_t>((i / 320 + i % 320 / 40) % 64);
    indices2[i] = static_cast<uint8_t>((i % 320) % 64);
  }
  std::vector<uint8_t> bluePalette = palette;
  bluePalette[2] = 200;  // entry 0 blue
  const pack::RgbImage screen1 = photo(320, 200, 1);
  const pack::RgbImage screen2 = photo(320, 200, 2);
  writeAs(path("rgb.png"), screen1, Format::Rgb);
  writeAs(path("rgba.png"), screen2, Format::Rgba);
  writeAs(path("grey.png"), screen2, Format::Grey);
  writeAs(path("rgb16.png"), screen1, Format::Rgb16);
  writeAs(path("photo.jpg"), screen2, Format::Jpeg);
  writeAs(path("indexed1.png"), screen1, Format::Indexed, palette, indices1);
  writeAs(path("indexed2.png"), screen1, Format::Indexed, palette, indices2);
  writeAs(path("blue0.png"), screen1, Format::Indexed, bluePalette, indices2);
  writeAs(path("big.jpg"), photo(1024, 768, 3), Format::Jpeg);
  writeAs(path("tall.png"), photo(200, 300, 4), Format::Rgb);
  writeAs(path("wide.jpg"), photo(1028, 400, 5), Format::Jpeg);
  writeAs(path("exact-wide.png"), photo(514, 200, 6), Format::Rgb);

  struct Case {
    const char* name;
    std::vector<std::string> pictures;
    bool panorama;
    pack::Fit fit;
    bool kept;       // coded in the pictures' own palette, pixel for pixel
    double minPsnr;  // dB, against the picture as resampled
  };
  const Case kCases[] = {
      {"RGB and RGBA", {"rgb.png", "rgba.png"}, false, pack::Fit::Cover, false, 26},
      {"grey and 16-bit RGB", {"grey.png", "rgb16.png"}, false, pack::Fit::Cover, false, 26},
      {"JPEG and indexed", {"photo.jpg", "indexed1.png"}, false, pack::Fit::Cover, false, 26},
      {"indexed sharing a palette",
       {"indexed1.png", "indexed2.png"},
       false,
       pack::Fit::Cover,
       true,
       INFINITY},
      {"indexed, entry 0 not black",
       {"blue0.png", "indexed2.png"},
       false,
       pack::Fit::Cover,
       false,
       26},
      {"other sizes, cover", {"big.jpg", "tall.png"}, false, pack::Fit::Cover, false, 26},
      {"other sizes, contain", {"big.jpg", "tall.png"}, false, pack::Fit::Contain, false, 26},
      {"other sizes, stretch", {"tall.png", "big.jpg"}, false, pack::Fit::Stretch, false, 26},
      {"a panorama", {"wide.jpg"}, true, pack::Fit::Cover, false, 26},
      {"a panorama of exactly 514x200", {"exact-wide.png"}, true, pack::Fit::Cover, false, 26},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    pack::PackRequest request;
    request.panorama = c.panorama;
    request.fit = c.fit;
    for (const std::string& name : c.pictures) request.pictures.push_back(path(name));
    pack::PackOutcome outcome;
    const testing_store::Loaded loaded = packAndLoad(request, outcome);
    EXPECT_LE(outcome.records.first.size(), pack::kFirstRecordRoom);
    EXPECT_EQ(loaded.first, outcome.first.pixels);
    EXPECT_EQ(loaded.second, outcome.second.pixels);
    EXPECT_EQ(loaded.palette, outcome.first.palette);
    EXPECT_EQ(!outcome.firstInput, c.kept);
    EXPECT_TRUE(std::all_of(loaded.palette.begin(), loaded.palette.end(),
                            [](uint8_t v) { return v <= 63; }));
    EXPECT_EQ(loaded.palette[0] + loaded.palette[1] + loaded.palette[2], 0) << "entry 0 black";
    if (c.kept) continue;
    EXPECT_LE(std::max({loaded.palette[3], loaded.palette[4], loaded.palette[5]}), 4)
        << "entry 1 dark";
    EXPECT_GE(pack::psnr(*outcome.firstInput, loaded.first, 320, loaded.palette), c.minPsnr);
    EXPECT_GE(pack::psnr(*outcome.secondInput, loaded.second, 320, loaded.palette), c.minPsnr);
    if (c.panorama) {
      EXPECT_EQ(outcome.secondInput->width, pack::kSecondShownColumns);
    }
  }
}

// A JPEG of image as a camera writes one: an Exif segment right after its start-of-image marker,
// in either byte order, whose one entry is the Orientation tag.
std::vector<uint8_t> jpegWithOrientation(const pack::RgbImage& image, int orientation,
                                         bool bigEndian) {
  std::vector<uint8_t> jpeg;
  const auto append = [](void* to, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(to);
    out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // At 100 no colour is subsampled, so flat blocks decode alike however they are laid out.
  EXPECT_NE(
      stbi_write_jpg_to_func(append, &jpeg, image.width, image.height, 3, image.rgb.data(), 100),
      0);
  std::vector<uint8_t> segment{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  const auto number = [&](uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
      const int shift = 8 * (bigEndian ? bytes - 1 - k : k);
      segment.push_back(static_cast<uint8_t>(value >> shift));
    }
  };
  segment.insert(segment.end(), {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')});
  number(42, 2), number(8, 4);  // the TIFF header, its first directory right after it
  number(1, 2);                 // one entry: Orientation, one SHORT
  number(0x0112, 2), number(3, 2), number(1, 4), number(uint32_t(orientation), 2), number(0, 2);
  number(0, 4);                                           // no next directory
  segment[3] = static_cast<uint8_t>(segment.size() - 2);  // counting itself, not the marker
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// A photo stored as its camera's sensor saw it comes out of the store upright, whichever of the
// eight ways its Exif Orientation tag records.
TEST_F(PackPhotoTest, AJpegComesOutUprightWhicheverWayItsCameraStoredIt) {
  // Upright, 2:1 in four flat quadrants, each a whole number of 8x8 blocks either way round.
  const uint8_t kColours[][3] = {{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {230, 210, 50}};
  const auto quadrants = [&](int width, int height, const char* layout) {
    pack::RgbImage image = pack::blackImage(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* colour = kColours[layout[(2 * y / height) * 2 + 2 * x / width] - 'A'];
        std::copy(colour, colour + 3, &image.rgb[3 * (static_cast<size_t>(y) * width + x)]);
      }
    }
    return image;
  };
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("upright.jpg", jpegWithOrientation(quadrants(64, 32, "ABCD"), 1, false));

  struct Case {
    int orientation;
    const char* stored;  // the stored picture's quadrants, row by row, of the upright's ABCD
    bool bigEndian;
  };
  const Case kCases[] = {
      {1, "ABCD", false}, {2, "BADC", true},  {3, "DCBA", false},
      {4, "CDAB", true},  {5, "ACBD", false}, {6, "BDAC", true},
      {7, "DBCA", false}, {8, "CADB", true},  {9, "ABCD", false},  // no such orientation: as stored
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.orientation);
    const bool sideways = c.orientation >= 5 && c.orientation <= 8;
    write("stored.jpg",
          jpegWithOrientation(sideways ? quadrants(32, 64, c.stored) : quadrants(64, 32, c.stored),
                              c.orientation, c.bigEndian));
    pack::PackRequest request;
    request.pictures = {path("stored.jpg"), path("upright.jpg")};
    pack::PackOutcome outcome;
    const testing_store::Loaded loaded = packAndLoad(request, outcome);
    // What is fitted, reported on and shown is the upright picture, as the one stored upright.
    const std::vector<uint8_t>& turned = outcome.firstInput->rgb;
    const std::vector<uint8_t>& upright = outcome.secondInput->rgb;
    int worst = 0;
    for (size_t i = 0; i < turned.size(); ++i)
      worst = std::max(worst, std::abs(turned[i] - upright[i]));
    EXPECT_LE(worst, 4);
    EXPECT_NEAR(pack::psnr(*outcome.secondInput, loaded.first, 320, loaded.palette),
                pack::psnr(*outcome.secondInput, loaded.second, 320, loaded.palette), 0.5);
  }
}

TEST(PackFitTest, EachFitFillsTheScreenAsItWillBeSeen) {
  // A white picture of 2:1 as seen; the screen is 4:3 as seen.
  pack::RgbImage wide = pack::blackImage(480, 240);
  std::fill(wide.rgb.begin(), wide.rgb.end(), uint8_t{255});
  const auto blackRows = [](const pack::RgbImage& image) {
    int rows = 0;
    for (int y = 0; y < image.height; ++y) rows += *image.at(image.width / 2, y) < 8;
    return rows;
  };
  struct Case {
    pack::Fit fit;
    int blackRows;  // rows of the 200 left black, top and bottom together
  };
  // Contain: the picture's height as seen is 320 / 2 = 160 of 240, so 200 * 2/3 rows show.
  const Case kCases[] = {{pack::Fit::Cover, 0}, {pack::Fit::Stretch, 0}, {pack::Fit::Contain, 67}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.fit));
    const pack::RgbImage fitted = pack::fitTo(wide, 320, 200, c.fit);
    ASSERT_EQ(fitted.width, 320);
    ASSERT_EQ(fitted.height, 200);
    EXPECT_NEAR(blackRows(fitted), c.blackRows, 1);
  }
  // A picture already of the screen's size is used pixel for pixel.
  const pack::RgbImage exact = photo(320, 200, 7);
  EXPECT_EQ(pack::fitTo(exact, 320, 200, pack::Fit::Contain).rgb, exact.rgb);
}

TEST_F(PackPhotoTest, ARecord1ThatDoesNotFitIsDitheredLessThenGivenFewerColours) {
  // Noise of every colour: dithered in 254 colours it is all literals and cannot fit.
  std::mt19937 random(7);
  pack::RgbImage noise = pack::blackImage(320, 200);
  for (uint8_t& c : noise.rgb) c = static_cast<uint8_t>(random());
  const pack::RgbImage calm = photo(320, 200, 8);
  const pack::PackedPhotos packed = pack::packPhotos(noise, calm, 1);
  EXPECT_TRUE(packed.choice.lowered);
  EXPECT_LE(packed.records.first.size(), pack::kFirstRecordRoom);
  EXPECT_LT(packed.choice.firstDither, 1.0f);
  EXPECT_EQ(packed.choice.secondDither, 1.0f) << "picture 2 keeps its dithering";

  // Through the command line: one line says what was chosen, and the store loads.
  ASSERT_NE(stbi_write_png(path("noise.png").c_str(), 320, 200, 3, noise.rgb.data(), 960), 0);
  ASSERT_NE(stbi_write_png(path("calm.png").c_str(), 320, 200, 3, calm.rgb.data(), 960), 0);
  const testing_run::Outcome run =
      testing_run::runProgram(UVRA_PACK_EXECUTABLE, {"noise.png", "calm.png"}, folder_.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(
      run.err.find("record 1 did not fit with dithering 1.00 in 254 colours: picture 1 takes"),
      std::string::npos)
      << run.err;
  const testing_store::Loaded loaded = testing_store::loadStore(path("UVRA.EXE"));
  EXPECT_EQ(loaded.first, packed.first.pixels);
}

}  // namespace

namespace {

// uvra-pack never writes over one of its pictures, nor over anything but a file.
TEST(PackOutputTest, RefusesToWriteOverAnInputOrAnythingButAFile) {
  scratch::Folder folder;
  const pack::RgbImage picture = photo(320, 200, 9);
  ASSERT_NE(stbi_write_png((folder / "a.png").c_str(), 320, 200, 3, picture.rgb.data(), 960), 0);
  ASSERT_NE(
      stbi_write_png((folder / "b.png").c_str(), 320, 200, 3, photo(320, 200, 10).rgb.data(), 960),
      0);
  std::filesystem::create_hard_link(folder / "a.png", folder / "hard.png");
  std::filesystem::create_symlink("a.png", folder / "soft.png");
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((folder / "device").c_str(), S_IFCHR | 0644, ::makedev(1, 3)), 0);
  }
  const std::vector<uint8_t> a = scratch::readBytes(folder / "a.png");
  const std::vector<uint8_t> b = scratch::readBytes(folder / "b.png");

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* says;  // on standard error, the one line; empty: it succeeds
    bool needsRoot;
  };
  const Case kCases[] = {
      {"the output is an input",
       {"--out", "a.png", "a.png", "b.png"},
       1,
       "is the input a.png",
       false},
      {"through a hard link",
       {"--out", "hard.png", "a.png", "b.png"},
       1,
       "is the input a.png",
       false},
      {"through a symbolic link",
       {"--out", "soft.png", "b.png", "a.png"},
       1,
       "is the input a.png",
       false},
      {"the preview is an input",
       {"--preview", "b.png", "a.png", "b.png"},
       1,
       "is the input b.png",
       false},
      {"a folder", {"--out", "folder", "a.png", "b.png"}, 1, "folder is a folder", false},
      {"a FIFO", {"--out", "fifo", "a.png", "b.png"}, 1, "fifo is a FIFO", false},
      {"a device", {"--out", "device", "a.png", "b.png"}, 1, "device is a character device", true},
      {"missing folders are made", {"--out", "new/er/UVRA.EXE", "a.png", "b.png"}, 0, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;  // only root may make a device node
    const testing_run::Outcome run =
        testing_run::runProgram(UVRA_PACK_EXECUTABLE, c.arguments, folder.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(testing_store::loadStore(folder / c.arguments[1]).palette[0], 0);
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("uvra-pack: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(scratch::readBytes(folder / "a.png"), a);
    EXPECT_EQ(scratch::readBytes(folder / "b.png"), b);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "soft.png"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
    if (root) {
      EXPECT_TRUE(std::filesystem::is_character_file(folder / "device"));
    }
  }
  // A symbolic link to a store is followed, and the store it leads to replaced.
  std::filesystem::create_symlink("new/er/UVRA.EXE", folder / "link.EXE");
  const testing_run::Outcome run = testing_run::runProgram(
      UVRA_PACK_EXECUTABLE, {"--force", "--out", "link.EXE", "b.png", "a.png"}, folder.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.EXE"));
  EXPECT_EQ(testing_store::loadStore(folder / "new/er/UVRA.EXE").first,
            testing_store::loadStore(folder / "link.EXE").first);
}

}  // namespace

namespace {

// A drawing of a few flat colours, none of them on the DAC's 6-bit grid, with soft edges between.
pack::RgbImage drawing() {
  constexpr uint8_t kColours[][3] = {{250, 250, 250}, {201, 30, 41}, {18, 90, 173},
                                     {245, 197, 23},  {35, 140, 67}, {110, 61, 150},
                                     {230, 130, 170}, {70, 70, 70}};
  pack::RgbImage image = pack::blackImage(320, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const size_t a = static_cast<size_t>(x / 80 + 4 * (y / 100));
      const size_t b = (a + 1) % std::size(kColours);
      // The last two columns of each block blend into the next colour, as a resampled edge does.
      const int blend = std::max(0, x % 80 - 77);
      uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * 320 + x)];
      for (size_t c = 0; c < 3; ++c)
        p[c] = static_cast<uint8_t>((kColours[a][c] * (3 - blend) + kColours[b][c] * blend) / 3);
    }
  }
  return image;
}

// A picture of few flat colours beside a photo keeps within half a dB of what it gets alone, and
// its flat areas stay flat however the photo's colours dither, in either place.
TEST(PackSharedPaletteTest, AFlatDrawingBesideAPhotoKeepsItsQualityAndItsFlatAreas) {
  const pack::RgbImage flat = drawing();
  const pack::RgbImage busy = photo(320, 200, 5);
  const pack::PackedPhotos alone = pack::packPhotos(flat, flat, 1);
  const double aloneDb = pack::psnr(flat, alone.first.pixels, 320, alone.first.palette);
  struct Case {
    const char* name;
    bool drawingFirst;
  };
  constexpr Case kCases[] = {{"drawing first", true}, {"photo first", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const pack::PackedPhotos packed =
        c.drawingFirst ? pack::packPhotos(flat, busy, 1) : pack::packPhotos(busy, flat, 1);
    const std::vector<uint8_t>& shown = c.drawingFirst ? packed.first.pixels : packed.second.pixels;
    EXPECT_GE(pack::psnr(flat, shown, 320, packed.first.palette), aloneDb - 0.5);
    // Inside each block (clear of its blended columns) one entry, the same all over.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (x % 80 > 77) continue;
        const int corner = (x / 80) * 80 + (y / 100) * 100 * 320;
        ASSERT_EQ(shown[static_cast<size_t>(y * 320 + x)], shown[static_cast<size_t>(corner)])
            << "at " << x << ", " << y;
      }
    }
  }
}

}  // namespace

namespace {

using namespace hostile_pictures;

std::string refusal(std::span<const uint8_t> bytes) {
  try {
    (void)pack::readPicture(bytes, "p");
  } catch (const pack::PackError& e) {
    return e.what();
  }
  return "";
}

// A few bytes can declare a picture whose pixels take gigabytes: the header alone is read and
// the picture refused, in every format, however little follows it.
TEST(PackReaderTest, RefusesAPictureLargerThanTheLimitFromItsHeaderAlone) {
  const std::string larger =
      ", more than uvra-pack takes (at most 12000 pixels on a side and 100 megapixels)";
  const std::vector<uint8_t> idat = emptyIdat();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string says;
  };
  const Case kCases[] = {
      {"a PNG of 20000x20000", bytesOf({pngHeader(20000, 20000), idat}),
       "p: a picture of 20000x20000 pixels" + larger},
      {"an RGBA PNG of 16000x16000", bytesOf({pngHeader(16000, 16000, 6), idat}),
       "p: a picture of 16000x16000 pixels" + larger},
      {"a PNG one column too wide", bytesOf({pngHeader(12001, 1), idat}),
       "p: a picture of 12001x1 pixels" + larger},
      {"a PNG of 11000x10000: over 100 megapixels", bytesOf({pngHeader(11000, 10000), idat}),
       "p: a picture of 11000x10000 pixels" + larger},
      {"a BMP header of 20000x20000", bmpHeader(20000, 20000),
       "p: a picture of 20000x20000 pixels" + larger},
      {"a TGA header of 20000x20000", tgaHeader(20000, 20000),
       "p: a picture of 20000x20000 pixels" + larger},
      {"a GIF of a 16000x16000 screen", gif(16000, 16000, 2, 2),
       "p: a picture of 16000x16000 pixels" + larger},
      {"a JPEG of 60000x8",
       [] {
         std::vector<uint8_t> jpeg = jpegWithOrientation(pack::blackImage(8, 8), 1, false);
         // The frame header's height and width, after its marker, length and precision.
         constexpr uint8_t kFrame[] = {0xFF, 0xC0};
         const auto sof =
             std::search(jpeg.begin(), jpeg.end(), std::begin(kFrame), std::end(kFrame));
         sof[7] = 0xEA, sof[8] = 0x60;
         return jpeg;
       }(),
       "p: a picture of 60000x8 pixels" + larger},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.bytes), c.says);
  }
}

// A picture whose file ends before its pixels do is refused whatever its format, never finished
// in black; a damaged length is the same.
TEST(PackReaderTest, RefusesEveryKindOfPictureCutShort) {
  const pack::RgbImage image = photo(64, 48, 3);
  const auto written = [&](auto write) {
    std::vector<uint8_t> out;
    const auto append = [](void* to, void* data, int size) {
      auto& bytes = *static_cast<std::vector<uint8_t>*>(to);
      bytes.insert(bytes.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    EXPECT_NE(write(+append, &out), 0);
    return out;
  };
  std::vector<uint8_t> bmpPixels = bmpHeader(4, 10);
  bmpPixels.resize(bmpPixels.size() + 120, 0x80);
  struct Case {
    const char* name;
    std::vector<uint8_t> whole;
  };
  const Case kCases[] = {
      {"PNG", written([&](auto f, void* to) {
         return stbi_write_png_to_func(f, to, 64, 48, 3, image.rgb.data(), 192);
       })},
      {"JPEG", written([&](auto f, void* to) {
         return stbi_write_jpg_to_func(f, to, 64, 48, 3, image.rgb.data(), 90);
       })},
      {"BMP", written([&](auto f, void* to) {
         return stbi_write_bmp_to_func(f, to, 64, 48, 3, image.rgb.data());
       })},
      {"BMP made by hand", bmpPixels},
      {"TGA", written([&](auto f, void* to) {
         return stbi_write_tga_to_func(f, to, 64, 48, 3, image.rgb.data());
       })},
      {"GIF", gif(64, 48, 64, 48)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(refusal(c.whole), "");
    for (const size_t cut : {size_t{30}, c.whole.size() / 2, c.whole.size() - 8}) {
      SCOPED_TRACE(cut);
      EXPECT_EQ(refusal(std::span(c.whole).first(cut)),
                "p is cut short: the file ends before its picture does");
    }
  }
  // A PNG whose image data claims 2 GiB, in 41 bytes.
  EXPECT_EQ(refusal(pngClaimingTwoGibibytes()),
            "p is cut short: the file ends before its picture does");
  // What is not a picture at all says so.
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(refusal(text),
            "p: not a picture uvra-pack can read; give it a PNG, JPEG, BMP, GIF or TGA");
}

// The decoder reads a GIF's first frame only, and takes the end of the file for the end of its
// image data: a GIF that ends anywhere before its trailer is refused as cut short, between two
// frames as much as inside one.
TEST(PackReaderTest, RefusesAGifThatEndsBeforeItsTrailer) {
  // Two 6x4 frames made by ImageMagick: a red one in the two-colour global palette, then a
  // gradient in a local palette of four, each after its control extension, with a loop's
  // application extension before the first.
  const std::vector<uint8_t> twoFrames{
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x06, 0x00, 0x04, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b,
      0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00,
      0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x00, 0x00, 0x02, 0x04, 0x84, 0x8f,
      0xa9, 0x57, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00,
      0x00, 0x06, 0x00, 0x04, 0x00, 0x81, 0x00, 0x55, 0x55, 0x00, 0x80, 0x00, 0x00, 0x2b, 0xaa,
      0x00, 0x00, 0xff, 0x02, 0x07, 0x9c, 0x2f, 0xa9, 0xc0, 0x1d, 0x0f, 0x0b, 0x00, 0x3b};
  ASSERT_EQ(refusal(twoFrames), "");
  std::vector<uint8_t> trailed = twoFrames;
  trailed.insert(trailed.end(), {0, 0, 0});  // bytes after the trailer are no part of it
  EXPECT_EQ(refusal(trailed), "");
  struct Cut {
    const char* where;
    size_t at;
  };
  constexpr Cut kCuts[] = {
      {"inside the logical screen", 8},
      {"inside the global palette", 16},
      {"inside the loop's extension", 35},
      {"inside the first frame's descriptor", 50},
      {"inside the first frame's image data", 60},
      {"before the first frame's image data ends", 62},
      {"between the two frames", 63},
      {"inside the second frame's palette", 85},
      {"inside the second frame's image data", 98},
      {"just before the trailer", 103},
  };
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.where);
    EXPECT_EQ(refusal(std::span(twoFrames).first(cut.at)),
              "p is cut short: the file ends before its picture does");
  }
}

}  // namespace
