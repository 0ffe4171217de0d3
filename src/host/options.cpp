/*
 * Turns the command line into Options, or into an exit code when there is nothing to play. CLI11
 * parses and checks the arguments, writing some straight into Options and others into locals that
 * are converted once parsing has succeeded. The locals serve values that need a lookup, a
 * narrowing cast or a record of whether they were given at all. Help and version go to standard
 * output with code 0; a refused argument goes through usageError to standard error.
 */
#include "host/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "host/capture_scale.h"
#include "host/gif_capture.h"
#include "pc/heap.h"

#ifndef UVRA_VERSION
#define UVRA_VERSION "0"
#endif

namespace host {
namespace {

// Only the error text uses this list; pc::findNamedKey decides what is accepted, so the two have
// to be kept in step by hand.
constexpr std::string_view kKeyNames =
    "a letter or digit, space, enter, esc, tab, backspace, f1-f12, up, down, left, right, home, "
    "end, pgup, pgdn, ins, del, shift, ctrl, alt, ctrl-break";

// Returns the exit code so that a caller can report and leave in one expression.
int usageError(const std::string& what) {
  std::cerr << "uvra: " << what << "\n"
            << "usage: uvra [--headless] [--key MS[:NAME]]... [--seed N] [--reveal K] "
               "[--closing K] [--speed NAME] [--heap BYTES] [--trace FILE] [--capture PATH] "
               "[--capture-scale N] [--capture-fps N] [--stats] [--data DIR] [--scale N] "
               "[--fullscreen] (see "
               "uvra --help)\n";
  return kUsageExitCode;
}

// A seed in decimal digits, 0 to 2^64 - 1. Left to itself the parser would take -1, or a number
// too large, as the largest seed without a word.
const CLI::Validator kWholeNumber(
    [](std::string& text) {
      // The number is parsed only to judge the text and is then dropped; CLI11 converts the text
      // itself afterwards. "12x" fails because parsing stops before the end, "-1" because an
      // unsigned from_chars takes no sign, and 18446744073709551616 because it is out of range.
      uint64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return "wants a whole number from 0 to 18446744073709551615, not '" + text + "'";
      }
      // To CLI11 an empty string means accepted; anything else is the error message.
      return std::string();
    },
    "", "whole number");

// A file or folder name that is there: an empty one would quietly write nothing.
const CLI::Validator kSomeName(
    [](std::string& text) { return text.empty() ? std::string("wants a name") : std::string(); },
    "", "a name");

}  // namespace

