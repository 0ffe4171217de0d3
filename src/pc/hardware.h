// The PC's hardware as the program's video layer reaches it: memory by segment, the adapter's
// ports, the BIOS video service, and what moving bytes and spinning costs on the machine clock.
// Only src/video includes this header.
#pragma once

#include <cstdint>
#include <span>

#include "pc/block_move.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace hw {

// The first byte of the paragraph at segment.
[[nodiscard]] uint8_t* Segment(uint16_t segment);
// The segment of a byte that starts a paragraph.
[[nodiscard]] uint16_t SegmentOf(const uint8_t* byte);
// Whether a screen at segment lies in the adapter's video memory.
[[nodiscard]] constexpr bool IsVideoMemory(uint16_t segment) {
  return segment >= pc::kVideoSegment && segment < pc::kVideoSegment + 0x1000;
}

// IN and OUT: each costs one port access on the machine clock.
[[nodiscard]] uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// OUTs one after another, as PortOut of each in turn.
void PortOutRun(std::span<const pc::PortWrite> writes);

// Interrupt 10h, function 00h: set the video mode.
void VideoBiosSetMode(uint8_t mode);

// A block move of rows of a screen (pc::moveRows); moves the bytes only, and charges nothing.
inline void MoveRows(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
                     uint32_t width, uint32_t rows) {
  pc::moveRows(toSegment, to, fromSegment, from, width, rows);
}

// The time taken by moving or filling bytes, at the speed of the slower memory touched.
void ChargeTransfer(uint32_t bytes, bool touchesVideo);
// The time taken by passes of an empty busy loop of 255 iterations.
void ChargeSpin(uint32_t passes);

}  // namespace hw
