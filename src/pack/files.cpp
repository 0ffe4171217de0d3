#include "pack/files.h"

#include <optional>

#include "pack/error.h"
#include "pack/output_target.h"
#include "pack/preview.h"
#include "pack/shown_pictures.h"
#include "pack/store_writer.h"

namespace pack {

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
  checkShown(shown, outcome.first, outcome.second);
  std::optional<StagedFile> previewFile;
  if (!preview.empty()) previewFile.emplace(preview, previewPng(shown));
  storeFile.commit();
  if (previewFile) previewFile->commit();
  PackedFiles packed;
  packed.warnings = outcome.warnings;
  packed.report.push_back(
      "wrote " + out + " (record 1: " + std::to_string(outcome.records.first.size()) +
      " bytes, record 2: " + std::to_string(outcome.records.second.size()) + " bytes)");
  packed.report.push_back(qualityLine(outcome.firstInput, outcome.secondInput, shown));
  return packed;
}

}  // namespace pack
