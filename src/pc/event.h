// What the PC tells an observer: the program's operations and phases, and each refresh.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pc {

struct EventField {
  enum class Form : uint8_t { Integer, Hex32 };
  std::string_view key;
  int64_t value = 0;
  Form form = Form::Integer;
};

// One thing that happened, named as the code names it, with a few small fields.
struct Event {
  std::string_view op;
  // A phase of the show: the machine adds the display's and the DAC's checksums.
  bool phase = false;
  std::array<EventField, 6> fields{};
  uint8_t fieldCount = 0;
  // SetColor's components, written as "rgb": [r, g, b].
  std::array<uint8_t, 3> rgb{};
  bool hasRgb = false;
  // A whole palette of 768 bytes, written as "rgb": 1,536 hex digits.
  const uint8_t* palette = nullptr;

  // Adds a field; an event has room for six, and a seventh is a mistake of the code that makes
  // it, refused rather than lost from the trace.
  Event& with(std::string_view key, int64_t value) {
    return add({key, value, EventField::Form::Integer});
  }
  Event& withHex(std::string_view key, uint32_t value) {
    return add({key, value, EventField::Form::Hex32});
  }
  // The value of the field called key, or fallback when it has none.
  [[nodiscard]] int64_t field(std::string_view key, int64_t fallback = -1) const {
    for (uint8_t i = 0; i < fieldCount; ++i) {
      if (fields[i].key == key) return fields[i].value;
    }
    return fallback;
  }

 private:
  Event& add(const EventField& field) {
    if (fieldCount == fields.size()) {
      throw std::length_error(std::string(op) + " has no room for the field " +
                              std::string(field.key));
    }
    fields[fieldCount++] = field;
    return *this;
  }
};

// Someone who wants to know what the machine does: the trace, or a test.
class Observer {
 public:
  virtual ~Observer() = default;
  // Called in the order things happen; timeUs is the machine clock in microseconds.
  virtual void onEvent(uint64_t timeUs, const Event& event) = 0;
  // Whether to be told of every drawing call too (tests want them, the trace does not).
  [[nodiscard]] virtual bool wantsDetail() const { return false; }
  // Whether refreshes and phases come with their checksums (a CRC-32 of the whole display each,
  // the trace's main cost); without them a refresh is not told at all.
  [[nodiscard]] virtual bool wantsChecksums() const { return true; }
};

}  // namespace pc
