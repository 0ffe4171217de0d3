#include "pack/files.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "pack/error.h"
#include "pack/output_target.h"
#include "pack/preview.h"
#include "pack/remap.h"
#include "pack/shown_pictures.h"
#include "pack/store_writer.h"
#include "video/screens.h"

namespace pack {
namespace {

std::string decibels(double value) {
  if (std::isinf(value)) return "exact";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", value);
  return text;
}

// The PSNR of what the store shows against the picture it was made from.
std::string quality(const std::optional<RgbImage>& input, const IndexedPicture& shown) {
  if (!input) return "exact";
  return decibels(psnr(*input, shown.pixels, uvra::kScreenWidth, shown.palette));
}

}  // namespace

PackedFiles packFiles(const PackRequest& request, const std::string& out,
                      const std::string& preview) {
  checkOutput(replacedBy(out), request.pictures);
  if (!preview.empty()) {
    if (sameFile(out, preview)) {
      throw PackError("the store " + out + " and the preview " + preview +
                      " are the same file: name two");
    }
    checkOutput(replacedBy(preview), request.pictures);
  }

  const PackOutcome outcome = packRequest(request);
  // Both written whole before either is put in place: a preview that cannot be written leaves
  // the store as it was too.
  StagedFile storeFile(out, layOutStore(outcome.records));
  // What the show loads from the file as written, checked before it takes the store's place.
  const ShownPictures shown = loadShownPictures(storeFile.stagedName());
  if (shown.first.pixels != outcome.first.pixels || shown.first.palette != outcome.first.palette ||
      shown.second.pixels != outcome.second.pixels) {
    throw PackError("the store does not decode to the pictures; nothing written");
  }
  std::optional<StagedFile> previewFile;
  if (!preview.empty()) previewFile.emplace(preview, previewPng(shown));
  storeFile.commit();
  if (previewFile) previewFile->commit();
  PackedFiles packed;
  packed.warnings = outcome.warnings;
  packed.report.push_back(
      "wrote " + out + " (record 1: " + std::to_string(outcome.records.first.size()) +
      " bytes, record 2: " + std::to_string(outcome.records.second.size()) + " bytes)");
  packed.report.push_back("PSNR against the input: picture 1 " +
                          quality(outcome.firstInput, shown.first) + ", picture 2 " +
                          quality(outcome.secondInput, shown.second));
  return packed;
}

}  // namespace pack
