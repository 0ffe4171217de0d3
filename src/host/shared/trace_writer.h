// The trace: every event the machine reports, as one JSON object per line.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "host/shared/display_sampler.h"
#include "host/shared/staged_output.h"
#include "pc/event.h"

namespace host {

class TraceWriter final : public pc::Observer {
 public:
  // Opens path for writing, "-" being standard output; throws std::runtime_error with one clear
  // line when it can't. A file is written under a hidden name and put in place by finish.
  explicit TraceWriter(const std::string& path);
  ~TraceWriter() override;

  void onEvent(uint64_t timeUs, const pc::Event& event) override;
  // A simulated display's vblank: its Present line.
  void onPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample);
  // Writes what is buffered and puts the file in place; throws when the file could not take it.
  // A reader of the trace that went away (a pipe into head) ended the show from outside, as a
  // stop does: that is no failure.
  void finish();

  // One event as its JSON line, without the line break.
  [[nodiscard]] static std::string format(uint64_t timeUs, const pc::Event& event);
  // The same line added to the end of out.
  static void appendLine(std::string& out, uint64_t timeUs, const pc::Event& event);
  // A vblank as its Present line, without the line break: its time, number and refresh, and in a
  // blend the weights as [n, w] pairs, decimals that add up to exactly 1.
  [[nodiscard]] static std::string formatPresent(uint64_t vblank, pc::Picoseconds at,
                                                 const Sample& sample);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<StagedOutput> staged_;  // none for standard output, a FIFO or a device
  std::unique_ptr<std::FILE, Closer> file_;
  std::FILE* out_ = nullptr;  // file_, or standard output
  std::string path_;
  bool readerGone_ = false;
  // Ends the line under way, and writes the lines gathered once they make a block.
  void endLine();
  // Writes the lines gathered, unless the reader has gone.
  void write();

  std::string lines_;      // whole lines not yet written
  size_t blockBytes_ = 0;  // how many of them are written at once: a file's in blocks
};

}  // namespace host
