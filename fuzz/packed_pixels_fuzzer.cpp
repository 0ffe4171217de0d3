// Any bytes as run-length coded pixels for DecodePackedPixels: the first three bytes are
// ByteRunMarker, WordRunMarker and Layout, the rest the packed pixels. They are decoded straight
// from the fuzzer's own buffer, so that AddressSanitizer sees any read past the last byte, and
// nothing outside the screen may change.
#include <cstdint>

#include "guarded_screen.h"
#include "pc/machine.h"
#include "picture/loader.h"

namespace {

constexpr size_t kHeaderBytes = 3;
constexpr size_t kLargestPacked = 65'535;  // PackedSize is two bytes

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes || size - kHeaderBytes > kLargestPacked) return 0;
  static pc::Machine machine(pc::MachineConfig{.echoConsole = false});
  const pc::ScopedMachine current(machine);
  fuzzing::prepareScreen(machine, 0xEE);
  uvra::DecodePackedPixels(data + kHeaderBytes, static_cast<uint16_t>(size - kHeaderBytes), data[0],
                           data[1], data[2], fuzzing::kScreen);
  if (!fuzzing::guardsIntact(machine)) __builtin_trap();
  return 0;
}
