#include "host/shared/trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "host/shared/stop_request.h"

namespace host {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex32(std::string& out, uint32_t value) {
  char digits[8];
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = kHexDigits[value & 0xF];
  out.append(digits, sizeof digits);
}

template <typename Number>
void appendDecimal(std::string& out, Number value) {
  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  out.append(digits, end);
}

// How much of the trace is gathered before it goes to the file in one write.
constexpr size_t kWriteBytes = 64 * 1024;

}  // namespace

TraceWriter::TraceWriter(const std::string& path) : path_(path) {
  // A reader that goes away (a pipe into head) shows as EPIPE on the next write, not as a signal
  // that would end the process without a word.
  std::signal(SIGPIPE, SIG_IGN);
  if (path == "-") {
    out_ = stdout;
  } else {
    staged_ = std::make_unique<StagedOutput>(path, StagedOutput::Kind::File, "the trace");
    const int fd = staged_->releaseFd();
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
    lines_.reserve(kWriteBytes + 2'048);
  }
}

TraceWriter::~TraceWriter() = default;

std::string TraceWriter::format(uint64_t timeUs, const pc::Event& event) {
  std::string out;
  appendLine(out, timeUs, event);
  return out;
}

void TraceWriter::appendLine(std::string& out, uint64_t timeUs, const pc::Event& event) {
  out += "{\"t\":";
  appendDecimal(out, timeUs);
  out += ",\"op\":\"";
  out += event.op;
  out += '"';
  for (uint8_t i = 0; i < event.fieldCount; ++i) {
    const pc::EventField& field = event.fields[i];
    out += ",\"";
    out += field.key;
    out += "\":";
    if (field.form == pc::EventField::Form::Hex32) {
      out += '"';
      appendHex32(out, static_cast<uint32_t>(field.value));
      out += '"';
    } else {
      appendDecimal(out, field.value);
    }
  }
  if (event.hasRgb) {
    out += ",\"rgb\":[";
    for (size_t i = 0; i < event.rgb.size(); ++i) {
      if (i > 0) out += ',';
      appendDecimal(out, unsigned{event.rgb[i]});
    }
    out += ']';
  }
  if (event.palette != nullptr) {
    out += ",\"rgb\":\"";
    char digits[2 * 768];
    for (int i = 0; i < 768; ++i) {
      digits[2 * i] = kHexDigits[event.palette[i] >> 4];
      digits[2 * i + 1] = kHexDigits[event.palette[i] & 0xF];
    }
    out.append(digits, sizeof digits);
    out += '"';
  }
  out += '}';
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
  appendLine(lines_, timeUs, event);
  endLine();
}

void TraceWriter::onPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample) {
  lines_ += formatPresent(vblank, at, sample);
  endLine();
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
  write();
  const bool flushed = std::fflush(out_) == 0 && !std::ferror(out_);
  if (!flushed && (readerGone_ || errno == EPIPE)) return;
  if (!flushed || (file_ && std::fclose(file_.release()) != 0)) {
    throw std::runtime_error("could not write all of the trace " + path_ + ": " +
                             std::strerror(errno));
  }
  if (staged_) staged_->commit();
}

}  // namespace host