// Splits at the first colon: "1500:enter" gives 1500 ms and enter, while "20000" alone gives
// space. Sets error only when it returns nothing.
std::optional<KeyPress> parseKeyPress(const std::string& text, std::string& error) {
  const auto colon = text.find(':');
  const std::string msText = text.substr(0, colon);
  // Only a missing colon means space; "1500:" looks up an empty name.
  const std::string name = colon == std::string::npos ? "space" : text.substr(colon + 1);
  KeyPress press;
  const auto [end, ec] = std::from_chars(msText.data(), msText.data() + msText.size(), press.ms);
  // The limit is tested last, so press.ms is compared only after a successful parse; 100000000000
  // itself still passes.
  if (msText.empty() || ec != std::errc() || end != msText.data() + msText.size() ||
      press.ms > 100'000'000'000ull) {
    error = "--key wants MS[:NAME] with MS a whole number of milliseconds, not '" + text + "'";
    return std::nullopt;
  }
  const auto key = pc::findNamedKey(name);
  if (!key) {
    error = "--key: no key is called '" + name + "'; the names are " + std::string(kKeyNames);
    return std::nullopt;
  }
  press.key = *key;
  return press;
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{
      "KALMORIAN UVRA: a 320x200x256 intro on an emulated PC. Without options it plays the show\n"
      "in a window; any key ends the pan, Alt+Enter toggles fullscreen, Ctrl+Break quits.",
      "uvra"};
  // Wide enough that every option's name stands two spaces clear of its text, as the manual page
  // made from this help needs.
  app.get_formatter()->column_width(40);
  app.set_version_flag("--version", std::string("uvra ") + UVRA_VERSION);
  Options options;
  // Set before parsing, because CLI11 writes to a bound variable only when its option is given.
  options.heapBytes = pc::kDefaultHeapBytes;
  std::vector<std::string> keyEntries;
  // Starts as the default profile's name, so the lookup after parsing also works without --speed.
  std::string speedName{options.speed.name};
  uint64_t seed = 0;
  // -1 means not given; the range checks below keep it from coming from the command line.
  int reveal = -1;
  int closing = -1;

  app.add_flag("--headless", options.headless,
               "no window: the machine clock runs as fast as the host allows");
  // expected(1) keeps one --key from swallowing the arguments after it, and TakeAll gathers the
  // repeats.
  app.add_option("--key", keyEntries,
                 "press key NAME (default space) at virtual time MS; repeatable. Headless with no "
                 "--key presses space at 20000 ms")
      ->type_name("MS[:NAME]")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // The option is kept because every uint64_t is a valid seed, which leaves no value to mean "not
  // given": --seed 0 counts as a seed.
  auto* seedOption =
      app.add_option("--seed", seed, "seed the random generator with N in place of the time of day")
          ->type_name("N")
          ->check(kWholeNumber);
  // The range is what a uint8_t holds, so the cast after parsing loses nothing.
  app.add_option("--reveal", reveal, "use reveal kind K (1-11) in place of the drawn one")
      ->type_name("K")
      ->check(CLI::Range(0, 255));
  app.add_option("--closing", closing, "use closing kind K (1-5) in place of the drawn one")
      ->type_name("K")
      ->check(CLI::Range(0, 255));
  // The profile lookup after parsing is dereferenced untested and relies on this check: a name
  // added here must also be known to pc::findSpeedProfile.
  app.add_option("--speed", speedName, "the PC to emulate: 486 (default), 386 or pentium")
      ->type_name("NAME")
      ->check(CLI::IsMember({"486", "386", "pentium"}));
  app.add_option("--heap", options.heapBytes,
                 "bytes of heap the run time has (default 600000, at most 622592)")
      ->type_name("BYTES")
      ->check(CLI::Range(uint32_t{0}, pc::kMaxHeapBytes));
  app.add_option("--trace", options.tracePath,
                 "write what the machine does to FILE, one JSON object per line")
      ->type_name("FILE")
      ->check(kSomeName);
  app.add_option("--capture", options.capturePath,
                 "record every refresh to PATH: a folder gets 000000.png, 000001.png, ... "
                 "(8-bit indexed), a .gif an animated GIF, a .mp4, .webm or .mkv a video "
                 "(needs ffmpeg)")
      ->type_name("PATH")
      ->check(kSomeName);
  uint32_t captureScale = 0;
  // Kept to tell whether a scale was given: without one options.captureScale stays unset, since
  // the default depends on the kind of recording.
  auto* captureScaleOption =
      app.add_option("--capture-scale", captureScale,
                     "record at N x (320 x 240), the refresh at 4:3 (default 1 for a GIF, 3 for "
                     "a video; PNG frames without it are the refresh itself, 320 x 200)")
          ->type_name("N")
          ->check(CLI::Range(uint32_t{1}, CaptureScale::kMaxFactor));
  uint32_t captureFps = 0;
  auto* captureFpsOption =
      app.add_option("--capture-fps", captureFps,
                     "a GIF of at most N frames a second (1-70): refreshes are merged, each frame "
                     "showing the last of them, so that browsers play it at its true speed "
                     "(default: every refresh that shows something new)")
          ->type_name("N")
          ->check(CLI::Range(uint32_t{1}, host::GifCapture::kNominalRefreshHz));
  app.add_flag("--stats", options.stats,
               "at exit, write the virtual time, refreshes, wall and CPU time to standard error");
  app.add_option("--scale", options.scale, "open the window at N x (320 x 240)")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  app.add_flag("--fullscreen", options.fullscreen, "start in borderless fullscreen");
  // With TakeLast, "--data a --data b" runs in b; CLI11 by default refuses a single-value option
  // given twice.
  app.add_option("--data", options.dataPath,
                 "run the show in DIR, the folder that holds UVRA.EXE (the other options' paths "
                 "stay relative to where uvra was started); the last one given counts")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->check([](const std::string& dir) {
        return dir.empty() ? "wants a folder, not an empty name" : "";
      });

  // CallForHelp and CallForVersion derive from ParseError, so their handlers must come first, or
  // --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, usageError(e.what())};
  }

  // Key presses keep their command-line order, not sorted by time, and the first bad entry ends
  // the parse.
  for (const std::string& entry : keyEntries) {
    std::string error;
    const auto press = parseKeyPress(entry, error);
    if (!press) return {std::nullopt, usageError(error)};
    options.keys.push_back(*press);
  }
  options.speed = *pc::findSpeedProfile(speedName);
  // Tests whether the option was given, not its value.
  if (*seedOption) options.seed = seed;
  if (*captureScaleOption) options.captureScale = captureScale;
  if (*captureFpsOption) options.captureFps = captureFps;
  if (reveal >= 0) options.reveal = static_cast<uint8_t>(reveal);
  if (closing >= 0) options.closing = static_cast<uint8_t>(closing);
  return {options, 0};
}

}  // namespace host
