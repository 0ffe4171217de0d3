// The run time's services as the program calls them: files, heap, keyboard, delay, time of day,
// random numbers, exit and the error stop, and the trace hooks. The program's procedures reach
// the machine through this header alone (and the video layer through pc/hardware.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/event.h"

namespace rt {

// Where in the program's code a call that can stop the program stands; the error report shows it
// as segment:offset.
struct CallSite {
  uint16_t segment;
  uint16_t offset;
};

using FileHandle = uint16_t;

// Error numbers of the run time's own.
inline constexpr uint8_t kReadPastEnd = 100;   // a read that comes short
inline constexpr uint8_t kHeapOverflow = 203;  // the heap cannot supply a block

// Opens an existing file for reading by name, with no path added; stops with the DOS error
// number on failure.
[[nodiscard]] FileHandle OpenFile(const std::string& name, CallSite site);
// Positions to an absolute byte offset; stops with the DOS error number on failure.
void SeekFile(FileHandle file, uint32_t offset, CallSite site);
// Reads exactly count bytes, taking the disk's time for those that come; stops with 100 when
// fewer come, or with the DOS error number.
void ReadFile(FileHandle file, uint8_t* into, uint16_t count, CallSite site);
// The bytes that reads of file would get next at once, without the disk: for a procedure that
// reads a byte at a time and looks at each byte before it reads the next. Perhaps none.
[[nodiscard]] std::span<const uint8_t> BytesAtHand(FileHandle file);
// Takes the first count of the bytes at hand as count reads of one byte each would, each taking
// the disk's time of its own.
void TakeBytesAtHand(FileHandle file, uint16_t count);
// Closes the file; stops with the DOS error number on failure.
void CloseFile(FileHandle file, CallSite site);

// The time the picture decoder's loop takes for runs and the pixels it wrote, at the processor's
// speed.
void ChargeDecoding(uint32_t runs, uint32_t pixels);

// A block of bytes from the heap, starting on a paragraph of its own; stops with 203 when the
// heap cannot supply it.
[[nodiscard]] uint8_t* GetMem(uint16_t bytes, CallSite site);
// Gives a block back to the heap, with the size it was obtained with.
void FreeMem(uint8_t* block, uint16_t bytes);

// Whether a key waits in the keyboard buffer; it stays there.
[[nodiscard]] bool KeyPressed();
// Takes one key's character code out of the buffer, waiting for one if none waits. An extended
// key reads as 0, and its scan code comes on the next read. A Ctrl-Break remembered since the
// last read empties the buffer, writes "^C", and ends the program with exit code 255.
uint8_t ReadKey();

// Waits ms milliseconds.
void Delay(uint16_t ms);

// Seeds the random generator from the time of day (or the seed the machine was given).
void Randomize();
// An integer from 0 to bound - 1, every value equally likely.
[[nodiscard]] uint16_t Random(uint16_t bound);

// Ends the program with an exit code, after the run time's clean-up.
[[noreturn]] void Halt(uint8_t code);
// The error stop: writes "Runtime error NNN at SSSS:OOOO." and ends the program with code.
[[noreturn]] void RunError(uint8_t code, CallSite site);

// The byte at segment:offset of the PC's address space, for reading ROM tables in place.
[[nodiscard]] const uint8_t* Absolute(uint16_t segment, uint16_t offset);

// Whether the machine is observed; check it before building an event for Trace.
[[nodiscard]] bool Tracing();
// Whether the observer also wants every drawing call.
[[nodiscard]] bool TracingDetail();
void Trace(const pc::Event& event);

}  // namespace rt
