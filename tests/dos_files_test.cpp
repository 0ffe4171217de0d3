// The DOS file services read ahead from the host's file: every read still gives the bytes, the
// count and the failure that reading the file directly would give. A file held in memory reads
// as the host's file of the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "scratch.h"

namespace {

constexpr uint32_t kBlock = pc::DosFiles::kReadAheadBytes;
constexpr uint32_t kFileBytes = 3 * kBlock + 123;  // ends inside a block

// One step of a program's reading: a seek first where one is given, then a read of count bytes.
struct Step {
  std::optional<uint32_t> seekTo;
  uint32_t count;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_.resize(kFileBytes);
    for (uint32_t i = 0; i < kFileBytes; ++i) bytes_[i] = static_cast<uint8_t>(i * 131 + i / 251);
    scratch::writeBytes(path(), bytes_);
  }
  [[nodiscard]] std::string path() const { return (folder_ / "store.bin").string(); }

  // Plays the steps on a fresh handle, of the host's file or of its bytes held in memory under a
  // name the host has no file of, and checks each read against the file's own bytes.
  void play(const std::vector<Step>& steps, bool held) {
    pc::DosFiles files;
    const std::string name = held ? (folder_ / "held.bin").string() : path();
    if (held) files.hold(name, bytes_);
    const auto opened = files.open(name);
    ASSERT_EQ(opened.error, pc::DosError::None);
    uint64_t position = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      if (steps[i].seekTo) {
        ASSERT_EQ(files.seek(opened.handle, *steps[i].seekTo), pc::DosError::None);
        position = *steps[i].seekTo;
      }
      std::vector<uint8_t> into(steps[i].count, 0xEE);
      const auto read = files.read(opened.handle, into.data(), steps[i].count);
      const uint64_t left = position < kFileBytes ? kFileBytes - position : 0;
      const auto expected = static_cast<uint32_t>(std::min<uint64_t>(steps[i].count, left));
      ASSERT_EQ(read.error, pc::DosError::None);
      ASSERT_EQ(read.bytes, expected);
      ASSERT_TRUE(std::equal(into.begin(), into.begin() + expected, bytes_.begin() + position));
      position += expected;
    }
    EXPECT_EQ(files.close(opened.handle), pc::DosError::None);
  }

  scratch::Folder folder_;
  std::vector<uint8_t> bytes_;
};

std::vector<Step> bytesOneByOne(uint32_t from, uint32_t count) {
  std::vector<Step> steps{{from, 1}};
  steps.insert(steps.end(), count - 1, Step{std::nullopt, 1});
  return steps;
}

TEST_F(DosFilesTest, EveryReadGivesTheFilesBytesAcrossTheBlocks) {
  const Case kCases[] = {
      {"a byte at a time over two block edges", bytesOneByOne(kBlock - 5, kBlock + 10)},
      {"small reads, then one larger than a block from inside one",
       {{0, 1}, {std::nullopt, 3}, {std::nullopt, kBlock + 7}, {std::nullopt, 2}}},
      {"a read of exactly what is left ahead, then on",
       {{0, 10}, {std::nullopt, kBlock - 10}, {std::nullopt, 1}}},
      {"past the end: a short read, then nothing",
       {{kFileBytes - 3, 1}, {std::nullopt, 10}, {std::nullopt, 1}}},
      {"a seek back into the bytes read ahead", {{100, 50}, {120, 5}, {std::nullopt, 40}}},
      {"a seek forward past the block", {{10, 2}, {2 * kBlock + 1, 3}, {0, 2}}},
      {"a seek behind the end is no failure, and reads nothing", {{kFileBytes + 500, 4}}},
      {"a read of nothing", {{5, 0}, {std::nullopt, 1}}},
  };
  for (const Case& c : kCases) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held in memory" : ", the host's file"));
      play(c.steps, held);
    }
  }
}

