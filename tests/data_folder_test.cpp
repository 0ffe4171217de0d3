// --data: the show runs in the folder of its store, while the paths of the other options keep
// meaning the folder uvra was started in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_run::copyStoreInto;
using testing_run::readLines;
using testing_run::runUvra;
using testing_run::ScratchFolder;

// A folder to start uvra in, empty, beside a folder that holds the store.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(start_);
    fs::create_directory(data_);
    copyStoreInto(data_);
  }

  ScratchFolder folder_;
  const fs::path start_ = folder_ / "start";
  const fs::path data_ = folder_ / "data";
};

TEST_F(DataFolderTest, TheShowReadsTheStoreThereAndWritesWhereItWasStarted) {
  // The first --data is what the installed launcher passes; one given after it wins.
  const auto run =
      runUvra({"--headless", "--key", "3000", "--data", "no-such-folder", "--data", "../data",
               "--trace", "t.jsonl", "--capture", "frames", "--screenshot", "1000:shot.png"},
              start_);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = readLines(start_ / "t.jsonl");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find(R"("op":"LoadPicture")") != std::string::npos;
  }));
  EXPECT_TRUE(fs::exists(start_ / "frames" / "000000.png"));
  EXPECT_TRUE(fs::exists(start_ / "shot.png"));
  EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1)
      << "only UVRA.EXE stays in the data folder";
}

TEST_F(DataFolderTest, AFolderThatCannotBeEnteredIsSaidInOneLineBeforeTheShow) {
  for (const char* dir : {"../missing", "../data/UVRA.EXE"}) {
    SCOPED_TRACE(dir);
    const auto run = runUvra({"--headless", "--data", dir, "--trace", "t.jsonl"}, start_);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(dir), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(start_ / "t.jsonl"));
  }
}

TEST_F(DataFolderTest, AnEmptyFolderNameIsABadCommandLine) {
  const auto run = runUvra({"--headless", "--data", ""}, start_);
  EXPECT_EQ(run.exitCode, 64);
  EXPECT_NE(run.err.find("--data"), std::string::npos) << run.err;
}

}  // namespace
