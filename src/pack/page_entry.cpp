// The packer as the page runs it (uvra-pack.js and uvra-pack.wasm, driven by web/packer.js): the
// page hands it each photo's RGBA at its own size (uvra_pack_photo), which is fitted to the
// screen at once (uvra_pack_fit) so that only one photo's pixels are held at a time, then packs
// both (uvra_pack_run) into a store that the program's own loader has read back, as uvra-pack
// checks the store it writes.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "pack/error.h"
#include "pack/fit.h"
#include "pack/palette_maker.h"
#include "pack/photos.h"
#include "pack/picture_reader.h"
#include "pack/shown_pictures.h"
#include "pack/store_layout.h"
#include "video/screens.h"

namespace {

// What the page's script reads back after a pack, word by word (the module's pointers are 32
// bits): an error line, or the store, both pictures' indices, picture 1's palette in 8 bits and
// the lines of warnings and of the report, each line ending in a newline.
struct Outcome {
  const char* error = nullptr;
  uint32_t errorBytes = 0;
  const uint8_t* store = nullptr;
  uint32_t storeBytes = 0;
  const uint8_t* first = nullptr;
  const uint8_t* second = nullptr;
  const uint8_t* palette = nullptr;
  const char* warnings = nullptr;
  uint32_t warningsBytes = 0;
  const char* report = nullptr;
  uint32_t reportBytes = 0;
};

// The photos as given, each until it is fitted, and as fitted.
struct Photos {
  std::array<std::vector<uint8_t>, 2> rgba;
  std::array<int, 2> width{};
  std::array<int, 2> height{};
  std::array<std::optional<pack::RgbImage>, 2> fitted;
};

// What the last call made, kept for the page's script to copy until the next.
struct Made {
  std::string error;
  std::vector<uint8_t> store;
  pack::ShownPictures shown;
  std::array<uint8_t, 768> palette{};
  std::string warnings;
  std::string report;
  Outcome outcome;
};

Photos photos;
Made made;

// How the page names photo index of count (one: a panorama).
std::string photoName(int index, int count) {
  if (count == 1) return "the panorama";
  return "picture " + std::to_string(index + 1);
}

bool validPhoto(int index, int count) {
  return (count == 1 || count == 2) && index >= 0 && index < count;
}

const Outcome* failed(const std::string& line) {
  made = {};
  made.error = line;
  made.outcome.error = made.error.c_str();
  made.outcome.errorBytes = static_cast<uint32_t>(made.error.size());
  return &made.outcome;
}

// Runs work, which gives the outcome; any failure becomes its one line.
template <typename Work>
const Outcome* guarded(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return failed("not enough memory in the page for the packer: give it smaller photos");
  } catch (const std::exception& error) {
    return failed(error.what());
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

extern "C" {

// Room for photo index (0 or 1) of count (1: a panorama, 2: two pictures), width x height
// pixels of RGBA, for the page to copy its pixels into; null when the photo is refused, with the
// reason in uvra_pack_failure().
EMSCRIPTEN_KEEPALIVE uint8_t* uvra_pack_photo(int index, int count, int width, int height) {
  const Outcome* outcome = guarded([&]() -> const Outcome* {
    if (!validPhoto(index, count))
      throw pack::PackError("the packer takes two photos or one panorama");
    const std::string name = photoName(index, count);
    if (width <= 0 || height <= 0) {
      throw pack::PackError(name + " has no pixels (" + std::to_string(width) + "x" +
                            std::to_string(height) + ")");
    }
    const auto wide = static_cast<uint64_t>(width);
    const auto high = static_cast<uint64_t>(height);
    if (wide > pack::kMostPictureSide || high > pack::kMostPictureSide ||
        wide * high > pack::kMostPicturePixels) {
      throw pack::PackError(name + ": a picture of " + std::to_string(width) + "x" +
                            std::to_string(height) + " pixels, more than the packer takes (" +
                            pack::kPictureLimit + ")");
    }
    const auto i = static_cast<size_t>(index);
    photos.fitted[i].reset();
    std::vector<uint8_t>().swap(photos.rgba[i]);
    photos.rgba[i].resize(static_cast<size_t>(4 * wide * high));
    photos.width[i] = width;
    photos.height[i] = height;
    made = {};
    return &made.outcome;
  });
  return outcome->error ? nullptr : photos.rgba[static_cast<size_t>(index)].data();
}

// Why the last call failed: one line, NUL-ended (empty when it did not).
EMSCRIPTEN_KEEPALIVE const char* uvra_pack_failure() {
  return made.error.c_str();
}

// Fits photo index of count, as its pixels now stand, to the screen as fit says (0 cover,
// 1 contain, 2 stretch), with the same resampler as uvra-pack; a panorama to the width of both
// pictures. Gives 1; 0 when it cannot, with the reason in uvra_pack_failure().
EMSCRIPTEN_KEEPALIVE int uvra_pack_fit(int index, int count, int fit) {
  const Outcome* outcome = guarded([&]() -> const Outcome* {
    if (!validPhoto(index, count))
      throw pack::PackError("the packer takes two photos or one panorama");
    if (fit < 0 || fit > 2) throw pack::PackError("the fit is cover, contain or stretch");
    const auto i = static_cast<size_t>(index);
    if (photos.rgba[i].empty()) throw pack::PackError(photoName(index, count) + " was not given");
    const pack::RgbImage given =
        pack::overBlack(photos.rgba[i].data(), photos.width[i], photos.height[i]);
    std::vector<uint8_t>().swap(photos.rgba[i]);
    photos.fitted[i] = pack::fitTo(given, count == 1 ? pack::kPanoramaWidth : uvra::kScreenWidth,
                                   uvra::kScreenHeight, static_cast<pack::Fit>(fit));
    return &made.outcome;
  });
  if (outcome->error == nullptr) return 1;
  // A photo that could not be fitted is let go at once.
  if (validPhoto(index, count))
    std::vector<uint8_t>().swap(photos.rgba[static_cast<size_t>(index)]);
  return 0;
}

// Packs the fitted photos (count: 1, a panorama; 2, two pictures) with dithering dither (0 to 1)
// as uvra-pack does, and lays out the store and reads it back with the program's own loader.
EMSCRIPTEN_KEEPALIVE const Outcome* uvra_pack_run(int count, float dither) {
  return guarded([&]() -> const Outcome* {
    if (count != 1 && count != 2)
      throw pack::PackError("the packer takes two photos or one panorama");
    if (!(dither >= 0 && dither <= 1)) throw pack::PackError("the dithering is from 0 to 1");
    for (int k = 0; k < count; ++k) {
      if (!photos.fitted[static_cast<size_t>(k)])
        throw pack::PackError(photoName(k, count) + " was not given");
    }
    std::optional<pack::RgbImage> first;
    std::optional<pack::RgbImage> second;
    if (count == 1) {
      pack::PanoramaParts parts = pack::splitPanorama(*photos.fitted[0]);
      first = std::move(parts.first);
      second = std::move(parts.second);
    } else {
      first = std::move(photos.fitted[0]);
      second = std::move(photos.fitted[1]);
    }
    photos = {};
    made = {};
    const pack::PackedPhotos packed = pack::packPhotos(*first, *second, dither);
    std::vector<std::string> warnings;
    if (packed.choice.lowered) warnings.push_back(pack::describeLowering(packed.choice, dither));
    made.store = pack::layOutStore(packed.records);
    // What the show loads from these very bytes, as uvra-pack checks the file it wrote.
    made.shown = pack::loadShownPictures(made.store);
    pack::checkShown(made.shown, packed.first, packed.second);
    for (size_t k = 0; k < made.palette.size(); ++k)
      made.palette[k] = pack::dacTo8Bit(made.shown.first.palette[k]);
    made.warnings = joined(warnings);
    made.report =
        joined({"made UVRA.EXE of " + std::to_string(made.store.size()) +
                    " bytes (record 1: " + std::to_string(packed.records.first.size()) +
                    " bytes, record 2: " + std::to_string(packed.records.second.size()) + " bytes)",
                pack::qualityLine(first, second, made.shown)});
    Outcome& outcome = made.outcome;
    outcome.store = made.store.data();
    outcome.storeBytes = static_cast<uint32_t>(made.store.size());
    outcome.first = made.shown.first.pixels.data();
    outcome.second = made.shown.second.pixels.data();
    outcome.palette = made.palette.data();
    outcome.warnings = made.warnings.c_str();
    outcome.warningsBytes = static_cast<uint32_t>(made.warnings.size());
    outcome.report = made.report.c_str();
    outcome.reportBytes = static_cast<uint32_t>(made.report.size());
    return &outcome;
  });
}

}  // extern "C"
