// A store read back by the show's own loader on a fresh emulated PC: the packer's check on what
// it made, and the source of its preview.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pack/png_reader.h"
#include "pack/rgb_image.h"

namespace pack {

// Both pictures of a store as the show shows them: record 1 and record 2 each loaded into a
// screen of zeros, both in the palette that record 1 leaves.
struct ShownPictures {
  IndexedPicture first;
  IndexedPicture second;
};

// Loads both records of the store file at path with the program's LoadPicture, as the show does
// at its start. Throws PackError, with the run time's report, when the loader stops the program.
[[nodiscard]] ShownPictures loadShownPictures(const std::string& path);

// The same for a store held in memory, which the emulated PC serves as its only file, UVRA.EXE
// (as the page hands the show its store).
[[nodiscard]] ShownPictures loadShownPictures(std::span<const uint8_t> store);

// Throws PackError unless the store shows the pictures its records were coded from: picture 1 in
// its palette, picture 2 in the same.
void checkShown(const ShownPictures& shown, const IndexedPicture& first,
                const IndexedPicture& second);

// "PSNR against the input: picture 1 30.12 dB, picture 2 exact": what the store shows against
// the pictures it was made from; "exact" for a picture coded as it was (no input given).
[[nodiscard]] std::string qualityLine(const std::optional<RgbImage>& firstInput,
                                      const std::optional<RgbImage>& secondInput,
                                      const ShownPictures& shown);

}  // namespace pack