TEST_F(DosFilesTest, ServingOnlyTheHeldFileFindsNoOtherNameEvenOneTheHostHas) {
  pc::DosFiles files;
  const std::vector<uint8_t> store{1, 2, 3};
  files.serveOnlyHeld();
  EXPECT_EQ(files.open("UVRA.EXE").error, pc::DosError::FileNotFound);  // nothing held yet
  EXPECT_EQ(files.open(path()).error, pc::DosError::FileNotFound);      // the host's file
  files.hold("UVRA.EXE", store);
  const auto held = files.open("UVRA.EXE");
  ASSERT_EQ(held.error, pc::DosError::None);
  EXPECT_EQ(files.close(held.handle), pc::DosError::None);
}

TEST_F(DosFilesTest, AHeldFileTakesAHandleAndLeavesOtherNamesToTheHost) {
  pc::DosFiles files;
  const std::vector<uint8_t> first{1, 2, 3};
  const std::vector<uint8_t> second{9};
  files.hold("UVRA.EXE", first);
  const auto held = files.open("UVRA.EXE");
  ASSERT_EQ(held.error, pc::DosError::None);
  const auto host = files.open(path());
  ASSERT_EQ(host.error, pc::DosError::None);
  EXPECT_EQ(files.open("uvra.exe").error, pc::DosError::FileNotFound);  // the name as given
  EXPECT_EQ(files.openCount(), 2);

  // Holding again serves the new bytes to the opens that follow; a handle open on the old ones
  // keeps them.
  files.hold("UVRA.EXE", second);
  const auto again = files.open("UVRA.EXE");
  ASSERT_EQ(again.error, pc::DosError::None);
  uint8_t into[4] = {};
  EXPECT_EQ(files.read(held.handle, into, 4).bytes, 3u);
  EXPECT_EQ(into[2], 3);
  EXPECT_EQ(files.read(again.handle, into, 4).bytes, 1u);
  EXPECT_EQ(into[0], 9);
  EXPECT_EQ(files.read(host.handle, into, 1).bytes, 1u);
  EXPECT_EQ(into[0], bytes_[0]);

  for (const uint16_t handle : {held.handle, host.handle, again.handle})
    EXPECT_EQ(files.close(handle), pc::DosError::None);
  EXPECT_EQ(files.openCount(), 0);
  EXPECT_EQ(files.close(held.handle), pc::DosError::InvalidHandle);
  EXPECT_EQ(files.read(held.handle, into, 1).error, pc::DosError::InvalidHandle);
  EXPECT_EQ(files.seek(held.handle, 0), pc::DosError::InvalidHandle);
}

// The read calls this process has made, as the kernel counts them; nothing where it doesn't.
std::optional<long> hostReads() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("syscr:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

TEST_F(DosFilesTest, ReadingAByteAtATimeCostsOneHostReadABlock) {
  pc::DosFiles files;
  const auto opened = files.open(path());
  ASSERT_EQ(opened.error, pc::DosError::None);
  const auto before = hostReads();
  if (!before) GTEST_SKIP() << "the kernel does not count this process's reads";
  uint8_t byte = 0;
  for (uint32_t i = 0; i < 2 * kBlock; ++i) {
    ASSERT_EQ(files.read(opened.handle, &byte, 1).bytes, 1u);
    ASSERT_EQ(byte, bytes_[i]);
  }
  const auto after = hostReads();
  ASSERT_TRUE(after);
  // Two blocks, and the reads of the counter itself.
  EXPECT_LE(*after - *before, 6);
  EXPECT_EQ(files.close(opened.handle), pc::DosError::None);
}

TEST_F(DosFilesTest, AnOpenThatFailsSaysWhetherTheFileOrItsFolderIsMissing) {
  struct OpenCase {
    const char* name;
    std::string path;
    pc::DosError error;
  };
  const std::string folder = folder_.path().string();
  const OpenCase kCases[] = {
      {"a missing file in a folder that is there", folder + "/none.bin",
       pc::DosError::FileNotFound},
      {"a file in a missing folder", folder + "/none/store.bin", pc::DosError::PathNotFound},
      {"a file under a file, which is no folder", path() + "/store.bin",
       pc::DosError::PathNotFound},
      {"a missing file in the current folder", "none-at-all.bin", pc::DosError::FileNotFound},
      {"a folder", folder, pc::DosError::AccessDenied},
  };
  for (const OpenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    pc::DosFiles files;
    EXPECT_EQ(files.open(c.path).error, c.error);
  }
}

}  // namespace
