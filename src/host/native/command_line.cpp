/*
 * Turns the command line into Options, or into an exit code once help, version or a refusal has
 * been printed. parseCommandLine registers the options; simple values go straight into Options,
 * while those that need more checking wait in Given, with pointers that tell whether they were
 * given. The library runs the checks attached to an option while it parses. The rest, such as
 * clashes between options, run afterwards in takeGiven and recordingOptionsRefused, which need the
 * parse finished and return a refusal as words. The usage printed with it is made from the
 * registered options.
 */
#include "host/native/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>
#include <limits>

#include "command_line/error_words.h"
#include "command_line/help_formatter.h"
#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "pack/picture_reader.h"

#ifndef UVRA_VERSION
// A build that defines no version still compiles, and --version then prints uvra 0.
#define UVRA_VERSION "0"
#endif

namespace host {
namespace {

// The usage, made from the options themselves: each as [--name TYPE], "..." after one that can be
// given again, wrapped between options at 80 columns.
std::string usageLine(const CLI::App& app) {
  constexpr size_t kColumns = 80;
  // As wide as the text "usage: uvra", 11 columns, so that the options of a later line start under
  // those of the first.
  const std::string indent(std::string_view("usage: uvra").size(), ' ');
  std::string usage = "usage: uvra";
  size_t lineStart = 0;
  // Adds one item whole, with a space before it. lineStart is where the current line begins, after
  // its newline, so the length counts that line alone. After the 11 columns of the start an item
  // of 68 characters just fits (11 + 1 + 68 = 80); a longer one moves to a new line and is not
  // cut.
  const auto append = [&](const std::string& item) {
    if (usage.size() - lineStart + 1 + item.size() > kColumns) {
      usage += "\n";
      lineStart = usage.size();
      usage += indent;
    }
    usage += " " + item;
  };
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (name == "--help" || name == "--version") continue;
    std::string item = "[" + name;
    const std::string type = command_line::typeLabel(*option);
    // A switch takes no value, so it stands as its name alone, as does an option without a type
    // label.
    if (!type.empty() && !command_line::isSwitch(*option)) item += " " + type;
    item += "]";
    // TakeAll is what addRepeatable and addSetting give an option that may come again, so the dots
    // follow the policy and need no list of names.
    if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) item += "...";
    append(item);
  }
  append("(see uvra --help)");
  return usage;
}

// Tells a refusal found after the parse in the same shape as the failure message set in
// parseCommandLine, and returns the exit code for the caller to pass on.
int usageError(const CLI::App& app, const std::string& what) {
  std::cerr << "uvra: " << what << "\n" << usageLine(app) << "\n";
  return kUsageExitCode;
}

// The largest window --scale opens: 5120 x 3840.
constexpr uint64_t kMaxWindowScale = 16;
constexpr uint64_t kAnyNumber = std::numeric_limits<uint64_t>::max();

// A number option: decimal digits from min to max, into target. The parser's own reading would
// take 010 as octal and 0x10 as hex, so the text is read here, by one rule for every number.
template <typename T>
CLI::Option* addNumber(CLI::App& app, const std::string& name, T& target, uint64_t min,
                       uint64_t max, const std::string& help) {
  // To the library an empty string means that the text is accepted; any other is the reason for
  // refusing it.
  const CLI::Validator decimal(
      [min, max](std::string& text) {
        if (parseDecimal(text, min, max)) return std::string();
        return wantsNumber(min, max, text);
      },
      "", "decimal number");
  return app
      .add_option_function<std::string>(
          name,
          [&target, min, max](const std::string& text) {
            // The check below has accepted the text before this runs, so parseDecimal has a value
            // to give. The cast silently cuts off what T can't hold, so max must lie within T.
            target = static_cast<T>(*parseDecimal(text, min, max));
          },
          help)
      ->check(decimal);
}

