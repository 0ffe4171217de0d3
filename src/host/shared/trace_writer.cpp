#include "host/shared/trace_writer.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/shared/stop_request.h"

namespace host {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex32(std::string& out, uint32_t value) {
  for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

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
  std::setvbuf(out_, nullptr, _IOFBF, 1 << 20);
}

TraceWriter::~TraceWriter() = default;

std::string TraceWriter::format(uint64_t timeUs, const pc::Event& event) {
  std::string out;
  out.reserve(event.palette != nullptr ? 1'600 : 96);
  out += "{\"t\":";
  out += std::to_string(timeUs);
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
      out += std::to_string(field.value);
    }
  }
  if (event.hasRgb) {
    out += ",\"rgb\":[" + std::to_string(event.rgb[0]) + "," + std::to_string(event.rgb[1]) + "," +
           std::to_string(event.rgb[2]) + "]";
  }
  if (event.palette != nullptr) {
    out += ",\"rgb\":\"";
    for (int i = 0; i < 768; ++i) {
      out += kHexDigits[event.palette[i] >> 4];
      out += kHexDigits[event.palette[i] & 0xF];
    }
    out += '"';
  }
  out += '}';
  return out;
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
  line_ = format(timeUs, event);
  write();
}

void TraceWriter::onPresent(uint64_t vblank, pc::Picoseconds at, const Sample& sample) {
  line_ = formatPresent(vblank, at, sample);
  write();
}

void TraceWriter::write() {
  if (readerGone_) return;
  line_ += '\n';
  if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size() && errno == EPIPE) {
    readerGone_ = true;
    requestStop();
  }
}

void TraceWriter::finish() {
  const bool flushed = std::fflush(out_) == 0 && !std::ferror(out_);
  if (!flushed && (readerGone_ || errno == EPIPE)) return;
  if (!flushed || (file_ && std::fclose(file_.release()) != 0)) {
    throw std::runtime_error("could not write all of the trace " + path_ + ": " +
                             std::strerror(errno));
  }
  if (staged_) staged_->commit();
}

}  // namespace host
