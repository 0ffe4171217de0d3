// A fresh PC with no window for each test, and an observer that keeps what happened.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace testing_pc {

// One event as a test keeps it.
struct Recorded {
  uint64_t timeUs = 0;
  std::string op;
  pc::Event event;  // its string views point at static names
};

class RecordingObserver final : public pc::Observer {
 public:
  explicit RecordingObserver(bool detail = true) : detail_(detail) {}
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    events.push_back({timeUs, std::string(event.op), event});
    events.back().event.palette = nullptr;  // palettes are not kept
  }
  [[nodiscard]] bool wantsDetail() const override { return detail_; }

  [[nodiscard]] int count(std::string_view op) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const Recorded& r) { return r.op == op; }));
  }
  // The ops in order, leaving out those in skip.
  [[nodiscard]] std::vector<std::string> ops(
      std::initializer_list<std::string_view> skip = {}) const {
    std::vector<std::string> out;
    for (const Recorded& r : events) {
      if (std::find(skip.begin(), skip.end(), r.op) == skip.end()) out.push_back(r.op);
    }
    return out;
  }

  // The number of the refresh under way at timeUs: the latest Refresh at or before it. A Refresh
  // comes once its picture is taken, after what happened in it until then, so it is found by its
  // time, not its place.
  [[nodiscard]] int64_t refreshAt(uint64_t timeUs) const {
    int64_t number = 0;
    for (const Recorded& r : events) {
      if (r.op == "Refresh" && r.timeUs <= timeUs) number = std::max(number, r.event.field("n"));
    }
    return number;
  }

  std::vector<Recorded> events;

 private:
  bool detail_;
};

// A machine made current for the test's length, watched by a recording observer.
class PcTest : public ::testing::Test {
 protected:
  explicit PcTest(pc::MachineConfig config = quietConfig())
      : machine_(std::move(config)), current_(machine_) {
    machine_.setObserver(&observer_);
  }

  static pc::MachineConfig quietConfig() {
    pc::MachineConfig config;
    config.echoConsole = false;
    return config;
  }

  pc::Machine machine_;
  pc::ScopedMachine current_;
  RecordingObserver observer_;
};

}  // namespace testing_pc
