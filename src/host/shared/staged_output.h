// An output written under a hidden name beside the one asked for, and put in place only once it
// is complete: a recording, trace or screenshot that fails half way, or records nothing, leaves
// nothing behind and whatever was at its name as it was.
#pragma once

#include <string>

namespace host {

class StagedOutput {
 public:
  enum class Kind { File, Folder };

  // Makes the hidden file or folder beside target (".NAME.uvra-XXXXXX", a file keeping target's
  // extension, which ffmpeg reads its format from). A target that exists and is neither a file
  // nor a folder (a FIFO, a device) is written as it is: there is nothing to stage. Throws
  // std::runtime_error with one line naming target when it can't.
  StagedOutput(std::string target, Kind kind, const std::string& what);
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  // Removes what was staged unless it was put in place.
  ~StagedOutput();

  // Where to write: the hidden name, or the target itself when nothing is staged.
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::string& target() const { return target_; }
  // A staged file's open descriptor (the caller takes it over), or -1.
  [[nodiscard]] int releaseFd();
  // Puts what was written in place under target (a folder's files into it, when it exists);
  // throws std::runtime_error with one line naming target when it can't.
  void commit();
  // Removes what was staged now.
  void discard();

 private:
  std::string target_;
  std::string path_;
  std::string what_;
  Kind kind_;
  bool staged_ = false;
  int fd_ = -1;
};

}  // namespace host
