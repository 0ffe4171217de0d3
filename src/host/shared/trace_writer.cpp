#include "host/shared/trace_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#if UVRA_TRACE_WORKER
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "pc/crc32.h"
#include "pc/memory.h"
#endif

#include "host/shared/stop_request.h"

namespace host {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The line is written straight into room made for the longest it can be, and the string cut to
// what it took: a trace's thousands of short lines spend nothing on growing it piece by piece.
char* put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* putHex32(char* p, uint32_t value) {
  for (int i = 7; i >= 0; --i, value >>= 4) p[i] = kHexDigits[value & 0xF];
  return p + 8;
}

template <typename Number>
char* putDecimal(char* p, Number value) {
  return std::to_chars(p, p + 24, value).ptr;
}

// How much of the trace is gathered before it goes to the file in one write.
constexpr size_t kWriteBytes = 64 * 1024;

}  // namespace

#if UVRA_TRACE_WORKER
// A file's trace, checksummed and written on a thread of its own. The show's thread formats each
// line with the checksums in it left as zeros, and copies what they are of: the screen into a ring
// of the screens held, once for each time it changed (the refreshes of a picture that stands
// share one copy), and the DAC beside the lines. The worker takes the checksums in order with the
// same CRC-32, puts their digits in, and writes the lines a block at a time; a screen's place in
// the ring is free again once its checksum is taken. The show's thread waits while the ring is
// full or enough lines wait to be written.
class TraceWriter::Worker {
 public:
  Worker(std::FILE* out, size_t screens)
      : out_(out),
        screens_(screens),
        ring_(std::make_unique_for_overwrite<uint8_t[]>(screens * pc::kVideoBytes)),
        thread_([this] { run(); }) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    end();
  }

  // Adds event's line, whose checksums are still to take when it comes with their bytes.
  void add(uint64_t timeUs, const pc::Event& event) {
    if (event.checksumBytes == nullptr) {
      TraceWriter::appendLine(open_.text, timeUs, event);
    } else {
      const pc::ChecksumBytes& bytes = *event.checksumBytes;
      const uint64_t copy = copyOf(bytes);
      pc::Event line = event;
      const uint8_t first = line.fieldCount;
      if (line.phase) {
        line.withHex("display_crc32", 0).withHex("dac_crc32", 0);
      } else {
        line.withHex("crc32", 0);
      }
      ValueOffsets valueAt{};
      TraceWriter::appendLine(open_.text, timeUs, line, &valueAt);
      const Checksum checksum{
          .copy = copy, .dacsFrom = open_.dacs.size(), .dacsBytes = bytes.dacs.size()};
      open_.dacs.insert(open_.dacs.end(), bytes.dacs.begin(), bytes.dacs.end());
      if (line.phase) {
        open_.checksums.push_back({checksum, Of::Screen, valueAt[first]});
        open_.checksums.push_back({checksum, Of::Dacs, valueAt[first + 1]});
      } else {
        open_.checksums.push_back({checksum, Of::ScreenThenDacs, valueAt[first]});
      }
    }
    endLine();
  }
  // Adds a line made whole.
  void add(std::string_view line) {
    open_.text += line;
    endLine();
  }

  // Hands over what is left and waits for the thread to write it all and end; returns the errno
  // of a write that failed, or 0.
  int finish() {
    handOver();
    end();
    return failed_;
  }

  [[nodiscard]] uint64_t waits() const {
    const std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  // What a checksum is of: a copy of the screen, and the DAC bytes beside its batch's lines.
  struct Checksum {
    uint64_t copy = 0;
    size_t dacsFrom = 0;
    size_t dacsBytes = 0;
  };
  enum class Of : uint8_t {
    Screen,          // a phase's display_crc32
    Dacs,            // a phase's dac_crc32
    ScreenThenDacs,  // a refresh's crc32
  };
  struct Put {
    Checksum checksum;
    Of of = Of::Screen;
    size_t at = 0;  // where its eight digits go in the batch's lines
  };
  // Lines handed over together, with the checksums still to put in them.
  struct Batch {
    std::string text;
    std::vector<Put> checksums;
    std::vector<uint8_t> dacs;
  };
  // How many batches wait for the thread at most; one holds up to a block of lines.
  static constexpr size_t kBatchesWaiting = 4;

  [[nodiscard]] uint8_t* slot(uint64_t copy) const {
    return ring_.get() + copy % screens_ * pc::kVideoBytes;
  }

  // The copy of the screen bytes are of: the last one when it has the same bytes, else a new one
  // once the ring has room.
  uint64_t copyOf(const pc::ChecksumBytes& bytes) {
    if (copies_ > 0 && bytes.screenVersion && bytes.screenVersion == lastVersion_) {
      return copies_ - 1;
    }
    std::unique_lock lock(mutex_);
    if (copies_ - checksummed_ >= screens_) {
      // The copies the thread has still to take are in the lines not yet handed over.
      lock.unlock();
      handOver();
      lock.lock();
      ++waits_;
      showWaits_ = true;
      room_.wait(lock, [this] { return copies_ - checksummed_ < screens_; });
      showWaits_ = false;
    }
    lock.unlock();
    std::memcpy(slot(copies_), bytes.screen, pc::kVideoBytes);
    lastVersion_ = bytes.screenVersion;
    ++openCopies_;
    return copies_++;
  }

  void endLine() {
    open_.text += '\n';
    // Half the ring's copies in the lines gathered: the thread takes them while the rest fill.
    if (open_.text.size() >= kWriteBytes || openCopies_ >= std::max<size_t>(1, screens_ / 2)) {
      handOver();
    }
  }

  void handOver() {
    if (open_.text.empty()) return;
    std::unique_lock lock(mutex_);
    if (batches_.size() >= kBatchesWaiting) {
      ++waits_;
      showWaits_ = true;
      room_.wait(lock, [this] { return batches_.size() < kBatchesWaiting; });
      showWaits_ = false;
    }
    batches_.push_back(std::move(open_));
    open_ = Batch{};
    openCopies_ = 0;
    if (workerWaits_) work_.notify_one();
  }

  void end() {
    {
      const std::lock_guard lock(mutex_);
      ended_ = true;
    }
    work_.notify_one();
    thread_.join();
  }

  void run() {
    std::string block;
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        workerWaits_ = true;
        work_.wait(lock, [this] { return !batches_.empty() || ended_; });
        workerWaits_ = false;
        if (abandoned_) return;
        if (batches_.empty()) break;
        batch = std::move(batches_.front());
        batches_.pop_front();
        if (showWaits_) room_.notify_one();
      }
      for (const Put& put : batch.checksums) {
        const std::span<const uint8_t> dacs(batch.dacs.data() + put.checksum.dacsFrom,
                                            put.checksum.dacsBytes);
        uint32_t crc = 0;
        switch (put.of) {
          case Of::Screen:
            crc = screenCrc(put.checksum.copy);
            break;
          case Of::Dacs:
            crc = pc::crc32(dacs);
            break;
          case Of::ScreenThenDacs:
            crc = pc::crc32(dacs, screenCrc(put.checksum.copy));
            break;
        }
        putHex32(batch.text.data() + put.at, crc);
      }
      block += batch.text;
      if (block.size() >= kWriteBytes) write(block);
    }
    write(block);
  }

  // The CRC-32 of a copy of the screen: copies come in order, and the checksums of one follow one
  // another, so the last one taken is all that is kept. Taking it frees the copy's place.
  uint32_t screenCrc(uint64_t copy) {
    if (copy != crcCopy_) {
      crc_ = pc::crc32(std::span<const uint8_t>(slot(copy), pc::kVideoBytes));
      crcCopy_ = copy;
      const std::lock_guard lock(mutex_);
      checksummed_ = copy + 1;
      if (showWaits_) room_.notify_one();
    }
    return crc_;
  }

  // Writes block unless a write failed before, keeping the failure's errno for finish.
  void write(std::string& block) {
    if (failed_ == 0 && !block.empty() &&
        std::fwrite(block.data(), 1, block.size(), out_) != block.size()) {
      failed_ = errno != 0 ? errno : EIO;
    }
    block.clear();
  }

  std::FILE* const out_;
  const size_t screens_;
  const std::unique_ptr<uint8_t[]> ring_;  // the copies of the screen, copy n at n % screens_

  // The show's thread's own: the lines not yet handed over, how many copies they brought, how
  // many copies were made, and the last one's version.
  Batch open_;
  size_t openCopies_ = 0;
  uint64_t copies_ = 0;
  std::optional<uint64_t> lastVersion_;

  // The thread's own: the last copy checksummed and its CRC-32, and the errno of a failed write.
  uint64_t crcCopy_ = ~uint64_t{0};
  uint32_t crc_ = 0;
  int failed_ = 0;

  // Shared, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable work_;  // the thread waits on it for batches
  std::condition_variable room_;  // the show's thread waits on it for room
  std::deque<Batch> batches_;
  uint64_t checksummed_ = 0;  // the copies before it have their checksums
  uint64_t waits_ = 0;
  bool workerWaits_ = false;
  bool showWaits_ = false;
  bool ended_ = false;      // nothing more will be handed over
  bool abandoned_ = false;  // and what is left is not to be written

  std::thread thread_;  // last, started once all of the above is
};
#else
// Without threads every trace is written as its lines come.
class TraceWriter::Worker {
 public:
  void add(uint64_t /*timeUs*/, const pc::Event& /*event*/) {}
  void add(std::string_view /*line*/) {}
  int finish() { return 0; }
  [[nodiscard]] uint64_t waits() const { return 0; }
};
#endif

