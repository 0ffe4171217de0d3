/*
 * Packs the pictures named in the options into a store inside a fresh temporary folder and points
 * options.dataPath at it; the caller must keep the returned object while the store is in use,
 * since its destructor deletes the folder.
 */
#include "host/shared/pictures_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "pack/pack_files.h"
#include "picture/store_format.h"

namespace host {

TemporaryFolder::TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::string pattern = (base / "uvra-pictures-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern holds the folder's real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("--pictures: can't make a folder in " + base.string() + ": " +
                             std::strerror(errno) + " (set TMPDIR to a folder you can write)");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;  // nothing is left to tell it to
  std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<TemporaryFolder> packPictures(Options& options) {
  if (options.pictures.empty()) return nullptr;
  pack::PackRequest request;
  request.pictures = options.pictures;
  request.panorama = options.pictures.size() == 1;
  // Owned before packing starts, so an exception from packFiles removes the folder again and
  // leaves dataPath as it was.
  auto folder = std::make_unique<TemporaryFolder>();
  const pack::PackedFiles packed =
      pack::packFiles(request, (folder->path() / uvra::kStoreFileName).string());
  for (const std::string& line : packed.warnings) std::cerr << "uvra: " << line << "\n";
  for (const std::string& line : packed.report) std::cerr << "uvra: " << line << "\n";
  options.dataPath = folder->path().string();
  return folder;
}

}  // namespace host
