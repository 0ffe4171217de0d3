#include "host/capture/progress_line.h"

#include <unistd.h>

#include <utility>

namespace host {
namespace {

// Silent for the first second; then rewritten at most ten times a second.
constexpr std::chrono::milliseconds kQuiet{1'000};
constexpr std::chrono::milliseconds kEvery{100};

}  // namespace

ProgressLine::ProgressLine(std::string name, std::FILE* out, bool terminal, Clock clock)
    : name_(std::move(name)),
      out_(out),
      terminal_(terminal),
      clock_(std::move(clock)),
      started_(clock_()) {}

ProgressLine::ProgressLine(std::string name)
    : ProgressLine(std::move(name), stderr, ::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::update(pc::Picoseconds t, uint64_t frames) {
  if (!terminal_) return;
  const auto now = clock_();
  if (now - started_ < kQuiet || (shown_ && now - told_ < kEvery)) return;
  told_ = now;
  shown_ = true;
  const uint64_t tenths = t / (pc::kPsPerMillisecond * 100);
  // From the line's start, and what an earlier, longer line left cleared to its end.
  std::fprintf(out_, "\ruvra: recording %s: %llu.%llu s of the show, %llu frames\033[K",
               name_.c_str(), static_cast<unsigned long long>(tenths / 10),
               static_cast<unsigned long long>(tenths % 10),
               static_cast<unsigned long long>(frames));
  std::fflush(out_);
}

void ProgressLine::end() {
  if (!shown_) return;
  shown_ = false;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
}

}  // namespace host
