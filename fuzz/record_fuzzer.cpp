// Any bytes as a file holding a picture record at offset 0, loaded by LoadPicture on a fresh
// emulated PC as the show loads its pictures. The load either returns, having given back its
// block and its file, or stops through the run time's error stop with 100 for a read that comes
// short; either way nothing outside the screen changes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "guarded_screen.h"
#include "pc/machine.h"
#include "pc/runtime.h"
#include "picture/loader.h"

namespace {

// The file each input is written to, in a folder of this process's own, removed at exit.
class StoreFile {
 public:
  StoreFile()
      : folder_(std::filesystem::temp_directory_path() /
                ("uvra-record-fuzzer-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;
  ~StoreFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  [[nodiscard]] std::string write(const uint8_t* data, size_t size) const {
    const std::filesystem::path path = folder_ / "UVRA.EXE";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) __builtin_trap();  // the fuzzer's own folder must take the file
    return path.string();
  }

 private:
  std::filesystem::path folder_;
};

constexpr uint8_t kBackground = 0xEE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const StoreFile store;
  const std::string path = store.write(data, size);

  pc::MachineConfig config;
  config.echoConsole = false;
  pc::Machine machine(config);
  fuzzing::prepareScreen(machine, kBackground);
  bool returned = false;
  const int code = machine.run([&] {
    uvra::LoadPicture(path, 0, fuzzing::kScreen);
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