TraceWriter::TraceWriter(const std::string& path, size_t screensHeld) : path_(path) {
  // A reader that goes away (a pipe into head) shows as EPIPE on the next write, not as a signal
  // that would end the process without a word.
  std::signal(SIGPIPE, SIG_IGN);
  bool staged = false;
  if (path == "-") {
    out_ = stdout;
  } else {
    staged_ = std::make_unique<StagedOutput>(path, StagedOutput::Kind::File, "the trace");
    const int fd = staged_->releaseFd();
    staged = fd >= 0;
    file_.reset(fd >= 0 ? ::fdopen(fd, "w") : std::fopen(staged_->path().c_str(), "w"));
    if (!file_) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot write the trace " + path + ": " + std::strerror(errno));
    }
    out_ = file_.get();
  }
  if (out_ == stdout) {
    // Each line goes to the stream as it comes, in turn with what the program prints there.
    std::setvbuf(out_, nullptr, _IOFBF, 1 << 20);
  } else {
    // A file's lines are gathered here and written a block at a time, so its stream keeps none.
    std::setvbuf(out_, nullptr, _IONBF, 0);
    blockBytes_ = kWriteBytes;
#if UVRA_TRACE_WORKER
    // A staged file alone: its writes never wait for a reader.
    if (staged && screensHeld > 0) {
      try {
        worker_ = std::make_unique<Worker>(out_, screensHeld);
      } catch (const std::system_error&) {
        // No thread to be had: the lines are written as they come.
      }
    }
#else
    (void)screensHeld;
    (void)staged;
#endif
    if (!worker_) lines_.reserve(kWriteBytes + 2'048);
  }
}

