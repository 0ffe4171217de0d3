#include "host/shared/trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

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
