// The trace: every event the machine reports, as one JSON object per line.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "host/shared/display_sampler.h"
#include "host/shared/staged_output.h"
#include "pc/event.h"

namespace host {

class TraceWriter final : public pc::Observer {
 public:
  // How many screens a file's trace holds at most while its thread has still to checksum them.
  static constexpr size_t kScreensHeld = 16;

  // Opens path for writing, "-" being standard output; throws std::runtime_error with one clear
  // line when it can't. A file is written under a hidden name and put in place by finish, its
  // checksums taken and its lines written on a thread of its own that holds up to screensHeld
  // screens (none: all on the caller's thread, as standard output, a FIFO and a device always are,
  // whose reader sets the pace and may stop reading).
  explicit TraceWriter(const std::string& path, size_t screensHeld = kScreensHeld);
  // Ends the trace's thread, if finish has not: what it had still to write is left unwritten, and
  // the file is not put in place.
  ~TraceWriter() override;

  void onEvent(uint64_t timeUs, const pc::Event& event) override;
  // The trace's thread takes the checksums, when it has one.
  [[nodiscard]] bool checksumsLater() const override { return worker_ != nullptr; }
  // A simulated display's vblank: its Present line.
  void onPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample);
  // Writes what is buffered and puts the file in place; throws when the file could not take it.
  // A reader of the trace that went away (a pipe into head) ended the show from outside, as a
  // stop does: that is no failure.
  void finish();

  // One event as its JSON line, without the line break.
  [[nodiscard]] static std::string format(uint64_t timeUs, const pc::Event& event);
  // Where in out each of an event's field values was put.
  using ValueOffsets = std::array<size_t, std::tuple_size_v<decltype(pc::Event::fields)>>;
  // The same line added to the end of out; where each field's value starts is put in valueAt (a
  // Hex32 field's first digit, past its quote) when given.
  static void appendLine(std::string& out, uint64_t timeUs, const pc::Event& event,
                         ValueOffsets* valueAt = nullptr);
  // A vblank as its Present line, without the line break: its time, number and refresh, and in a
  // blend the weights as [n, w] pairs, decimals that add up to exactly 1.
  [[nodiscard]] static std::string formatPresent(uint64_t vblank, pc::Picoseconds at,
                                                 const Sample& sample);

  // How many times the show's thread waited for the trace's thread to make room, so far.
  [[nodiscard]] uint64_t waits() const;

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

  // The thread that checksums and writes a file's lines, in builds with threads; ended before the
  // file is closed or its staging removed.
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace host
