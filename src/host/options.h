// The port's command line: everything the PC program itself never had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/heap.h"
#include "pc/speed_profile.h"

namespace host {

// A key of the key script: pressed at a moment of the machine clock.
struct KeyPress {
  uint64_t ms = 0;
  pc::NamedKey key;
};

struct Options {
  bool headless = false;
  std::vector<KeyPress> keys;
  std::optional<uint64_t> seed;
  std::optional<uint8_t> reveal;   // replaces the drawn reveal kind
  std::optional<uint8_t> closing;  // replaces the drawn closing kind
  pc::SpeedProfile speed = pc::defaultSpeedProfile();
  uint32_t heapBytes = pc::kDefaultHeapBytes;
  std::string tracePath;
  std::string capturePath;
  std::optional<uint32_t> captureScale;  // the recording's size, N x (320 x 240)
  std::optional<uint32_t> captureFps;    // a GIF's highest frame rate
  bool stats = false;                    // one line of figures to standard error at exit
  // The window.
  int scale = 0;  // 0: the default size
  bool fullscreen = false;
  std::string dataPath;  // the folder to run the show in, where its store UVRA.EXE is
};

// What the command line asked for: options to run the show with, or an exit code to leave with
// (after --help, --version, or a bad option, whose message has been written already).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exitCode = 0;
};

// The exit code for a bad command line.
inline constexpr int kUsageExitCode = 64;

[[nodiscard]] ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// The key script entry "MS[:NAME]", or nothing with why in error.
[[nodiscard]] std::optional<KeyPress> parseKeyPress(const std::string& text, std::string& error);

}  // namespace host