// An option that may be given again, one value each time, every one kept in order.
void addRepeatable(CLI::App& app, const std::string& name, std::vector<std::string>& entries,
                   const std::string& type, const std::string& help) {
  // A vector option would by itself take the following words too, up to the next option.
  // expected(1) stops it after one, and TakeAll lets the option come again, which would be refused
  // otherwise.
  app.add_option(name, entries, help)
      ->type_name(type)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A rate of frames a second: a decimal or a fraction, as parseFrameRate takes it.
const CLI::Validator kFrameRate(
    [](std::string& text) {
      // The rate is only tried here: the option keeps its text, and recordingOptionsRefused or
      // takeGiven parses it again into Options.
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
  uint32_t captureScale = 0;
  CLI::Option* captureScaleOption = nullptr;
  uint32_t captureFps = 0;
  CLI::Option* captureFpsOption = nullptr;
  std::string captureRate;
  CLI::Option* captureRateOption = nullptr;
  // Text as typed, with no check attached to the option, like the look and the screenshots:
  // recordingOptionsRefused takes it apart.
  std::string captureSize;
  CLI::Option* captureSizeOption = nullptr;
  uint64_t captureFrom = 0;
  CLI::Option* captureFromOption = nullptr;
  uint64_t captureTo = 0;
  CLI::Option* captureToOption = nullptr;
  std::vector<std::string> screenshots;
  std::string captureLook;
  CLI::Option* captureLookOption = nullptr;
  std::string displayRate;
  CLI::Option* displayRateOption = nullptr;
  // The value that stands when --vsync is not given; addHostOptions shows it in the help as the
  // default too.
  std::string vsync = "on";
};

// Whether the option was given.
bool given(const CLI::Option* option) {
  // A null pointer, an option not registered, counts as not given.
  return option != nullptr && option->count() > 0;
}

// Takes the recording options into options; returns why they make no sense together, or "".
std::string recordingOptionsRefused(const Given& entries, Options& options) {
  // The first colon splits the entry, so a file name may hold further ones: 1500:a:b.png gives
  // 1500 and a:b.png.
  for (const std::string& entry : entries.screenshots) {
    const auto colon = entry.find(':');
    uint64_t ms = 0;
    // With no colon, the end of the entry serves as the end of the number, so that from_chars has
    // a valid range; the test below then refuses the entry for its missing colon.
    const char* end = entry.data() + (colon == std::string::npos ? entry.size() : colon);
    const auto [stop, ec] = std::from_chars(entry.data(), end, ms);
    // from_chars stops at the first character that is no digit and takes no sign or leading space,
    // so a stop short of end means stray characters, as in 12a:x.png. A number too big for 64 bits
    // shows in ec.
    if (colon == std::string::npos || colon == 0 || ec != std::errc() || stop != end ||
        ms > kMaxMachineMs || colon + 1 == entry.size()) {
      return "--screenshot wants MS:FILE.png, a whole number of milliseconds up to " +
             std::to_string(kMaxMachineMs) + " and a file, not '" + entry + "'";
    }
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
    // Both numbers must use up their part of the text: 1600x1200 gives 1600 and 1200, while
    // 1600x1200p leaves heightEnd before the last character. Which sizes exist is for ofSize to
    // say.
    if (x == std::string::npos || widthError != std::errc() || heightError != std::errc() ||
        widthEnd != text.data() + x || heightEnd != text.data() + text.size() ||
        !CaptureScale::ofSize(width, height)) {
      return "--capture-size wants WIDTHxHEIGHT with the width 320 to " +
             std::to_string(CaptureScale::kMaxFactor * pc::kVideoWidth) +
             " in steps of 320 and the height 200 to " +
             std::to_string(CaptureScale::kMaxFactor * CaptureScale::kHeightAtOne) + ", not '" +
             text + "'";
    }
    if (given(entries.captureScaleOption))
      return "--capture-scale and --capture-size both give the size: keep one";
    options.captureSize = std::pair{width, height};
  }
  if (given(entries.captureFpsOption)) {
    if (entries.captureFps < 1 || entries.captureFps > kGifMaxFps) {
      return "--capture-fps wants 1 to " + std::to_string(kGifMaxFps) +
             ": browsers play a GIF frame shorter than 2/100 s as 10/100 s";
    }
    options.captureFps = entries.captureFps;
  }
  // kFrameRate has accepted the text during the parse, so this gives a rate.
  if (given(entries.captureRateOption)) options.captureRate = parseFrameRate(entries.captureRate);
  if (given(entries.captureLookOption)) {
    const std::optional<Look> look = lookNamed(entries.captureLook);
    // An empty optional differs from both looks, so an unknown name is refused here along with a
    // look that recordings don't take, and *look below has a value.
    if (look != Look::Sharp && look != Look::Crt) {
      return "--capture-look takes crt or sharp, not '" + entries.captureLook + "'";
    }
    options.captureLook = *look;
  }
  if (given(entries.captureFromOption)) options.captureFromMs = entries.captureFrom;
  if (given(entries.captureToOption)) options.captureToMs = entries.captureTo;
  // Both must be given before they are compared: the entry of an option left out is 0, so a lone
  // --capture-from 5000 would be refused against an end of 0. Equal times are refused too.
  if (given(entries.captureFromOption) && given(entries.captureToOption) &&
      entries.captureTo <= entries.captureFrom) {
    return "--capture-to must come after --capture-from";
  }

  const std::string& path = options.capturePath;
  // Without a recording, the size and the look still have a use in screenshots, so they are
  // refused only when there are none of those either. --frame-blend is let through, as it also
  // acts on the pictures shown.
  if (path.empty()) {
    const bool sized = given(entries.captureScaleOption) || given(entries.captureSizeOption);
    const bool drawn = sized || given(entries.captureLookOption);
    if (given(entries.captureFpsOption) || (drawn && options.screenshots.empty()) ||
        given(entries.captureRateOption) || options.captureLossless ||
        given(entries.captureFromOption) || given(entries.captureToOption)) {
      return "--capture-fps, --capture-scale, --capture-size, --capture-look, --capture-rate, "
             "--capture-lossless, --capture-from and --capture-to are for a recording: add "
             "--capture PATH";
    }
    return "";
  }
  // From here on there is a recording, and each test asks whether its kind can take an option. The
  // first that fails is the one told.
  const CaptureKind kind = captureKindOf(path);
  if (options.captureLossless && kind != CaptureKind::Mp4 && kind != CaptureKind::Mkv) {
    return "--capture-lossless is for a .mp4 or .mkv video; " + path +
           (kind == CaptureKind::Gif || kind == CaptureKind::Frames
                ? " holds every colour exactly already"
                : " can't hold one");
  }
  if (given(entries.captureFpsOption) && kind != CaptureKind::Gif) {
    return "--capture-fps is for a GIF; " + path +
           (kind == CaptureKind::Frames ? " records every refresh"
                                        : " takes its frame rate from --capture-rate");
  }
  if (given(entries.captureRateOption) && kind == CaptureKind::Frames) {
    return "--capture-rate is for a video; the folder " + path + " records every refresh";
  }
  // Kept apart from the folder's case because a GIF does have a rate option, and the words point
  // to it.
  if (given(entries.captureRateOption) && kind == CaptureKind::Gif) {
    return "a GIF's frame rate is --capture-fps (at most " + std::to_string(kGifMaxFps) + ")";
  }
  // A folder of frames is not refused here: it takes the CRT look, as RGB.
  if (options.captureLook == Look::Crt && kind == CaptureKind::Gif) return kGifHoldsNoCrt;
  // A mix of several refreshes makes colours that none of their palettes need hold.
  if (options.frameBlend && (kind == CaptureKind::Gif || kind == CaptureKind::Frames)) {
    return "--frame-blend is for a video; " + path + " keeps each refresh's 256 colours";
  }
  return "";
}

}  // namespace

namespace {

// The help's groups, in the order it shows them.
const std::string kPlaying = "Playing the show";
const std::string kRecording = "Recording the show";
const std::string kThePc = "The emulated PC";
const std::string kOwnPictures = "Your own pictures";
const std::string kAbout = "About uvra";

// A setting of the show's as an option: --NAME VALUE, checked and taken as the page's address
// takes it, so that both accept and refuse the same values in the same words.
void addSetting(CLI::App& app, const Setting& setting, ShowSettings& show) {
  // setting and show are held by reference in the lambdas, so both must last until the parse is
  // over.
  const CLI::Validator takes(
      [&setting](std::string& text) {
        // Tried on a scratch ShowSettings, so that the check leaves the real one alone; the each()
        // below fills that.
        ShowSettings scratch;
        return setting.take(text, scratch).value_or("");
      },
      "", std::string(setting.option));
  // each() drops what take returns, because the check tells any refusal.
  CLI::Option* option =
      app.add_option("--" + std::string(setting.option), setting.help)
          ->each([&setting, &show](const std::string& text) { (void)setting.take(text, show); })
          ->type_name(std::string(setting.type))
          ->check(takes)
          ->group(setting.group == SettingGroup::Playing ? kPlaying : kThePc)
          ->default_str(setting.defaultText);
  if (setting.repeated) option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The show's own options: what the machine is, what happens in it, and the trace.
void addShowOptions(CLI::App& app, Options& options) {
  app.add_flag("--headless", options.headless,
               "no window: the show runs as fast as this computer allows, to be recorded or "
               "tested")
      ->group(kPlaying)
      ->default_str("in a window");
  // The options are made from the list showSettings gives, so a setting added there becomes an
  // option without a change here.
  for (const Setting& setting : showSettings()) addSetting(app, setting, options.show);
  app.add_option("--trace", options.tracePath,
                 "write what the PC does to FILE (- for standard output), one JSON object\n"
                 "a line")
      ->type_name("FILE")
      ->check(kSomeName)
      ->group(kRecording)
      ->default_str("no trace");
}

// What is recorded of the show, and the display it is shown on.
void addRecordingOptions(CLI::App& app, Options& options, Given& entries) {
  // The name is checked during the parse, before recordingOptionsRefused asks captureKindOf for
  // its kind.
  app.add_option("--capture", options.capturePath,
                 "record every refresh: into a folder as 000000.png, 000001.png, ... (8-bit "
                 "indexed; a folder that holds such frames already is refused), to a .gif as an "
                 "animated GIF, or to a .mp4, .webm or .mkv as a video (needs ffmpeg)")
      ->type_name("PATH")
      ->check(CLI::Validator(recordingNameProblem, "", "a recording"))
      ->group(kRecording)
      ->default_str("no recording");
  // The texts given to default_str only show in the help and set nothing. Without --capture-scale,
  // takeGiven leaves options.captureScale untouched, so that the default can depend on the kind of
  // recording.
  entries.captureScaleOption =
      addNumber(app, "--capture-scale", entries.captureScale, 1, CaptureScale::kMaxFactor,
                "record at N times 320 x 240, the picture at 4:3 as the PC's display showed it")
          ->type_name("N")
          ->group(kRecording)
          ->default_str("1 for a GIF, 3 for a video; PNG frames 320 x 200, as the PC has them");
  // The range is as wide as the variable, so that a number such as 0 gets through the parser and
  // is refused in recordingOptionsRefused, whose words tell why the limit is there.
  entries.captureFpsOption =
      addNumber(app, "--capture-fps", entries.captureFps, 0, std::numeric_limits<uint32_t>::max(),
                "a GIF of N frames a second of the show's clock (1 to " +
                    std::to_string(kGifMaxFps) +
                    "), each the picture a display shows then, so that it plays at the show's "
                    "own speed")
          ->type_name("N")
          ->group(kRecording)
          ->default_str("35");
  entries.captureRateOption =
      app.add_option("--capture-rate", entries.captureRate,
                     "a video of R frames a second of the show's clock, as a decimal (59.94) or a "
                     "fraction (60000/1001), each frame what a display of that rate shows")
          ->type_name("R")
          ->check(kFrameRate)
          ->group(kRecording)
          ->default_str("70.086, a frame for each refresh");
  app.add_flag("--capture-lossless", options.captureLossless,
               "a .mp4 (H.264 in RGB) or .mkv (FFV1) whose every frame equals the PNG frames at "
               "its size")
      ->group(kRecording)
      ->default_str("off, a video most players play");
  entries.captureSizeOption =
      app.add_option("--capture-size", entries.captureSize,
                     "record, and write screenshots, at WIDTH x HEIGHT: the width 320 to 2880 in "
                     "steps of 320, the height 200 to 2160, rows repeated whole; 1600x1200 makes "
                     "every pixel a block of 5 x 6")
          ->type_name("WxH")
          ->group(kRecording)
          ->default_str("as --capture-scale");
  entries.captureLookOption =
      app.add_option("--capture-look", entries.captureLook,
                     "how recordings and screenshots draw the picture: sharp, each refresh's own "
                     "colours exactly; crt, the look --look crt gives a screen of their size, "
                     "as 8-bit RGB (PNG frames 1600x1200 unless sized; not for a GIF)")
          ->type_name("LOOK")
          ->group(kRecording)
          ->default_str("sharp");
  // Either time may be given alone; recordingOptionsRefused compares the two once the parse has
  // shown whether both are there.
  entries.captureFromOption =
      addNumber(app, "--capture-from", entries.captureFrom, 0, kMaxMachineMs,
                "record from MS milliseconds of the show's clock on; the show before runs "
                "unrecorded")
          ->type_name("MS")
          ->group(kRecording)
          ->default_str("0");
  entries.captureToOption = addNumber(app, "--capture-to", entries.captureTo, 0, kMaxMachineMs,
                                      "record up to MS milliseconds; the show goes on unrecorded")
                                ->type_name("MS")
                                ->group(kRecording)
                                ->default_str("the show's end");
  addRepeatable(app, "--screenshot", entries.screenshots, "MS:FILE.png",
                "write the picture shown at MS milliseconds of the show's clock to FILE.png, "
                "1600 x 1200 unless --capture-size or --capture-scale says; give it again for "
                "more");
  // addRepeatable returns nothing, so the option is looked up by its name. get_option throws for a
  // name it doesn't know, so a new name has to be changed in both places.
  app.get_option("--screenshot")->group(kRecording)->default_str("none");
  // takeGiven refuses this without --headless, and does so after the parse because the two may
  // come in either order.
  entries.displayRateOption =
      app.add_option("--display-hz", entries.displayRate,
                     "headless, show the refreshes on a pretend display of R pictures a second "
                     "(60, 59.94, 144, 60000/1001); with --trace, each of its pictures writes a "
                     "Present line")
          ->type_name("R")
          ->check(kFrameRate)
          ->group(kRecording)
          ->default_str("none");
  app.add_flag("--frame-blend", options.frameBlend,
               "each picture shown or recorded mixes the light, by time, of the refreshes since "
               "the one before")
      ->group(kRecording)
      ->default_str("off, the latest refresh");
}

// The host's own: its figures, the window, and the folder the show runs in.
void addHostOptions(CLI::App& app, Options& options, Given& entries) {
  app.add_flag("--stats", options.stats,
               "at the end, write the show's clock, its refreshes, and the real and CPU time it "
               "took to standard error")
      ->group(kPlaying);
  // Written straight into options.scale, which keeps its initial value when the option is left
  // out. The 3 below is help text only and must match that value.
  addNumber(app, "--scale", options.scale, 1, kMaxWindowScale,
            "open the window at N times 320 x 240, at most " + std::to_string(kMaxWindowScale))
      ->type_name("N")
      ->group(kPlaying)
      ->default_str("3");
  app.add_flag("--fullscreen", options.fullscreen, "start in borderless fullscreen")
      ->group(kPlaying);
  // oneOf lists on and off, so takeGiven compares with on and takes anything else as off.
  app.add_option("--vsync", entries.vsync,
                 "on: show a picture at each of the display's own refreshes, the PC's latest; "
                 "off: each of the PC's refreshes at its own moment")
      ->type_name("on|off")
      ->check(command_line::oneOf({"on", "off"}))
      ->group(kPlaying)
      ->default_str(entries.vsync);
  // TakeLast makes a second --data override the first, where the library would otherwise refuse
  // the repeat.
  app.add_option("--data", options.dataPath,
                 "run the show in DIR, the folder that holds UVRA.EXE (the other options' paths "
                 "stay relative to where uvra was started); the last one given counts")
      ->type_name("DIR")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->check([](const std::string& dir) {
        return dir.empty() ? "wants a folder, not an empty name" : "";
      })
      ->group(kOwnPictures)
      ->default_str("the folder uvra starts in");
  app.add_option("--pictures", options.pictures,
                 "play the show with your own pictures: picture 1 then picture 2, or one wide "
                 "panorama split into both, in any common format, each " +
                     std::string(pack::kPictureLimit) +
                     "; packed into a temporary folder that goes at exit")
      ->type_name("A [B]")
      // Any number, so that a third is told in words rather than taken for something else.
      ->expected(1, CLI::detail::expected_max_vector_size)
      ->check(kSomeName)
      ->group(kOwnPictures)
      ->default_str("the pictures of UVRA.EXE");
}

// Takes what was given into options; returns why it makes no sense, or "".
std::string takeGiven(const Given& entries, Options& options) {
  if (given(entries.captureScaleOption)) options.captureScale = entries.captureScale;
  // A refusal can come when options is already partly filled; parseCommandLine then returns none
  // of it.
  if (std::string refused = recordingOptionsRefused(entries, options); !refused.empty()) {
    return refused;
  }
  if (given(entries.displayRateOption)) {
    if (!options.headless) {
      return "--display-hz simulates a display for a headless show: add --headless";
    }
    options.displayRate = parseFrameRate(entries.displayRate);
  }
  options.vsync = entries.vsync == "on";
  return "";
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{
      "KALMORIAN UVRA: a 320x200x256 intro on an emulated PC. Without options it plays the show "
      "in a window, with the two pictures of UVRA.EXE in the folder it runs in; any key ends the "
      "pan, Alt+Enter toggles fullscreen, Ctrl+Break quits.",
      "uvra"};
  app.formatter(std::make_shared<command_line::HelpFormatter>(
      std::vector<std::string>{"uvra [OPTION]...", "uvra --pictures A [B] [OPTION]..."},
      std::vector<std::string>{kPlaying, kRecording, kThePc, kOwnPictures, kAbout}));
  // A refused command line: what is wrong in words, then the usage.
  app.failure_message([](const CLI::App* refused, const CLI::Error& error) {
    // Runs from app.exit in the handler below, when the options are all registered, so the usage
    // lists them in full.
    return "uvra: " + command_line::inWords(*refused, error) + "\n" + usageLine(*refused) + "\n";
  });
  app.set_help_flag("-h,--help", "print this help and exit")->group(kAbout);
  app.set_version_flag("--version", std::string("uvra ") + UVRA_VERSION,
                       "print uvra's version and exit")
      ->group(kAbout);
  // The registered options write into these two through references, and the pointers in entries
  // lead back into app, so all three must stay in place until takeGiven is done.
  Options options;
  Given entries;
  addShowOptions(app, options);
  addRecordingOptions(app, options, entries);
  addHostOptions(app, options, entries);

  try {
    // Runs before the parser reads the words, and inside the try, so that a CLI::ParseError from
    // it is told the same way as the parser's own.
    command_line::refuseSingleDashWords(argc, argv);
    // Help and version leave the parser as a ParseError too, one whose exit code is 0. Any other
    // code the library has becomes kUsageExitCode, so a caller sees one number for every refusal.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The help and the version to standard output; a refusal, through the failure message.
    return {std::nullopt, app.exit(e) == 0 ? 0 : kUsageExitCode};
  }
  // The parser takes any number of pictures, so the count is checked here; with three, the message
  // says 3.
  if (options.pictures.size() > 2) {
    return {std::nullopt, usageError(app, "--pictures takes one or two pictures, not " +
                                              std::to_string(options.pictures.size()))};
  }
  // Told without the usage, unlike the refusals around it.
  if (!options.pictures.empty() && !options.dataPath.empty()) {
    std::cerr << "uvra: --pictures plays the show in a folder of its own; give it or --data, "
                 "not both\n";
    return {std::nullopt, kUsageExitCode};
  }
  // Comes last because it reads what the parser has stored, such as headless and capturePath,
  // wherever those stood on the command line.
  if (const std::string refused = takeGiven(entries, options); !refused.empty()) {
    return {std::nullopt, usageError(app, refused)};
  }
  // Options that are present tell main to go on; without them it ends at once with the exit code.
  return {options, 0};
}

}  // namespace host
