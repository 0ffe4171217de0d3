/*
 * Decides whether two pictures can be coded in the palette they already have, and otherwise
 * resamples them and has one palette made for both. packRequest tries keptPalette first; an empty
 * result sends it down the resampling path, while input that cannot be used throws. Both paths
 * share one list of warnings, so what was noticed about the pictures' own palettes reaches the
 * user whichever path is taken.
 */
#include "pack/request.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "pack/error.h"
#include "pack/picture_reader.h"
#include "pack/png_reader.h"
#include "pack/store_layout.h"
#include "video/screens.h"

namespace pack {
namespace {

// Whether bytes start as a PNG of 320x200 8-bit palette indices (its header, IHDR, comes first).
bool isScreenIndexedPng(std::span<const uint8_t> bytes) {
  constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 8 + 4 + 4 + 4 + 4 + 1 + 1 bytes; testing the size first keeps each read below, up to
  // bytes[25], inside the span.
  constexpr size_t kHeaderEnd = 26;  // signature, length, "IHDR", width, height, depth, type
  constexpr uint8_t kPaletteType = 3;
  if (bytes.size() < kHeaderEnd ||
      !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
    return false;
  // PNG stores its numbers high byte first: 0, 0, 1, 64 reads as 320.
  const auto big = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  return big(16) == uvra::kScreenWidth && big(20) == uvra::kScreenHeight && bytes[24] == 8 &&
         bytes[25] == kPaletteType;
}

bool blackAtZero(const Palette6& palette) {
  return palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
}

// The two pictures coded in their own palette, or nothing when they should get a made one.
// Warnings about the pictures' palettes go to warnings either way.
std::optional<PackOutcome> keptPalette(const PackRequest& request,
                                       std::vector<std::string>& warnings) {
  if (request.panorama || request.palette == PaletteChoice::Make) return std::nullopt;
  std::vector<IndexedPicture> indexed;
  for (const std::string& path : request.pictures) {
    const std::vector<uint8_t> bytes = readInputFile(path);
    if (!isScreenIndexedPng(bytes)) {
      if (request.palette == PaletteChoice::Keep) {
        throw PackError(path + ": --keep-palette needs 320x200 PNGs of 8-bit palette indices");
      }
      // Under Auto one unsuitable picture is enough to have a palette made for both, even if the
      // other was read already.
      return std::nullopt;
    }
    indexed.push_back(readIndexedPng(bytes, path));
    const Palette6& palette = indexed.back().palette;
    if (!blackAtZero(palette)) {
      warnings.push_back(
          "warning: " + path + ": palette entry 0 is (" + std::to_string(palette[0]) + ", " +
          std::to_string(palette[1]) + ", " + std::to_string(palette[2]) +
          ") in 6 bits, not black, and the title card and the closing show entry 0" +
          (request.palette == PaletteChoice::Keep ? "" : "; making a palette with black there"));
    }
  }
  // Keep skips this test, so a clash then surfaces as the PackError of encodePictures, which names
  // the entry. Only picture 1's entry 0 matters here, because both pictures are shown in picture
  // 1's palette.
  if (request.palette == PaletteChoice::Auto &&
      (paletteClash(indexed[0], indexed[1]) || !blackAtZero(indexed[0].palette))) {
    return std::nullopt;
  }
  PackOutcome kept;
  kept.records = encodePictures(indexed[0], indexed[1]);
  kept.first = indexed[0];
  kept.second = indexed[1];
  // Changes no visible colour: encodePictures has thrown if an entry that picture 2 uses differs,
  // so only unused entries can change.
  kept.second.palette = kept.first.palette;
  return kept;
}

}  // namespace

PackOutcome packRequest(const PackRequest& request) {
  const auto tell = [&](const std::string& step) {
    if (request.tellStep) request.tellStep(step);
  };
  PackOutcome outcome;
  tell("reading the pictures");
  // keptPalette fills outcome.warnings even when it returns nothing, so they are moved over on
  // success and otherwise simply stay in outcome.
  if (std::optional<PackOutcome> kept = keptPalette(request, outcome.warnings)) {
    kept->warnings = std::move(outcome.warnings);
    return *std::move(kept);
  }
  const auto read = [&](size_t k, int width) {
    tell("reading " + request.pictures[k]);
    const RgbImage picture = readPicture(request.pictures[k]);
    tell("resampling " + request.pictures[k]);
    return fitTo(picture, width, uvra::kScreenHeight, request.fit);
  };
  if (request.panorama) {
    // The panorama is fitted as one picture and split only afterwards, so both parts come from the
    // same resampling.
    PanoramaParts parts = splitPanorama(read(0, kPanoramaWidth));
    outcome.firstInput = std::move(parts.first);
    outcome.secondInput = std::move(parts.second);
  } else {
    outcome.firstInput = read(0, uvra::kScreenWidth);
    outcome.secondInput = read(1, uvra::kScreenWidth);
  }
  PackedPhotos packed =
      packPhotos(*outcome.firstInput, *outcome.secondInput, request.dither, request.tellStep);
  // The dithering used can be lower than the one asked for, and the user is told so.
  if (packed.choice.lowered)
    outcome.warnings.push_back(describeLowering(packed.choice, request.dither));
  outcome.records = std::move(packed.records);
  outcome.first = std::move(packed.first);
  outcome.second = std::move(packed.second);
  return outcome;
}

}  // namespace pack
