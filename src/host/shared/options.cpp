/*
 * Turns the command line into Options in two stages. First the three add functions register the
 * options with CLI11, which checks each value by itself and stores it, either straight in Options
 * or as written in Given. Then takeGiven and recordingOptionsRefused convert what is in Given and
 * refuse combinations that make no sense. Both report by a string, where an empty one means
 * accepted, and parseCommandLine turns a refusal into a message on standard error and an exit
 * code. Options must be filled by the parse before the second stage, which reads the flags and
 * paths already there.
 */
#include "host/shared/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <limits>

#include "host/capture/capture.h"
#include "host/capture/capture_scale.h"
#include "pack/picture_reader.h"
#include "pc/heap.h"

#ifndef UVRA_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define UVRA_VERSION "0"
#endif

namespace host {
namespace {

// The usage line, made from the options themselves: each as [--name TYPE], "..." after one that
// can be given again.
std::string usageLine(const CLI::App& app) {
  std::string line = "usage: uvra";
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    // These two end the program with their own output, so they are left out of the line of options
    // for a show.
    if (name == "--help" || name == "--version") continue;
    line += " [" + name;
    // The type's name without the list of choices a check adds to it (NAME:{486,386,pentium}).
    const std::string type = option->get_type_name();
    // An option with no type name, or with a type size of 0, is shown by its bare name. For
    // "NAME:{486,386,pentium}" find gives 4 and "NAME" is kept; without ":{" it gives npos and
    // substr keeps the whole type.
    if (!type.empty() && option->get_type_size() != 0)
      line += " " + type.substr(0, type.find(":{"));
    line += "]";
    if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) line += "...";
  }
  return line + " (see uvra --help)";
}

// Returns the exit code as well as printing, so that a caller can put the call straight into its
// result.
int usageError(const CLI::App& app, const std::string& what) {
  std::cerr << "uvra: " << what << "\n" << usageLine(app) << "\n";
  return kUsageExitCode;
}

// The names of the PCs the machine can be, the default first, as --speed takes them.
std::vector<std::string> speedNames() {
  std::vector<std::string> names;
  for (const pc::SpeedProfile& profile : pc::speedProfiles()) names.emplace_back(profile.name);
  return names;
}

