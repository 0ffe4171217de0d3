// Any bytes as a store holding a picture record at offset 0, loaded by LoadPicture as the show
// loads its pictures. The load either returns, having given back its block and its file, or
// stops through the run time's error stop with 100 for a read that comes short; either way
// nothing outside the screen changes.
//
// The store is held in memory by the PC's file services, and one PC serves every input, its
// heap and its handles made as a fresh PC's before each: no file is written and no megabyte of
// address space made per input.
#include <cstdint>
#include <span>

#include "guarded_screen.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "picture/loader.h"

namespace {

constexpr uint8_t kBackground = 0xEE;
constexpr const char* kStoreName = "UVRA.EXE";

// The PC, its heap as a fresh one's, no file open and its console empty, whatever the last
// input's stop left.
pc::Machine& freshMachine() {
  static pc::Machine machine(pc::MachineConfig{.echoConsole = false});
  machine.heap() = pc::Heap(machine.heap().size());
  machine.clearConsole();
  for (uint16_t handle = 0; handle < 5 + pc::DosFiles::kHandles; ++handle) {
    (void)machine.files().close(handle);
  }
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::Machine& machine = freshMachine();
  machine.files().hold(kStoreName, std::span<const uint8_t>(data, size));
  fuzzing::prepareScreen(machine, kBackground);
  bool returned = false;
  const int code = machine.run([&] {
    uvra::LoadPicture(kStoreName, 0, fuzzing::kScreen);
    returned = true;
  });

  if (!fuzzing::guardsIntact(machine)) __builtin_trap();
  if (returned) {
    if (machine.heap().inUse() != 0 || machine.files().openCount() != 0) __builtin_trap();
  } else if (code != rt::kReadPastEnd) {
    __builtin_trap();
  }
  return 0;
}
