// The photo fuzzer's committed inputs through the packer's reader: every seed of a format it takes
// reads whole, as the 16x10 picture it was made of, every other is refused in words, and every
// input that once found a fault in the reader is refused in one line naming the file, or read
// within the reader's limit, as the fuzzer demands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack/error.h"
#include "pack/picture_reader.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(UVRA_SOURCE_DIR) / "fuzz/corpus" / folder))
    files.push_back(entry.path());
  return files;
}

TEST(PhotoFuzzCorpusTest, EverySeedReadsWholeInItsFormat) {
  const std::vector<fs::path> seeds = filesIn("photo");
  ASSERT_GE(seeds.size(), 20u);
  for (const fs::path& seed : seeds) {
    // Seeds of formats the reader does not take, which the fuzzer starts from all the same: each
    // is refused in words.
    const std::string format = seed.extension().string();
    if (format == ".hdr" || format == ".pgm" || format == ".ppm" || format == ".psd") {
      EXPECT_THROW(
          {
            try {
              (void)pack::readPicture(scratch::readBytes(seed), "seed");
            } catch (const pack::PackError& error) {
              EXPECT_NE(std::string(error.what()).find("not a picture uvra-pack can read"),
                        std::string::npos)
                  << error.what();
              throw;
            }
          },
          pack::PackError)
          << seed.filename();
      continue;
    }
    pack::RgbImage picture;
    try {
      picture = pack::readPicture(scratch::readBytes(seed), seed.filename().string());
    } catch (const pack::PackError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    SCOPED_TRACE(seed.filename().string());
    // The Exif orientation of 6 turns its picture a quarter.
    const bool turned = seed.filename().string().find("turned") != std::string::npos;
    EXPECT_EQ(picture.width, turned ? 10 : 16);
    EXPECT_EQ(picture.height, turned ? 16 : 10);
  }
}

TEST(PhotoFuzzCorpusTest, EveryInputThatFoundAFaultIsRefusedInOneLineOrReadWithinTheLimit) {
  for (const fs::path& input : filesIn("photo-regressions")) {
    SCOPED_TRACE(input.filename().string());
    try {
      const pack::RgbImage picture = pack::readPicture(scratch::readBytes(input), "input");
      EXPECT_GT(picture.width, 0);
      EXPECT_GT(picture.height, 0);
      EXPECT_LE(static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height),
                pack::kMostPicturePixels);
    } catch (const pack::PackError& error) {
      const std::string line = error.what();
      EXPECT_EQ(line.rfind("input", 0), 0u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

}  // namespace