// "the PC to emulate: 486 (default), 386 or pentium", from the profiles themselves.
std::string speedHelp() {
  const std::vector<std::string> names = speedNames();
  // front() needs at least one profile, and its being first in the list is what makes it the one
  // called the default here.
  std::string help = "the PC to emulate: " + names.front() + " (default)";
  for (size_t i = 1; i < names.size(); ++i) {
    help += (i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return help;
}

// The kinds --reveal and --closing can name, as the program numbers them.
constexpr uint64_t kRevealKinds = 11;
constexpr uint64_t kClosingKinds = 5;
// The largest window --scale opens: 5120 x 3840.
constexpr uint64_t kMaxWindowScale = 16;
// The upper bound for an option that takes the whole 64-bit range; digits beyond it overflow in
// parseDecimal and are refused.
constexpr uint64_t kAnyNumber = std::numeric_limits<uint64_t>::max();

// A number option: decimal digits from min to max, into target. The parser's own reading would
// take 010 as octal and 0x10 as hex, so the text is read here, by one rule for every number.
template <typename T>
CLI::Option* addNumber(CLI::App& app, const std::string& name, T& target, uint64_t min,
                       uint64_t max, const std::string& help) {
  // A validator answers with an empty string to accept and with the reason to refuse. The bounds
  // are captured by value, because the lambda runs during the parse, long after addNumber has
  // returned.
  const CLI::Validator decimal(
      [min, max](std::string& text) {
        if (parseDecimal(text, min, max)) return std::string();
        return "wants a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
               " in decimal digits, not '" + text + "'";
      },
      "", "decimal number");
  return app
      .add_option_function<std::string>(
          name,
          [&target, min, max](const std::string& text) {
            // CLI11 runs the check before this callback, with the same text and the same bounds,
            // so parseDecimal has a value here. The cast doesn't check anything: max must fit in
            // T, as 11 and 5 do in the int kinds. target is held by reference and has to outlive
            // the parse.
            target = static_cast<T>(*parseDecimal(text, min, max));
          },
          help)
      ->check(decimal);
}

// An option that may be given again, one value each time, every one kept in order.
void addRepeatable(CLI::App& app, const std::string& name, std::vector<std::string>& entries,
                   const std::string& type, const std::string& help) {
  // A vector option would otherwise take several values after one name; expected(1) ends each use
  // after one value, and TakeAll lets the name come again and keeps the earlier values.
  app.add_option(name, entries, help)
      ->type_name(type)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A rate of frames a second: a decimal or a fraction, as parseFrameRate takes it.
const CLI::Validator kFrameRate(
    [](std::string& text) {
      // Only the verdict is used here. The text is stored as written and parsed a second time when
      // it goes into Options, so both places have to go by parseFrameRate.
      if (parseFrameRate(text)) return std::string();
      return "wants a rate above 0 and at most " + std::to_string(kMaxFrameRateHz) +
             " a second, as a decimal (59.94) or a fraction (60000/1001), not '" + text + "'";
    },
    "", "rate");

// A file or folder name that is there: an empty one would quietly write nothing.
const CLI::Validator kSomeName(
    [](std::string& text) { return text.empty() ? std::string("wants a name") : std::string(); },
    "", "a name");

// What the command line gave, as written, before it is checked and becomes Options; an option's
// pointer tells whether it was given at all.
struct Given {
  std::vector<std::string> keys;
  // Filled by addShowOptions with the name of the default profile, because takeGiven looks the
  // name up whether or not --speed was given.
  std::string speed;
  std::string scanout = "refresh";
  uint64_t seed = 0;
  // Needed because 0 is a seed like any other, so the value alone can't tell whether one was
  // given.
  CLI::Option* seedOption = nullptr;
  // -1 means not given. The kinds start at 1, so takeGiven can go by the sign and this needs no
  // option pointer.
  int reveal = -1;
  int closing = -1;
  uint32_t captureScale = 0;
  CLI::Option* captureScaleOption = nullptr;
  uint32_t captureFps = 0;
  CLI::Option* captureFpsOption = nullptr;
  std::string captureRate;
  CLI::Option* captureRateOption = nullptr;
  std::string captureSize;
  CLI::Option* captureSizeOption = nullptr;
  uint64_t captureFrom = 0;
  CLI::Option* captureFromOption = nullptr;
  uint64_t captureTo = 0;
  CLI::Option* captureToOption = nullptr;
  std::vector<std::string> screenshots;
  std::string displayRate;
  CLI::Option* displayRateOption = nullptr;
  std::string vsync = "on";
};

// Whether the option was given.
bool given(const CLI::Option* option) {
  // The pointers in Given are null until the add functions have run, and such an option counts as
  // not given.
  return option != nullptr && option->count() > 0;
}

// Takes the recording options into options; returns why they make no sense together, or "".
std::string recordingOptionsRefused(const Given& entries, Options& options) {
  for (const std::string& entry : entries.screenshots) {
    // The first colon divides the entry, so the file name may hold more of them: "1500:a:b.png" is
    // 1500 ms and the file "a:b.png".
    const auto colon = entry.find(':');
    uint64_t ms = 0;
    const char* end = entry.data() + (colon == std::string::npos ? entry.size() : colon);
    const auto [stop, ec] = std::from_chars(entry.data(), end, ms);
    // In turn: no colon, nothing before it, a number that overflows or has other characters in it,
    // a moment too late, and nothing after the colon.
    if (colon == std::string::npos || colon == 0 || ec != std::errc() || stop != end ||
        ms > kMaxMachineMs || colon + 1 == entry.size()) {
      return "--screenshot wants MS:FILE.png, a whole number of milliseconds up to " +
             std::to_string(kMaxMachineMs) + " and a file, not '" + entry + "'";
    }
    // Entries are added as they pass, so a later refusal leaves options partly filled. That does
    // no harm as long as the caller drops them on a refusal, as parseCommandLine does.
    options.screenshots.push_back({ms, entry.substr(colon + 1)});
  }
  if (given(entries.captureSizeOption)) {
    uint32_t width = 0;
    uint32_t height = 0;
    const std::string& text = entries.captureSize;
    const auto x = text.find('x');
    const auto [widthEnd, widthError] = std::from_chars(text.data(), text.data() + x, width);
    const auto [heightEnd, heightError] =
        x == std::string::npos
            ? std::from_chars_result{text.data(), std::errc::invalid_argument}
            : std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
    // Each number must use up its whole side of the x, so "1600x1200p" is refused though 1600 and
    // 1200 can be read from it. Whether the size itself is one that can be recorded is left to
    // CaptureScale::ofSize.
    if (x == std::string::npos || widthError != std::errc() || heightError != std::errc() ||
        widthEnd != text.data() + x || heightEnd != text.data() + text.size() ||
        !CaptureScale::ofSize(width, height)) {
      return "--capture-size wants WIDTHxHEIGHT with the width 320 to 2560 in steps of 320 and "
             "the height 200 to 1920, not '" +
             text + "'";
    }
    if (given(entries.captureScaleOption))
      return "--capture-scale and --capture-size both give the size: keep one";
    options.captureSize = std::pair{width, height};
  }
  if (given(entries.captureFpsOption)) {
    // The parser lets 0 and large numbers through on purpose of its wide range, so that they are
    // answered here with the reason for the limit: at 50 frames a second a frame lasts 2/100 s,
    // and at 60 it would be shorter.
    if (entries.captureFps < 1 || entries.captureFps > kGifMaxFps) {
      return "--capture-fps wants 1 to " + std::to_string(kGifMaxFps) +
             ": browsers play a GIF frame shorter than 2/100 s as 10/100 s";
    }
    options.captureFps = entries.captureFps;
  }
  // The option's check has already accepted this text, so the result holds a rate.
  if (given(entries.captureRateOption)) options.captureRate = parseFrameRate(entries.captureRate);
  if (given(entries.captureFromOption)) options.captureFromMs = entries.captureFrom;
  if (given(entries.captureToOption)) options.captureToMs = entries.captureTo;
  // Both must be given before they are compared: with --capture-from 5000 alone, captureTo is
  // still 0 and would look like an earlier end. Equal moments are refused too, as nothing would
  // lie between them.
  if (given(entries.captureFromOption) && given(entries.captureToOption) &&
      entries.captureTo <= entries.captureFrom) {
    return "--capture-to must come after --capture-from";
  }

  const std::string& path = options.capturePath;
  if (path.empty()) {
    // The size options also set the size of screenshots, so without a recording they are refused
    // only when there are no screenshots either. --frame-blend is not in this list because it also
    // applies to the vblanks of a display.
    const bool sized = given(entries.captureScaleOption) || given(entries.captureSizeOption);
    if (given(entries.captureFpsOption) || (sized && options.screenshots.empty()) ||
        given(entries.captureRateOption) || options.captureLossless ||
        given(entries.captureFromOption) || given(entries.captureToOption)) {
      return "--capture-fps, --capture-scale, --capture-size, --capture-rate, --capture-lossless, "
             "--capture-from and --capture-to are for a recording: add --capture PATH";
    }
    return "";
  }
  // The rest depends on what PATH names, so it can only be judged once a path is known to be
  // there.
  const CaptureKind kind = captureKindOf(path);
  // The ending of the message follows the kind: a GIF or a folder of frames has no need of the
  // option, while any other kind left here, such as .webm, can't do it.
  if (options.captureLossless && kind != CaptureKind::Mp4 && kind != CaptureKind::Mkv) {
    return "--capture-lossless is for a .mp4 or .mkv video; " + path +
           (kind == CaptureKind::Gif || kind == CaptureKind::Frames
                ? " holds every colour exactly already"
                : " can't hold one");
  }
  if (given(entries.captureRateOption) && kind == CaptureKind::Frames) {
    return "--capture-rate is for a video; the folder " + path + " records every refresh";
  }
  if (given(entries.captureRateOption) && kind == CaptureKind::Gif) {
    return "a GIF's frame rate is --capture-fps (at most " + std::to_string(kGifMaxFps) + ")";
  }
  if (options.frameBlend && (kind == CaptureKind::Gif || kind == CaptureKind::Frames)) {
    return "--frame-blend is for a video; " + path + " keeps each refresh's 256 colours";
  }
  return "";
}

}  // namespace

// Accepts digits only, with no sign, space or prefix, and leading zeros don't change the base:
// "010" is 10 and "0x10" is nothing. A number too large for 64 bits, such as twenty nines, passes
// the loop but makes from_chars report an error. Both bounds are included.
std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t min, uint64_t max) {
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

namespace {

// The show's own options: what the machine is, what happens in it, and the trace.
void addShowOptions(CLI::App& app, Options& options, Given& entries) {
  // Flags and plain paths are bound straight to options, while values that need converting or
  // comparing go to entries. CLI11 keeps references to both, so they must live until the parse is
  // over.
  app.add_flag("--headless", options.headless,
               "no window: the machine clock runs as fast as the host allows");
  addRepeatable(app, "--key", entries.keys, "MS[:NAME]",
                "press key NAME (default space) at virtual time MS; repeatable. Headless with no "
                "--key presses space at 20000 ms");
  entries.seedOption = addNumber(app, "--seed", entries.seed, 0, kAnyNumber,
                                 "seed the random generator with N in place of the time of day")
                           ->type_name("N");
  addNumber(app, "--reveal", entries.reveal, 1, kRevealKinds,
            "use reveal kind K (1-11) in place of the drawn one")
      ->type_name("K");
  addNumber(app, "--closing", entries.closing, 1, kClosingKinds,
            "use closing kind K (1-5) in place of the drawn one")
      ->type_name("K");
  // Set before the parse, which overwrites it only if --speed is given; the default PC is thus
  // named in Options alone.
  entries.speed = std::string(options.speed.name);
  app.add_option("--speed", entries.speed, speedHelp())
      ->type_name("NAME")
      ->check(CLI::IsMember(speedNames()));
  // The check admits just these two words, which lets takeGiven test for "beam" and take the other
  // as refresh.
  app.add_option("--scanout", entries.scanout,
                 "how each refresh is taken from the PC: refresh (default), the whole picture at "
                 "the refresh's start; beam, each row as the beam draws it, so that copies tear")
      ->type_name("MODE")
      ->check(CLI::IsMember({"refresh", "beam"}));
  // Goes straight into options, so the value already there stays when the option isn't given.
  addNumber(app, "--heap", options.heapBytes, 0, pc::kMaxHeapBytes,
            "bytes of heap the run time has (default 600000, at most 622592)")
      ->type_name("BYTES");
  app.add_option("--trace", options.tracePath,
                 "write what the machine does to FILE, one JSON object per line")
      ->type_name("FILE")
      ->check(kSomeName);
}

// What is recorded of the show, and the display it is shown on.
void addRecordingOptions(CLI::App& app, Options& options, Given& entries) {
  // recordingNameProblem judges the name during the parse; captureKindOf sorts it by kind later,
  // when the options are checked against each other.
  app.add_option("--capture", options.capturePath,
                 "record every refresh to PATH: a folder gets 000000.png, 000001.png, ... "
                 "(8-bit indexed; a folder that already holds such frames is refused), a .gif "
                 "an animated GIF, a .mp4, .webm or .mkv a video (needs ffmpeg)")
      ->type_name("PATH")
      ->check(CLI::Validator(recordingNameProblem, "", "a recording"));
  // The pointer is kept because the default size depends on the kind of recording: takeGiven sets
  // captureScale only when this was given.
  entries.captureScaleOption =
      addNumber(app, "--capture-scale", entries.captureScale, 1, CaptureScale::kMaxFactor,
                "record at N x (320 x 240), the refresh at 4:3 (default 1 for a GIF, 3 for a "
                "video; PNG frames without it are the refresh itself, 320 x 200)")
          ->type_name("N");
  // The bounds are wider than the 1 to 50 in the help, so that recordingOptionsRefused can answer
  // a number outside them with its reason.
  entries.captureFpsOption =
      addNumber(app, "--capture-fps", entries.captureFps, 0, std::numeric_limits<uint32_t>::max(),
                "a GIF of N frames a second of machine time (1-50, default 35), each the refresh "
                "the display shows then, so that browsers play it at its true speed")
          ->type_name("N");
  entries.captureRateOption =
      app.add_option("--capture-rate", entries.captureRate,
                     "record a video at R frames a second of machine time (a decimal or a "
                     "fraction such as 60000/1001), each frame what a display of that rate shows "
                     "(default: one frame for each refresh, 70.086 a second)")
          ->type_name("R")
          ->check(kFrameRate);
  app.add_flag("--capture-lossless", options.captureLossless,
               "record a .mp4 (H.264 in RGB, lossless) or .mkv (FFV1) whose every frame equals "
               "the PNG frames at the same size (default: a lossy, widely playable video)");
  // Has no check of its own: the text is taken apart in recordingOptionsRefused, which also
  // refuses it beside --capture-scale.
  entries.captureSizeOption =
      app.add_option("--capture-size", entries.captureSize,
                     "record (and write screenshots) at WIDTH x HEIGHT: the width a multiple of "
                     "320, rows repeated whole; 1600x1200 makes every pixel a 5 x 6 block")
          ->type_name("WxH");
  entries.captureFromOption =
      addNumber(app, "--capture-from", entries.captureFrom, 0, kMaxMachineMs,
                "record from virtual time MS on (the show before it runs unrecorded)")
          ->type_name("MS");
  entries.captureToOption = addNumber(app, "--capture-to", entries.captureTo, 0, kMaxMachineMs,
                                      "record up to virtual time MS (the show goes on, unrecorded)")
                                ->type_name("MS");
  addRepeatable(app, "--screenshot", entries.screenshots, "MS:FILE.png",
                "write the picture the display shows at virtual time MS to FILE.png (default "
                "1600 x 1200); repeatable");
  // Whether --headless is there too can't be checked at this point, since it may come later on the
  // line; takeGiven does it after the parse.
  entries.displayRateOption =
      app.add_option("--display-hz", entries.displayRate,
                     "headless, show the refreshes on a simulated display of R vblanks a second "
                     "(a decimal such as 60, 59.94 or 144, or a fraction such as 60000/1001); "
                     "with --trace, each vblank writes a Present line")
          ->type_name("R")
          ->check(kFrameRate);
  app.add_flag("--frame-blend", options.frameBlend,
               "each vblank or recorded frame mixes, by time, the refreshes since the one before "
               "(default: the latest refresh)");
}

// The host's own: its figures, the window, and the folder the show runs in.
void addHostOptions(CLI::App& app, Options& options, Given& entries) {
  app.add_flag("--stats", options.stats,
               "at exit, write the virtual time, refreshes, wall and CPU time to standard error");
  addNumber(app, "--scale", options.scale, 1, kMaxWindowScale, "open the window at N x (320 x 240)")
      ->type_name("N");
  app.add_flag("--fullscreen", options.fullscreen, "start in borderless fullscreen");
  app.add_option("--vsync", entries.vsync,
                 "on (default): present on the display's vblank, each showing the latest refresh "
                 "or holding one for whole vblanks; off: each refresh at its own moment")
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  // TakeLast lets a second --data replace the first instead of being an error, so a launcher can
  // pass a folder and a user can still name another.
  app.add_option("--data", options.dataPath,
                 "run the show in DIR, the folder that holds UVRA.EXE (the other options' paths "
                 "stay relative to where uvra was started); the last one given counts")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->check([](const std::string& dir) {
        return dir.empty() ? "wants a folder, not an empty name" : "";
      });
  // One or two names follow the option, and kSomeName is applied to each of them. Whether the
  // files can be read isn't looked at here.
  app.add_option("--pictures", options.pictures,
                 "play the show with your own pictures: picture 1 then picture 2, or one wide "
                 "panorama split into both, in any common format, each " +
                     std::string(pack::kPictureLimit) +
                     "; packed into a temporary folder that goes at exit")
      ->type_name("A [B]")
      ->expected(1, 2)
      ->check(kSomeName);
}

// Takes what was given into options; returns why it makes no sense, or "".
std::string takeGiven(const Given& entries, Options& options) {
  // The order of the entries is kept, not sorted by time, and the first one that fails ends the
  // whole reading with its own message.
  for (const std::string& entry : entries.keys) {
    std::string error;
    const auto press = parseKeyPress(entry, error);
    if (!press) return error;
    options.keys.push_back(*press);
  }
  const auto speed = pc::findSpeedProfile(entries.speed);
  if (!speed) return "--speed: no PC is called '" + entries.speed + "'";
  options.speed = *speed;
  options.scanout = entries.scanout == "beam" ? pc::Scanout::Beam : pc::Scanout::Refresh;
  if (given(entries.seedOption)) options.seed = entries.seed;
  if (given(entries.captureScaleOption)) options.captureScale = entries.captureScale;
  // Reads capturePath, captureLossless and frameBlend from options, where the parse has put them,
  // and the rest from entries.
  if (std::string refused = recordingOptionsRefused(entries, options); !refused.empty()) {
    return refused;
  }
  if (given(entries.displayRateOption)) {
    if (!options.headless) {
      return "--display-hz simulates a display for a headless show: add --headless";
    }
    options.displayRate = parseFrameRate(entries.displayRate);
  }
  // The number option has held these to 1-11 and 1-5, so they fit in a uint8_t. When not given,
  // options is left alone and the kind is drawn.
  if (entries.reveal >= 0) options.reveal = static_cast<uint8_t>(entries.reveal);
  if (entries.closing >= 0) options.closing = static_cast<uint8_t>(entries.closing);
  options.vsync = entries.vsync == "on";
  return "";
}

}  // namespace

// Gives the options, or none together with the code to exit with: 0 after help or version,
// kUsageExitCode after a mistake. Help and version go to standard output, mistakes to standard
// error.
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
  Given entries;
  // The order of these calls is the order of the options in the usage line, which walks the app's
  // list.
  addShowOptions(app, options, entries);
  addRecordingOptions(app, options, entries);
  addHostOptions(app, options, entries);

  // CLI11 reports help and version as exceptions too, and both derive from ParseError. Their
  // handlers must stand before the general one, or asking for help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << app.version() << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, usageError(app, e.what())};
  }
  // Can't be left to a check on one option, since it takes both values. It comes before takeGiven,
  // so this conflict is reported ahead of any other between options.
  if (!options.pictures.empty() && !options.dataPath.empty()) {
    std::cerr << "uvra: --pictures plays the show in a folder of its own; give it or --data, "
                 "not both\n";
    return {std::nullopt, kUsageExitCode};
  }
  if (const std::string refused = takeGiven(entries, options); !refused.empty()) {
    return {std::nullopt, usageError(app, refused)};
  }
  return {options, 0};
}

}  // namespace host
