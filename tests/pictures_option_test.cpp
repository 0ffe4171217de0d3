// uvra --pictures: the user's own pictures packed into a temporary folder, the show played from
// it as from uvra-pack's store, and the folder gone at exit however the show ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_run::runProgram;
using testing_run::runUvra;
using testing_run::ScratchFolder;

// A small picture of smooth colour, which uvra-pack resamples to the screen.
void writePicture(const fs::path& path, int width, int height, int seed) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<uint8_t>(y * 255 / height));
      rgb.push_back(static_cast<uint8_t>((x + y) * seed % 256));
    }
  }
  ASSERT_NE(stbi_write_png(path.c_str(), width, height, 3, rgb.data(), 3 * width), 0);
}

class PicturesOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writePicture(folder_ / "one.png", 64, 40, 3);
    writePicture(folder_ / "two.png", 48, 48, 7);
    writePicture(folder_ / "wide.png", 150, 50, 5);
    fs::create_directory(temporary());
  }
  // Where uvra makes its temporary folders, through TMPDIR.
  [[nodiscard]] fs::path temporary() const { return folder_ / "tmp"; }
  [[nodiscard]] std::vector<std::string> tmpdir() const {
    return {"TMPDIR=" + temporary().string()};
  }
  [[nodiscard]] bool noFolderLeft() const { return fs::is_empty(temporary()); }
  ScratchFolder folder_;
};

TEST_F(PicturesOptionTest, PlaysTheShowOfUvraPacksStoreAndLeavesNoFolderHoweverItEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> pictures;
    std::vector<std::string> options;
    int exitCode;
  };
  const Case kCases[] = {
      {"two pictures, to the end", {"one.png", "two.png"}, {"--screenshot", "1000:shot.png"}, 0},
      {"one panorama", {"wide.png"}, {}, 0},
      {"Ctrl-Break", {"one.png", "two.png"}, {"--key", "3000:ctrl-break"}, 255},
      {"an error stop", {"one.png", "two.png"}, {"--heap", "100000"}, 203},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // What the show does with the store uvra-pack makes of the same pictures.
    const fs::path packed = folder_ / "packed";
    std::vector<std::string> pack{"--force", "--out", (packed / "UVRA.EXE").string()};
    if (c.pictures.size() == 1) pack.push_back("--panorama");
    pack.insert(pack.end(), c.pictures.begin(), c.pictures.end());
    ASSERT_EQ(runProgram(UVRA_PACK_EXECUTABLE, pack, folder_.path()).exitCode, 0);
    std::vector<std::string> show{"--headless", "--seed", "5"};
    show.insert(show.end(), c.options.begin(), c.options.end());
    std::vector<std::string> fromStore = show;
    fromStore.insert(fromStore.end(), {"--data", "packed", "--trace", "store.jsonl"});
    ASSERT_EQ(runUvra(fromStore, folder_.path()).exitCode, c.exitCode);

    std::vector<std::string> fromPictures = show;
    fromPictures.insert(fromPictures.end(), {"--trace", "pictures.jsonl", "--pictures"});
    fromPictures.insert(fromPictures.end(), c.pictures.begin(), c.pictures.end());
    fs::remove(folder_ / "shot.png");
    const auto run = runUvra(fromPictures, folder_.path(), tmpdir());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Outputs land where uvra was started, not in the folder that goes.
    if (!c.options.empty() && c.options[0] == "--screenshot") {
      EXPECT_TRUE(fs::exists(folder_ / "shot.png"));
    }
    EXPECT_NE(run.err.find("uvra: PSNR against the input: picture 1 "), std::string::npos)
        << "what the packer chose goes to standard error: " << run.err;
    EXPECT_EQ(testing_run::readLines(folder_ / "pictures.jsonl"),
              testing_run::readLines(folder_ / "store.jsonl"));
    EXPECT_TRUE(noFolderLeft());
  }
}

// SIGTERM, or SIGINT as Ctrl+C sends it, ends the show with 255, and the folder still goes.
TEST_F(PicturesOptionTest, AStopSignalLeavesNoFolderEither) {
  for (const int stop : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(stop));
    const fs::path trace = folder_ / "t.jsonl";
    fs::remove(trace);
    bool sent = false;
    // Ten hours of show, stopped once it plays: the trace has begun.
    const auto run =
        runUvra({"--headless", "--key", "36000000", "--trace", "t.jsonl", "--pictures", "one.png",
                 "two.png"},
                folder_.path(), tmpdir(), [&](pid_t pid) {
                  if (!sent && testing_run::bytesWritten(folder_.path(), "t.jsonl") > 0) {
                    sent = ::kill(pid, stop) == 0;
                  }
                });
    EXPECT_TRUE(sent);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_TRUE(noFolderLeft());
  }
}

// With --data, or with a picture it cannot read, uvra says so in one line and plays nothing; a
// wrong count of pictures is a usage error like any other.
TEST_F(PicturesOptionTest, RefusesInOneLineWhatItCannotPlay) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* said;
    bool withUsage;  // the one line is followed by the usage
  };
  const Case kCases[] = {
      {"with --data",
       {"--pictures", "one.png", "--data", "."},
       64,
       "give it or --data, not both",
       false},
      {"a picture that is not there", {"--pictures", "one.png", "none.png"}, 1, "none.png", false},
      {"three pictures", {"--pictures", "one.png", "two.png", "wide.png"}, 64, "--pictures", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"--headless", "--trace", "t.jsonl"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    fs::remove(folder_ / "t.jsonl");
    const auto run = runUvra(arguments, folder_.path(), tmpdir());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err.rfind("uvra: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    const size_t firstLineEnd = run.err.find('\n');
    EXPECT_EQ(run.err.substr(firstLineEnd + 1).rfind("usage: uvra", 0) == 0, c.withUsage)
        << run.err;
    if (!c.withUsage) {
      EXPECT_EQ(firstLineEnd + 1, run.err.size()) << run.err;
    }
    EXPECT_FALSE(fs::exists(folder_ / "t.jsonl")) << "no show was played";
    EXPECT_TRUE(noFolderLeft());
  }
}

}  // namespace
