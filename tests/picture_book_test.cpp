// The picture book script of the docs, run on the show of this build, so that it stays true.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "run_program.h"

namespace {

using testing_run::runProgram;
using testing_run::ScratchFolder;

// The width and height a PNG's header gives, or zeros when the file is no PNG.
std::array<uint32_t, 2> pngSize(const std::filesystem::path& file) {
  std::array<unsigned char, 24> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  constexpr std::array<unsigned char, 16> kStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!in || !std::equal(kStart.begin(), kStart.end(), head.begin())) return {0, 0};
  const auto word = [&](size_t at) {
    return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 |
           head[at + 3];
  };
  return {word(16), word(20)};
}

TEST(PictureBookTest, TheScriptMakesTheBookFromTheShow) {
  if (std::string(UVRA_PYTHON).empty()) GTEST_SKIP() << "needs python3";
  ScratchFolder folder;
  const auto run = runProgram(
      UVRA_PYTHON,
      {std::string(UVRA_SOURCE_DIR) + "/scripts/make-picture-book", "--uvra", UVRA_EXECUTABLE,
       "--font", UVRA_ROM_FONT, "--out", (folder / "book.png").string()},
      folder.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A title band, then seventeen rows (eleven reveals, five closings, the pan torn by the beam) of
  // three 320 x 240 frames, each row with its label above and captions below.
  EXPECT_EQ(pngSize(folder / "book.png"), (std::array<uint32_t, 2>{1008, 40 + 17 * 292 + 4}));
}

}  // namespace
