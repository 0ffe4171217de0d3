#include "pc/hardware.h"

#include "pc/machine.h"

namespace hw {

uint8_t* Segment(uint16_t segment) {
  pc::Machine& m = pc::currentMachine();
  m.endPoll();  // the program is about to touch memory, not waiting on a port
  return m.memory().at(segment, 0);
}

uint16_t SegmentOf(const uint8_t* byte) {
  return pc::currentMachine().memory().segmentOf(byte);
}

uint8_t PortIn(uint16_t port) {
  return pc::currentMachine().portIn(port);
}

void PortOut(uint16_t port, uint8_t value) {
  pc::currentMachine().portOut(port, value);
}

void PortOutRun(std::span<const pc::PortWrite> writes) {
  pc::currentMachine().portOutRun(writes);
}

void VideoBiosSetMode(uint8_t mode) {
  pc::Machine& m = pc::currentMachine();
  const auto videoMode = mode == 0x13 ? pc::VideoMode::Graphics320 : pc::VideoMode::Text80x25;
  m.beforeAdapterWrite();
  m.vga().setMode(videoMode, m.memory());
  // The BIOS clears the mode's memory and loads the 256 DAC entries through the ports.
  m.chargeTransfer(videoMode == pc::VideoMode::Graphics320 ? pc::kVideoBytes : 80 * 25 * 2, true);
  m.advance(m.config().speed.portAccessPs * (1 + 768));
}

void ChargeTransfer(uint32_t bytes, bool touchesVideo) {
  pc::currentMachine().chargeTransfer(bytes, touchesVideo);
}

void ChargeSpin(uint32_t passes) {
  pc::currentMachine().chargeSpin(passes);
}

}  // namespace hw
