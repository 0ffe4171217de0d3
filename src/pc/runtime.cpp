/*
 * Carries the program's file, heap, keyboard, delay, random and exit calls to the current
 * pc::Machine, and moves its clock for disk reads, keyboard calls, decoding and delays. A DOS
 * error, a short read or a refused heap block never returns to the caller: it ends in RunError, so
 * code after such a call may count on its success. KeyPressed and ReadKey share pendingScan, which
 * holds the second half of an extended key between two reads.
 */
#include "pc/runtime.h"

#include <string>

#include "pc/machine.h"

namespace rt {
namespace {

pc::Machine& machine() {
  return pc::currentMachine();
}

// value in base, at least width digits with leading zeros (the report's "%03u" and "%04X"); by
// hand, which spares the page the whole of printf.
std::string padded(unsigned value, unsigned base, size_t width) {
  std::string digits;
  // The lowest digit comes first, so each goes in at the front; testing after the body gives 0 its
  // one digit. 0x0A3F in base 16 yields F, 3, A, then one zero to fill width 4: "0A3F".
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

[[noreturn]] void stopOnDosError(pc::DosError error, CallSite site) {
  RunError(static_cast<uint8_t>(error), site);
}

}  // namespace

FileHandle OpenFile(const std::string& name, CallSite site) {
  const auto opened = machine().files().open(name);
  if (opened.error != pc::DosError::None) stopOnDosError(opened.error, site);
  return opened.handle;
}

void SeekFile(FileHandle file, uint32_t offset, CallSite site) {
  const auto error = machine().files().seek(file, offset);
  if (error != pc::DosError::None) stopOnDosError(error, site);
}

void ReadFile(FileHandle file, uint8_t* into, uint16_t count, CallSite site) {
  pc::Machine& m = machine();
  const auto read = m.files().read(file, into, count);
  // Charged before either stop, so the bytes that did come cost their time even when the read
  // fails; a DOS error then takes precedence over kReadPastEnd.
  m.chargeDiskRead(read.bytes);
  if (read.error != pc::DosError::None) stopOnDosError(read.error, site);
  if (read.bytes < count) RunError(kReadPastEnd, site);
}

std::span<const uint8_t> BytesAtHand(FileHandle file) {
  return machine().files().readable(file);
}

void TakeBytesAtHand(FileHandle file, uint16_t count) {
  pc::Machine& m = machine();
  m.files().skip(file, count);
  // The clock as count calls of ReadFile move it, a refresh falling due between two of them too.
  for (uint16_t k = 0; k < count; ++k) m.chargeDiskRead(1);
}

void CloseFile(FileHandle file, CallSite site) {
  const auto error = machine().files().close(file);
  if (error != pc::DosError::None) stopOnDosError(error, site);
}

void ChargeDecoding(uint32_t runs, uint32_t pixels) {
  machine().chargeDecoding(runs, pixels);
}

uint8_t* GetMem(uint16_t bytes, CallSite site) {
  pc::Machine& m = machine();
  const auto segment = m.heap().allocate(bytes);
  if (!segment) RunError(kHeapOverflow, site);
  // The block begins at offset 0 of its segment; FreeMem finds the segment again from this
  // pointer, so it must be handed back unchanged.
  return m.memory().at(*segment, 0);
}

void FreeMem(uint8_t* block, uint16_t bytes) {
  pc::Machine& m = machine();
  m.heap().release(m.memory().segmentOf(block), bytes);
}

bool KeyPressed() {
  pc::Machine& m = machine();
  m.chargePortAccess();  // the keyboard service's status call
  // A pending scan code counts as a waiting key, or the second half of an extended key would go
  // unseen once the buffer is empty.
  const bool waiting = !m.keyboard().empty() || m.runtime().pendingScan.has_value();
  if (waiting && m.observed()) m.emit(pc::Event{.op = "KeyPressed"});
  return waiting;
}

uint8_t ReadKey() {
  pc::Machine& m = machine();
  uint8_t code = 0;
  // The owed scan code goes out before the buffer or a Ctrl-Break is looked at, which keeps an
  // extended key's two reads together.
  if (m.runtime().pendingScan) {
    code = *m.runtime().pendingScan;
    m.runtime().pendingScan.reset();
  } else {
    while (m.keyboard().empty()) m.idle();
    if (m.keyboard().breakPending()) {
      // Ctrl-Break: the keys typed so far are thrown away and the program ends.
      m.keyboard().clear();
      m.keyboard().clearBreak();
      m.writeConsole("^C\n");
      Halt(255);
    }
    const pc::BiosKey key = m.keyboard().take();
    code = key.character;
    // An up arrow, character 0 and scan code 72, reads as 0 now and 72 next time.
    if (code == 0) m.runtime().pendingScan = key.scan;
  }
  m.chargePortAccess();
  if (m.observed()) {
    pc::Event event{.op = "ReadKey"};
    m.emit(event.with("code", code));
  }
  return code;
}

void Delay(uint16_t ms) {
  pc::Machine& m = machine();
  if (m.observed()) {
    pc::Event event{.op = "Delay"};
    m.emit(event.with("ms", ms));
  }
  m.advance(pc::Picoseconds{ms} * pc::kPsPerMillisecond);
}

void Randomize() {
  pc::Machine& m = machine();
  // A configured seed wins over the clock, so such a run draws the same numbers each time.
  if (m.config().seed) {
    m.random().seed(*m.config().seed);
    return;
  }
  const pc::TimeOfDay t = m.timeOfDay();
  // Hundredths of a second since midnight: 01:02:03.04 gives (62 * 60 + 3) * 100 + 4 = 372,304.
  m.random().seed(((uint64_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths);
}

uint16_t Random(uint16_t bound) {
  pc::Machine& m = machine();
  return static_cast<uint16_t>(m.random().below(bound));
}

void Halt(uint8_t code) {
  machine().exitProgram(code);
}

void RunError(uint8_t code, CallSite site) {
  // Written first, as exitProgram does not come back.
  machine().writeConsole("Runtime error " + padded(code, 10, 3) + " at " +
                         padded(site.segment, 16, 4) + ":" + padded(site.offset, 16, 4) + ".\n");
  machine().exitProgram(code);
}

const uint8_t* Absolute(uint16_t segment, uint16_t offset) {
  return machine().memory().at(segment, offset);
}

bool Tracing() {
  return machine().observed();
}

bool TracingDetail() {
  return machine().observedInDetail();
}

void Trace(const pc::Event& event) {
  machine().emit(event);
}

}  // namespace rt