TraceWriter::~TraceWriter() = default;

std::string TraceWriter::format(uint64_t timeUs, const pc::Event& event) {
  std::string out;
  appendLine(out, timeUs, event);
  return out;
}

void TraceWriter::appendLine(std::string& out, uint64_t timeUs, const pc::Event& event,
                             ValueOffsets* valueAt) {
  constexpr size_t kNumber = 24;  // the most digits and sign a 64-bit number takes
  size_t most = sizeof "{\"t\":,\"op\":\"\"}" + kNumber + event.op.size();
  for (uint8_t i = 0; i < event.fieldCount; ++i) {
    most += sizeof ",\"\":\"\"" + event.fields[i].key.size() + kNumber;
  }
  if (event.hasRgb) most += sizeof ",\"rgb\":[,,]" + 3 * 3;
  if (event.palette != nullptr) most += sizeof ",\"rgb\":\"\"" + 2 * 768;
  const size_t start = out.size();
  out.resize(start + most);
  char* p = out.data() + start;
  p = put(p, "{\"t\":");
  p = putDecimal(p, timeUs);
  p = put(p, ",\"op\":\"");
  p = put(p, event.op);
  *p++ = '"';
  for (uint8_t i = 0; i < event.fieldCount; ++i) {
    const pc::EventField& field = event.fields[i];
    p = put(p, ",\"");
    p = put(p, field.key);
    p = put(p, "\":");
    if (valueAt != nullptr) {
      (*valueAt)[i] =
          static_cast<size_t>(p - out.data()) + (field.form == pc::EventField::Form::Hex32);
    }
    if (field.form == pc::EventField::Form::Hex32) {
      *p++ = '"';
      p = putHex32(p, static_cast<uint32_t>(field.value));
      *p++ = '"';
    } else {
      p = putDecimal(p, field.value);
    }
  }
  if (event.hasRgb) {
    p = put(p, ",\"rgb\":[");
    for (size_t i = 0; i < event.rgb.size(); ++i) {
      if (i > 0) *p++ = ',';
      p = putDecimal(p, unsigned{event.rgb[i]});
    }
    *p++ = ']';
  }
  if (event.palette != nullptr) {
    p = put(p, ",\"rgb\":\"");
    for (int i = 0; i < 768; ++i) {
      *p++ = kHexDigits[event.palette[i] >> 4];
      *p++ = kHexDigits[event.palette[i] & 0xF];
    }
    *p++ = '"';
  }
  *p++ = '}';
  out.resize(static_cast<size_t>(p - out.data()));
}

