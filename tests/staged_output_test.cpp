// An output under a hidden name beside its own: in place only once committed, nothing left when
// discarded or dropped, what was at the name untouched until then.
#include "host/shared/staged_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using host::StagedOutput;

std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    found.insert(fs::relative(entry.path(), folder).string());
  }
  return found;
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StagedOutputTest, WhatIsWrittenAppearsOnlyWhenCommitted) {
  struct Case {
    const char* what;
    StagedOutput::Kind kind;
    const char* target;
    bool targetThere;  // an older file (or a folder holding one) is at the target
    bool commit;
    std::set<std::string> after;
  };
  using Kind = StagedOutput::Kind;
  const Case kCases[] = {
      {"a new file, committed", Kind::File, "v.mp4", false, true, {"v.mp4"}},
      {"a new file, dropped", Kind::File, "v.mp4", false, false, {}},
      {"an older file, dropped", Kind::File, "v.mp4", true, false, {"v.mp4"}},
      {"an older file, replaced", Kind::File, "v.mp4", true, true, {"v.mp4"}},
      {"a new folder, committed", Kind::Folder, "fr/", false, true, {"fr", "fr/000000.png"}},
      {"a new folder, dropped", Kind::Folder, "fr", false, false, {}},
      {"a folder there, committed",
       Kind::Folder,
       "fr",
       true,
       true,
       {"fr", "fr/old", "fr/000000.png"}},
      {"a folder there, dropped", Kind::Folder, "fr", true, false, {"fr", "fr/old"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    testing_run::ScratchFolder folder;
    const fs::path target = folder / c.target;
    if (c.targetThere && c.kind == Kind::File) write(target, "old");
    if (c.targetThere && c.kind == Kind::Folder) {
      fs::create_directory(target);
      write(target / "old", "old");
    }
    {
      StagedOutput staged(target.string(), c.kind, "the output");
      ASSERT_NE(staged.path(), target.string());
      EXPECT_EQ(fs::path(staged.path()).parent_path(), folder.path());
      if (c.kind == Kind::File) {
        EXPECT_EQ(fs::path(staged.path()).extension(), ".mp4");  // ffmpeg reads the format there
        write(staged.path(), "new");
        if (c.targetThere) {
          EXPECT_EQ(read(target), "old");  // untouched until committed
        }
      } else {
        write(fs::path(staged.path()) / "000000.png", "new");
      }
      if (c.commit) staged.commit();
    }
    EXPECT_EQ(names(folder.path()), c.after);
    if (c.kind == Kind::File && !c.after.empty()) {
      EXPECT_EQ(read(target), c.commit ? "new" : "old");
      struct stat info {};
      ASSERT_EQ(::stat(target.c_str(), &info), 0);
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (c.commit) {
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // as any new file of the user's
      }
    }
  }
}

// A FIFO or a device is written as it is; a folder where a file should go is refused at once.
TEST(StagedOutputTest, WhatIsNotAFileIsWrittenAsItIsOrRefused) {
  testing_run::ScratchFolder folder;
  const fs::path fifo = folder / "t.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  StagedOutput direct(fifo.string(), StagedOutput::Kind::File, "the trace");
  EXPECT_EQ(direct.path(), fifo.string());
  EXPECT_EQ(direct.releaseFd(), -1);
  direct.commit();
  EXPECT_TRUE(fs::is_fifo(fifo));

  fs::create_directory(folder / "shots");
  try {
    StagedOutput refused((folder / "shots").string(), StagedOutput::Kind::File, "the screenshot");
    ADD_FAILURE() << "a folder was taken for a file";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("the screenshot"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos);
  }
  EXPECT_EQ(names(folder.path()), (std::set<std::string>{"t.fifo", "shots"}));
}

}  // namespace