std::string TraceWriter::formatPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample) {
  std::string out = "{\"t\":" + std::to_string(at / pc::kPsPerMicrosecond) +
                    ",\"op\":\"Present\",\"vblank\":" + std::to_string(vblank) +
                    ",\"refresh\":" + std::to_string(sample.refresh);
  if (!sample.shares.empty()) {
    // Billionths, each rounded, the largest share taking what rounding left over so that the
    // weights add up to 1 as written.
    constexpr uint64_t kWhole = 1'000'000'000;
    std::vector<uint64_t> parts;
    uint64_t total = 0;
    size_t largest = 0;
    for (size_t i = 0; i < sample.shares.size(); ++i) {
      const uint64_t time = sample.shares[i].time;
      const uint64_t part = sample.interval == 0
                                ? kWhole
                                : static_cast<uint64_t>((static_cast<double>(time) * kWhole) /
                                                            static_cast<double>(sample.interval) +
                                                        0.5);
      parts.push_back(part);
      total += part;
      if (sample.shares[i].refresh == sample.refresh) largest = i;
    }
    parts[largest] = parts[largest] + kWhole - total;
    out += ",\"weights\":[";
    for (size_t i = 0; i < parts.size(); ++i) {
      char weight[24];
      std::snprintf(weight, sizeof weight, "%llu.%09llu",
                    static_cast<unsigned long long>(parts[i] / kWhole),
                    static_cast<unsigned long long>(parts[i] % kWhole));
      std::string text = weight;
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
      out += (i > 0 ? ",[" : "[") + std::to_string(sample.shares[i].refresh) + "," + text + "]";
    }
    out += ']';
  }
  out += '}';
  return out;
}

void TraceWriter::onEvent(uint64_t timeUs, const pc::Event& event) {
  if (worker_) {
    worker_->add(timeUs, event);
    return;
  }
  appendLine(lines_, timeUs, event);
  endLine();
}

void TraceWriter::onPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample) {
  if (worker_) {
    worker_->add(formatPresent(vblank, at, sample));
    return;
  }
  lines_ += formatPresent(vblank, at, sample);
  endLine();
}

uint64_t TraceWriter::waits() const {
  return worker_ ? worker_->waits() : 0;
}

void TraceWriter::endLine() {
  lines_ += '\n';
  if (lines_.size() >= blockBytes_) write();
}

void TraceWriter::write() {
  if (!readerGone_ && !lines_.empty() &&
      std::fwrite(lines_.data(), 1, lines_.size(), out_) != lines_.size() && errno == EPIPE) {
    readerGone_ = true;
    requestStop();
  }
  lines_.clear();
}

void TraceWriter::finish() {
  // A write that failed on the trace's thread is told by the errno it kept.
  int failed = 0;
  if (worker_) {
    failed = worker_->finish();
  } else {
    write();
  }
  if (failed == 0 && (std::fflush(out_) != 0 || std::ferror(out_))) {
    if (readerGone_ || errno == EPIPE) return;
    failed = errno;
  }
  if (failed == 0 && file_ && std::fclose(file_.release()) != 0) failed = errno;
  if (failed != 0) {
    throw std::runtime_error("could not write all of the trace " + path_ + ": " +
                             std::strerror(failed));
  }
  if (staged_) staged_->commit();
}

}  // namespace host
