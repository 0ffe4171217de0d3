// uvra used as a careless or hostile user would: numbers in other bases, kinds the help does not
// offer, outputs that name each other or the store, a frames folder of an older run, a store that
// is a FIFO or a device, moments past the clock's reach or the show's end, pictures that are not
// files, stops while the show is blocked, full disks, rates that would hold every refresh, and a
// trace read by head. Each row says what it exits with,
// the line it writes, and that the folder's files are as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "hostile_pictures.h"
#include "run_program.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// What the folder holds before the run, besides the store UVRA.EXE (a copy of the build's).
enum class Before {
  Store,
  StoreAndFrames,  // fr/ holds three frames of an older recording
  StoreAndLinks,   // hard.lnk and soft.lnk name the store
  FifoStore,       // UVRA.EXE is a FIFO
  DeviceStore,     // UVRA.EXE is a link to /dev/null
  StandInFfmpeg,   // bin/ffmpeg starts, says so in ffmpeg-started, and never reads
  TraceFifo,       // t.fifo is a FIFO that nobody reads
  OddPictures,     // pics/ is a folder and pic.fifo a FIFO that nobody writes
  // a.png a small picture, large.png one of 10000x10000 that takes seconds to pack; x.png claims 2
  // GiB of image data in 41 bytes, p20.png is a PNG cut after 20 bytes; big.png, big.bmp, big.tga
  // and big.gif declare 20000x20000 (the GIF 16000x16000) in a few bytes; cut.bmp and cut.tga are
  // cut in half. tmp/ is where uvra makes its temporary folders.
  HostilePictures,
  NoStore,   // no UVRA.EXE at all
  FullDisk,  // full/ is a small disk of its own, filled up (needs root to mount it)
};

struct Case {
  const char* what;
  Before before = Before::Store;
  std::vector<std::string> arguments{};
  int exitCode = 0;
  // What the first line of standard error holds, %FOLDER% standing for the folder the run is
  // in; empty: standard error is empty.
  std::string line{};
  std::vector<std::string> adds{};  // files the run may leave beside those that were there
  std::optional<int> stop{};        // a signal sent once the show has its handlers and, with
  bool whenBlocked = false;         // this, sleeps in a call,
  std::string stopAfter{};          // and, when given, once this file has content
  std::string outLine{};            // what standard output holds, when not empty
  std::string traceHolds{};         // what the trace t.jsonl holds, when the run writes one
  bool packer = false;              // runs uvra-pack, not uvra --headless
  bool painter = false;             // runs uvra-paint, not uvra --headless
  long peakKbAtMost = 0;            // when given, the most memory the run may take at once, in KiB
  std::string pipedInto{};          // a command standard output is piped into, as a shell would
};

// Refused from its header, in a few bytes: no more memory than a show with no pictures takes.
constexpr long kNoPictureKb = 400 * 1024;

// arguments, then count screenshots of files of their own at moments 100 ms apart, then last.
std::vector<std::string> withScreenshots(std::vector<std::string> arguments, int count,
                                         const std::string& last = "") {
  for (int i = 0; i < count; ++i) {
    arguments.push_back("--screenshot");
    arguments.push_back(std::to_string(100 * i) + ":shot-" + std::to_string(i) + ".png");
  }
  if (!last.empty()) arguments.insert(arguments.end(), {"--screenshot", last});
  return arguments;
}

const Case kCases[] = {
    // Numbers: decimal digits only, a leading zero still decimal.
    {.what = "a heap with a leading zero is decimal",
     .arguments = {"--heap", "0600000", "--key", "0"},
     .exitCode = 0},
    {.what = "a reveal of 010 is kind 10",
     .arguments = {"--reveal", "010", "--key", "0", "--trace", "t.jsonl"},
     .exitCode = 0,
     .adds = {"t.jsonl"},
     .traceHolds = R"("op":"Reveal","kind":10,)"},
    {.what = "a scale in hex", .arguments = {"--scale", "0x10"}, .exitCode = 64, .line = "--scale"},
    {.what = "a heap in hex", .arguments = {"--heap", "0x1000"}, .exitCode = 64, .line = "--heap"},
    {.what = "a frame rate with a sign",
     .arguments = {"--capture-fps", "+5"},
     .exitCode = 64,
     .line = "--capture-fps"},
    {.what = "a capture scale with a space",
     .arguments = {"--capture-scale", " 2"},
     .exitCode = 64,
     .line = "--capture-scale"},
    {.what = "a seed with an exponent",
     .arguments = {"--seed", "1e3"},
     .exitCode = 64,
     .line = "--seed"},
    {.what = "a key time in hex", .arguments = {"--key", "0x10"}, .exitCode = 64, .line = "--key"},
    {.what = "a start moment in hex",
     .arguments = {"--at", "0x10"},
     .exitCode = 64,
     .line = "--at"},
    // The window's start moment, for a show that has no window.
    {.what = "a window's start moment for a headless show",
     .arguments = {"--at", "5000"},
     .exitCode = 64,
     .line = "uvra: --at starts the window at a moment"},
    // Kinds the help does not offer.
    {.what = "reveal kind 0", .arguments = {"--reveal", "0"}, .exitCode = 64, .line = "1 to 11"},
    {.what = "reveal kind 12", .arguments = {"--reveal", "12"}, .exitCode = 64, .line = "1 to 11"},
    {.what = "closing kind 0", .arguments = {"--closing", "0"}, .exitCode = 64, .line = "1 to 5"},
    {.what = "closing kind 6", .arguments = {"--closing", "6"}, .exitCode = 64, .line = "1 to 5"},
    // Recording names that would make folders no one asked for.
    {.what = "a recording to standard output",
     .arguments = {"--capture", "-"},
     .exitCode = 64,
     .line = "standard output"},
    {.what = "a recording named only .gif",
     .arguments = {"--capture", ".gif"},
     .exitCode = 64,
     .line = "only an extension"},
    {.what = "a recording named only .MP4/",
     .arguments = {"--capture", "out/.MP4/"},
     .exitCode = 64,
     .line = "only an extension"},
    // Outputs that name each other or the store.
    {.what = "the trace and the GIF one file",
     .arguments = {"--trace", "s.gif", "--capture", "s.gif"},
     .exitCode = 64,
     .line = "--trace s.gif and --capture s.gif are the same file"},
    {.what = "the trace over the store",
     .arguments = {"--trace", "UVRA.EXE"},
     .exitCode = 64,
     .line = "the store UVRA.EXE and --trace UVRA.EXE are the same file"},
    {.what = "the trace over the store by another way",
     .arguments = {"--trace", "./fr/../UVRA.EXE"},
     .exitCode = 64,
     .line = "are the same file"},
    {.what = "the trace over a hard link to the store",
     .before = Before::StoreAndLinks,
     .arguments = {"--capture", "hard.lnk.gif", "--trace", "hard.lnk"},
     .exitCode = 64,
     .line = "--trace hard.lnk are the same file"},
    {.what = "the trace through a symbolic link to the store",
     .before = Before::StoreAndLinks,
     .arguments = {"--trace", "soft.lnk"},
     .exitCode = 64,
     .line = "--trace soft.lnk are the same file"},
    {.what = "the trace as a frame of the recording",
     .arguments = {"--capture", "fr", "--trace", "fr/000001.png"},
     .exitCode = 64,
     .line = "are the same file"},
    {.what = "the trace as the frames folder",
     .arguments = {"--capture", "fr/", "--trace", "fr"},
     .exitCode = 64,
     .line = "are the same file"},
    {.what = "a GIF's frame rate for a video",
     .arguments = {"--capture-fps", "20", "--capture", "z.mp4"},
     .exitCode = 64,
     .line = "--capture-fps is for a GIF; z.mp4"},
    // The CRT look where it can't be recorded, or isn't one a recording can take.
    {.what = "a GIF with the CRT look",
     .arguments = {"--capture-look", "crt", "--capture", "z.gif"},
     .exitCode = 64,
     .line = "--capture-look crt is for PNG frames, a video or --screenshot"},
    {.what = "the CRT look with nothing recorded",
     .arguments = {"--capture-look", "crt"},
     .exitCode = 64,
     .line = "--capture-look, --capture-rate"},
    {.what = "a recording look of auto",
     .arguments = {"--capture-look", "auto", "--screenshot", "10:z.png"},
     .exitCode = 64,
     .line = "--capture-look takes crt or sharp, not 'auto'"},
    {.what = "a look that is a variant's name",
     .arguments = {"--look", "crt-4x"},
     .exitCode = 64,
     .line = "--look takes sharp, crt or auto, not 'crt-4x'"},
    {.what = "a screenshot larger than 2880x2160",
     .arguments = {"--capture-size", "3200x2400", "--screenshot", "10:z.png"},
     .exitCode = 64,
     .line = "--capture-size wants WIDTHxHEIGHT with the width 320 to 2880"},
    // A frames folder of an older run.
    {.what = "a frames folder that holds frames",
     .before = Before::StoreAndFrames,
     .arguments = {"--capture", "fr"},
     .exitCode = 64,
     .line = "--capture fr: the folder already holds frames"},
    // Thousands of screenshots are told apart from each other, the store and the other outputs
    // at a look-up each, not one for every pair: the whole check, then its refusal, at once.
    {.what = "two thousand screenshots beside a frames folder that holds frames",
     .before = Before::StoreAndFrames,
     .arguments = withScreenshots({"--capture", "fr"}, 2000),
     .exitCode = 64,
     .line = "--capture fr: the folder already holds frames"},
    {.what = "the last of two thousand screenshots over the trace",
     .arguments = withScreenshots({"--trace", "t.jsonl"}, 2000, "100:./t.jsonl"),
     .exitCode = 64,
     .line = "--trace t.jsonl and --screenshot ./t.jsonl are the same file"},
    // A store that is not a file: refused at once, as a folder is, with DOS's access denied.
    {.what = "a FIFO store",
     .before = Before::FifoStore,
     .arguments = {"--key", "0"},
     .exitCode = 5,
     .outLine = "Runtime error 005 at"},
    {.what = "a device store",
     .before = Before::DeviceStore,
     .arguments = {"--key", "0"},
     .exitCode = 5,
     .outLine = "Runtime error 005 at"},
    // Moments past what the machine clock's picoseconds hold, which would wrap round to one early
    // in the show.
    {.what = "a key past the machine clock's reach",
     .arguments = {"--key", "18446744074"},
     .exitCode = 64,
     .line = "--key wants"},
    {.what = "a screenshot past the machine clock's reach",
     .arguments = {"--screenshot", "18446744074:a.png"},
     .exitCode = 64,
     .line = "--screenshot wants"},
    {.what = "a recording from past the machine clock's reach",
     .arguments = {"--capture-from", "18446744074", "--capture", "fr"},
     .exitCode = 64,
     .line = "--capture-from"},
    // What the show never reached: said in one line with exit 1, not a recording of nothing.
    // What the show never reached leaves no file or folder behind.
    {.what = "a GIF from after the show's end",
     .arguments = {"--key", "0", "--capture-from", "30000", "--capture", "s.gif"},
     .exitCode = 1,
     .line = "no frame recorded to s.gif (--capture-from 30000)"},
    {.what = "frames between two refreshes",
     .arguments = {"--key", "0", "--capture-from", "1000", "--capture-to", "1001", "--capture",
                   "fr"},
     .exitCode = 1,
     .line = "no frame recorded to fr (--capture-from 1000, --capture-to 1001)"},
    {.what = "an MP4 from after the show's end",
     .arguments = {"--key", "0", "--capture-from", "30000", "--capture", "s.mp4"},
     .exitCode = 1,
     .line = "no frame recorded to s.mp4"},
    {.what = "a WebM from after the show's end",
     .arguments = {"--key", "0", "--capture-from", "30000", "--capture", "s.webm"},
     .exitCode = 1,
     .line = "no frame recorded to s.webm"},
    {.what = "an MKV of a show that ended before the rate's first frame",
     .arguments = {"--key", "0", "--capture-rate", "0.001", "--capture", "s.mkv"},
     .exitCode = 1,
     .line = "no frame recorded to s.mkv"},
    // A very slow display or recording holds only what its coming vblank shows, not every
    // refresh until then (once 64 KB each: 4.45 GB for this show).
    {.what = "a display of one vblank in three hours",
     .arguments = {"--display-hz", "0.0001", "--key", "1000000"},
     .exitCode = 0,
     .peakKbAtMost = 64 * 1024},
    {.what = "a blending display of one vblank in three hours",
     .arguments = {"--display-hz", "0.0001", "--frame-blend", "--key", "1000000"},
     .exitCode = 0,
     .peakKbAtMost = 64 * 1024},
    {.what = "a blended video of one frame in 100 s",
     .arguments = {"--capture-rate", "0.01", "--frame-blend", "--capture-scale", "1", "--capture",
                   "v.mkv", "--key", "60000"},
     .exitCode = 0,
     .adds = {"v.mkv"},
     .peakKbAtMost = 96 * 1024},
    // A full disk: one line naming the output, and nothing half made left on it.
    {.what = "a trace on a full disk",
     .before = Before::FullDisk,
     .arguments = {"--key", "2000", "--trace", "full/t.jsonl"},
     .exitCode = 1,
     .line = "could not write all of the trace full/t.jsonl: No space left on device"},
    {.what = "a GIF on a full disk",
     .before = Before::FullDisk,
     .arguments = {"--key", "2000", "--capture", "full/s.gif"},
     .exitCode = 1,
     .line = "cannot write the GIF full/s.gif"},
    {.what = "an MP4 on a full disk",
     .before = Before::FullDisk,
     .arguments = {"--key", "2000", "--capture", "full/s.mp4"},
     .exitCode = 1,
     .line = "cannot write the video full/s.mp4: No space left on device"},
    {.what = "frames on a full disk",
     .before = Before::FullDisk,
     .arguments = {"--key", "2000", "--capture", "full/fr"},
     .exitCode = 1,
     .line = "cannot write the frame full/fr/"},
    {.what = "a screenshot on a full disk",
     .before = Before::FullDisk,
     .arguments = {"--key", "2000", "--screenshot", "1000:full/a.png"},
     .exitCode = 1,
     .line = "cannot write the screenshot full/a.png: No space left on device"},
    // The trace to standard output, into a reader that stops after a line: the show ends as a
    // stop ends it, without a word.
    {.what = "a trace of - into head",
     .arguments = {"--key", "3600000", "--trace", "-"},
     .exitCode = 255,
     .outLine = "{\"t\":0,",
     .pipedInto = "head -n 1"},
    // A screenshot that could never be written: told before the show, nothing recorded meanwhile.
    {.what = "a screenshot in a missing folder",
     .arguments = {"--key", "0", "--capture", "fr", "--screenshot", "2000:none/a.png"},
     .exitCode = 1,
     .line = "cannot write the screenshot none/a.png: there is no folder none"},
    {.what = "a screenshot named as a folder",
     .arguments = {"--key", "0", "--trace", "t.jsonl", "--screenshot", "2000:shots/"},
     .exitCode = 1,
     .line = "cannot write the screenshot shots/: it names a folder"},
    // A show the program's own error or a stop ended owes no screenshot: its exit code tells why.
    {.what = "a screenshot of a show whose store is refused",
     .before = Before::FifoStore,
     .arguments = {"--screenshot", "1000:a.png"},
     .exitCode = 5,
     .outLine = "Runtime error 005 at"},
    {.what = "SIGTERM before the screenshot",
     .arguments = {"--key", "3600000", "--screenshot", "3600000:a.png"},
     .exitCode = 255,
     .stop = SIGTERM},
    // Pictures that are not files: refused at once, a FIFO without waiting for a writer.
    {.what = "pictures from a folder",
     .before = Before::OddPictures,
     .arguments = {"--pictures", "pics"},
     .exitCode = 1,
     .line = "pics is a folder"},
    {.what = "a picture that is a FIFO",
     .before = Before::OddPictures,
     .arguments = {"--pictures", "pic.fifo"},
     .exitCode = 1,
     .line = "pic.fifo is a FIFO"},
    // No store where the show runs: the run time's own report, then where it was looked for and
    // how to name another folder; nothing recorded of the title card meanwhile.
    {.what = "no store",
     .before = Before::NoStore,
     .arguments = {"--key", "0"},
     .exitCode = 2,
     .line = "there is no UVRA.EXE in %FOLDER%; run uvra in the folder that holds it, or name "
             "that folder with --data DIR",
     .outLine = "Runtime error 002 at 0001:0A3F.\n"},
    {.what = "no store, with a recording, a trace and a screenshot",
     .before = Before::NoStore,
     .arguments = {"--key", "0", "--capture", "fr", "--trace", "t.jsonl", "--screenshot",
                   "100:a.png"},
     .exitCode = 2,
     .line = "there is no UVRA.EXE in %FOLDER%;",
     .outLine = "Runtime error 002 at 0001:0A3F.\n"},
    {.what = "no store, with a GIF and a simulated display",
     .before = Before::NoStore,
     .arguments = {"--key", "0", "--capture", "s.gif", "--display-hz", "60"},
     .exitCode = 2,
     .line = "there is no UVRA.EXE in %FOLDER%;",
     .outLine = "Runtime error 002 at 0001:0A3F.\n"},
    // Stops while the show is blocked, or under way: 255, the recording finished as it is.
    {.what = "SIGTERM while ffmpeg does not read",
     .before = Before::StandInFfmpeg,
     .arguments = {"--key", "3600000", "--capture", "v.mp4"},
     .exitCode = 255,
     .adds = {"ffmpeg-started"},  // no frame was recorded: no file, and a stop says nothing
     .stop = SIGTERM,
     .whenBlocked = true,
     .stopAfter = "ffmpeg-started"},
    {.what = "SIGTERM while the trace's FIFO has no reader",
     .before = Before::TraceFifo,
     .arguments = {"--key", "3600000", "--trace", "t.fifo"},
     .exitCode = 255,
     .line = "t.fifo",
     .stop = SIGTERM,
     .whenBlocked = true},
    {.what = "SIGHUP during a GIF",
     .arguments = {"--key", "3600000", "--capture", "s.gif"},
     .exitCode = 255,
     .adds = {"s.gif"},
     .stop = SIGHUP,
     .stopAfter = "s.gif"},
    // Pictures a hostile or careless user hands over: one line naming the file, nothing written,
    // and a picture declared larger than the limit refused before it takes memory.
    {.what = "a PNG whose image data claims 2 GiB, to uvra-pack",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "x.png", "x.png"},
     .exitCode = 1,
     .line = "x.png is cut short: the file ends before its picture does",
     .packer = true},
    {.what = "a PNG whose image data claims 2 GiB, to --pictures",
     .before = Before::HostilePictures,
     .arguments = {"--pictures", "x.png"},
     .exitCode = 1,
     .line = "x.png is cut short: the file ends before its picture does"},
    {.what = "a PNG cut after 20 bytes",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "p20.png", "a.png"},
     .exitCode = 1,
     .line = "p20.png is cut short: the file ends before its picture does",
     .packer = true},
    {.what = "a PNG declaring 20000x20000",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "big.png", "a.png"},
     .exitCode = 1,
     .line = "big.png: a picture of 20000x20000 pixels, more than uvra-pack takes (at most 12000 "
             "pixels on a side and 100 megapixels)",
     .packer = true,
     .peakKbAtMost = kNoPictureKb},
    {.what = "a 54-byte BMP header declaring 20000x20000",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "a.png", "big.bmp"},
     .exitCode = 1,
     .line = "big.bmp: a picture of 20000x20000 pixels, more than uvra-pack takes",
     .packer = true,
     .peakKbAtMost = kNoPictureKb},
    {.what = "an 18-byte TGA header declaring 20000x20000",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "big.tga", "a.png"},
     .exitCode = 1,
     .line = "big.tga: a picture of 20000x20000 pixels, more than uvra-pack takes",
     .packer = true,
     .peakKbAtMost = kNoPictureKb},
    {.what = "a GIF of a 16000x16000 screen, to --pictures",
     .before = Before::HostilePictures,
     .arguments = {"--pictures", "big.gif", "a.png"},
     .exitCode = 1,
     .line = "big.gif: a picture of 16000x16000 pixels, more than uvra-pack takes",
     .peakKbAtMost = kNoPictureKb},
    {.what = "a BMP cut in half",
     .before = Before::HostilePictures,
     .arguments = {"--out", "o/UVRA.EXE", "cut.bmp", "a.png"},
     .exitCode = 1,
     .line = "cut.bmp is cut short: the file ends before its picture does",
     .packer = true},
    {.what = "a TGA cut in half, to --pictures",
     .before = Before::HostilePictures,
     .arguments = {"--pictures", "a.png", "cut.tga"},
     .exitCode = 1,
     .line = "cut.tga is cut short: the file ends before its picture does"},
    // uvra-pack's outputs: never one file for two, never one written when the other fails, never
    // a store replaced unasked.
    {.what = "the store and the preview one file",
     .before = Before::HostilePictures,
     .arguments = {"--out", "pq/S", "--preview", "pq/./S", "a.png", "a.png"},
     .exitCode = 64,
     .line = "--out pq/S and --preview pq/./S are the same file: name two",
     .packer = true},
    {.what = "a preview that cannot be written, over the store",
     .before = Before::HostilePictures,
     .arguments = {"--force", "--preview", "/proc/p.png", "a.png", "a.png"},
     .exitCode = 1,
     .line = "cannot create a file next to /proc/p.png",
     .packer = true},
    {.what = "a store that is there, without --force",
     .before = Before::HostilePictures,
     .arguments = {"a.png", "a.png"},
     .exitCode = 1,
     .line = "uvra-pack: UVRA.EXE is already there; give --force to replace it",
     .packer = true},
    {.what = "dithering of nan",
     .arguments = {"--dither", "nan", "a.png", "a.png"},
     .exitCode = 64,
     .line = "--dither takes a number from 0 to 1, not 'nan'",
     .packer = true},
    {.what = "dithering of inf",
     .arguments = {"--dither", "inf", "a.png", "a.png"},
     .exitCode = 64,
     .line = "not 'inf'",
     .packer = true},
    {.what = "dithering in hex",
     .arguments = {"--dither", "0x1", "a.png", "a.png"},
     .exitCode = 64,
     .line = "not '0x1'",
     .packer = true},
    // A stop while --pictures packs ends the packing at once; its folder goes.
    {.what = "SIGTERM while --pictures packs",
     .before = Before::HostilePictures,
     .arguments = {"--pictures", "large.png", "a.png"},
     .exitCode = 255,
     .stop = SIGTERM,
     .whenBlocked = true},
    // The painter's command line.
    // uvra-paint's command line is refused as uvra's and uvra-pack's are: in words, exit 64.
    {.what = "an option the painter does not know",
     .arguments = {"--sparkle"},
     .exitCode = 64,
     .line = "unknown option --sparkle",
     .painter = true},
    {.what = "the painter's folder without its name",
     .arguments = {"--out-dir"},
     .exitCode = 64,
     .line = "--out-dir wants a value",
     .painter = true},
    {.what = "the painter's pictures into a folder that is not there",
     .arguments = {"--out-dir", "no-such-folder"},
     .exitCode = 1,
     .line = "cannot write 'no-such-folder/picture-1.png'",
     .painter = true},
};

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

// Whether the process sleeps in a call (state S), as one blocked on a pipe or a FIFO does.
bool sleeping(pid_t pid) {
  const std::string text = scratch::readText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = text.rfind(')');
  return close != std::string::npos && text.compare(close, 3, ") S") == 0;
}

// How long the process has waited for a processor while it could run, from the kernel's figures
// (none where the kernel keeps none, or the process is gone): time it waited only because the
// machine is busy, which is no fault of the process.
std::optional<std::chrono::nanoseconds> waitedForAProcessor(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpu = 0;
  long long waiting = 0;
  if (!(in >> onCpu >> waiting)) return std::nullopt;
  return std::chrono::nanoseconds(waiting);
}

// Whether the process has a handler of its own for signal: before, the signal would end it as
// the default does, and say nothing of the show's own stop.
bool catches(pid_t pid, int signal) {
  for (const std::string& line :
       testing_run::readLines("/proc/" + std::to_string(pid) + "/status")) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
  }
  return false;
}

class HostileUseTest : public ::testing::Test {
 protected:
  void prepare(Before before) {
    const fs::path store = folder_ / "UVRA.EXE";
    switch (before) {
      case Before::FifoStore:
        ASSERT_EQ(::mkfifo(store.c_str(), 0644), 0);
        return;
      case Before::DeviceStore:
        fs::create_symlink("/dev/null", store);
        return;
      case Before::NoStore:
        return;
      default:
        testing_run::copyStoreInto(folder_.path());
    }
    if (before == Before::StoreAndFrames) {
      fs::create_directory(folder_ / "fr");
      for (const char* frame : {"000000.png", "000001.png", "000263.png"}) {
        scratch::writeBytes((folder_ / "fr" / frame).string(), kOldFrame);
      }
    }
    if (before == Before::StoreAndLinks) {
      fs::create_hard_link(store, folder_ / "hard.lnk");
      fs::create_symlink("UVRA.EXE", folder_ / "soft.lnk");
    }
    if (before == Before::StandInFfmpeg) {
      fs::create_directory(folder_ / "bin");
      const std::string script = "#!/bin/sh\necho started > ffmpeg-started\nexec sleep 600\n";
      scratch::writeBytes((folder_ / "bin" / "ffmpeg").string(),
                          {reinterpret_cast<const uint8_t*>(script.data()), script.size()});
      fs::permissions(folder_ / "bin" / "ffmpeg", fs::perms::owner_all);
    }
    if (before == Before::TraceFifo) {
      ASSERT_EQ(::mkfifo((folder_ / "t.fifo").c_str(), 0644), 0);
    }
    if (before == Before::FullDisk) {
      // A disk of its own, a few pages, filled to the last byte.
      const fs::path disk = folder_ / "full";
      fs::create_directory(disk);
      if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        unmounted_ = true;
        return;
      }
      std::ofstream filler(disk / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
             filler.flush()) {
      }
    }
    if (before == Before::OddPictures) {
      fs::create_directory(folder_ / "pics");
      ASSERT_EQ(::mkfifo((folder_ / "pic.fifo").c_str(), 0644), 0);
    }
    if (before == Before::HostilePictures) writeHostilePictures();
  }

  void writeHostilePictures() {
    using namespace hostile_pictures;
    fs::create_directory(folder_ / "tmp");
    const auto write = [&](const char* name, std::span<const uint8_t> bytes) {
      scratch::writeBytes((folder_ / name).string(), bytes);
    };
    std::vector<uint8_t> rgb(3 * 64 * 40);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 / 3);
    const auto encoded = [](auto encode) {
      std::vector<uint8_t> out;
      encode(
          [](void* to, void* data, int size) {
            auto& bytes = *static_cast<std::vector<uint8_t>*>(to);
            bytes.insert(bytes.end(), static_cast<uint8_t*>(data),
                         static_cast<uint8_t*>(data) + size);
          },
          &out);
      return out;
    };
    write("a.png", encoded([&](auto f, void* to) {
            stbi_write_png_to_func(f, to, 64, 40, 3, rgb.data(), 192);
          }));
    const std::vector<uint8_t> bmp =
        encoded([&](auto f, void* to) { stbi_write_bmp_to_func(f, to, 64, 40, 3, rgb.data()); });
    const std::vector<uint8_t> tga =
        encoded([&](auto f, void* to) { stbi_write_tga_to_func(f, to, 64, 40, 3, rgb.data()); });
    write("cut.bmp", std::span(bmp).first(bmp.size() / 2));
    write("cut.tga", std::span(tga).first(tga.size() / 2));
    write("x.png", pngClaimingTwoGibibytes());
    const std::vector<uint8_t> header = pngHeader(1, 1);
    write("p20.png", std::span(header).first(20));
    write("big.png", bytesOf({pngHeader(20000, 20000), emptyIdat()}));
    write("big.bmp", bmpHeader(20000, 20000));
    write("big.tga", tgaHeader(20000, 20000));
    write("big.gif", gif(16000, 16000, 2, 2));
    static const std::vector<uint8_t> large = largeGreyPng(10000);  // made once for every row
    write("large.png", large);
  }

  // The store as it was: the build's bytes, or still the FIFO or the device.
  void expectStoreUntouched(Before before) {
    const fs::path store = folder_ / "UVRA.EXE";
    if (before == Before::FifoStore) {
      EXPECT_TRUE(fs::is_fifo(store));
    } else if (before == Before::DeviceStore) {
      EXPECT_TRUE(fs::is_symlink(store));
      EXPECT_TRUE(fs::is_character_file(store));
    } else if (before == Before::NoStore) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(store)));
    } else {
      EXPECT_EQ(scratch::readBytes(store.string()),
                scratch::readBytes((fs::path(UVRA_BUILD_DIR) / "UVRA.EXE").string()));
    }
    if (before == Before::StoreAndFrames) {
      for (const char* frame : {"000000.png", "000001.png", "000263.png"}) {
        EXPECT_EQ(scratch::readBytes((folder_ / "fr" / frame).string()), kOldFrame) << frame;
      }
    }
  }

  void unmount(Before before) {
    if (before == Before::FullDisk && !unmounted_)
      ::umount2((folder_ / "full").c_str(), MNT_DETACH);
  }

  bool unmounted_ = false;  // the full disk could not be mounted: not root
  static constexpr uint8_t kOldFrameBytes[] = {0x89, 'P', 'N', 'G', 'o', 'l', 'd'};
  const std::vector<uint8_t> kOldFrame{std::begin(kOldFrameBytes), std::end(kOldFrameBytes)};
  testing_run::ScratchFolder folder_;
};

TEST_F(HostileUseTest, EachMisuseExitsWithItsCodeAndLineAndLeavesTheFilesAsTheyWere) {
  std::vector<std::string> skipped;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder_.path())) fs::remove_all(entry.path());
    unmounted_ = false;
    prepare(c.before);
    if (HasFatalFailure()) return;
    if (unmounted_) {
      skipped.push_back(c.what);
      continue;
    }
    const std::set<std::string> before = listing(folder_.path());

    std::vector<std::string> arguments;
    const bool show = !c.packer && !c.painter;
    if (show) arguments.push_back("--headless");
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    std::vector<std::string> environment{"PATH=" + (folder_ / "bin").string() + ":" + path};
    if (fs::is_directory(folder_ / "tmp"))
      environment.push_back("TMPDIR=" + (folder_ / "tmp").string());
    const SteadyClock::time_point startedAt = SteadyClock::now();
    std::optional<SteadyClock::time_point> sentAt;
    // How long the stop took the show: from when it was sent to when the show was last seen
    // running, less the time it only waited for a processor meanwhile.
    std::optional<std::chrono::nanoseconds> waitedAtSend;
    SteadyClock::duration stopTook{0};
    const std::string program = c.packer    ? UVRA_PACK_EXECUTABLE
                                : c.painter ? UVRA_PAINT_EXECUTABLE
                                            : UVRA_EXECUTABLE;
    if (!c.pipedInto.empty()) {
      // As a shell runs "uvra ... | reader", the exit code uvra's own.
      arguments.insert(
          arguments.begin(),
          {"-c", "\"$0\" \"$@\" | " + c.pipedInto + "; exit ${PIPESTATUS[0]}", program});
    }
    const auto run = testing_run::runProgram(
        c.pipedInto.empty() ? program : "/bin/bash", arguments, folder_.path(), environment,
        [&](pid_t pid) {
          // A show that hangs, doesn't stop, or never gets to where the stop is sent, fails the
          // row rather than holding the whole test run.
          const auto since = SteadyClock::now() - sentAt.value_or(startedAt);
          if (since > std::chrono::seconds(sentAt ? 10 : 60)) ::kill(pid, SIGKILL);
          if (sentAt) {
            const auto waited = waitedForAProcessor(pid);
            if (!waitedAtSend) {
              stopTook = since;
            } else if (waited) {
              stopTook = since - (*waited - *waitedAtSend);
            }
            return;
          }
          if (!c.stop) return;
          const bool ready =
              catches(pid, *c.stop) && (!c.whenBlocked || sleeping(pid)) &&
              (c.stopAfter.empty() || testing_run::bytesWritten(folder_.path(), c.stopAfter) > 0);
          if (!ready) return;
          waitedAtSend = waitedForAProcessor(pid);
          sentAt = SteadyClock::now();
          if (::kill(pid, *c.stop) != 0) sentAt.reset();
        });

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.stop) {
      EXPECT_TRUE(sentAt.has_value()) << "the show never got to where the stop is sent";
      EXPECT_LT(stopTook, std::chrono::seconds(1)) << "the stop took too long";
    }
    const auto firstLineEnd = run.err.find('\n');
    if (c.line.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(firstLineEnd, std::string::npos) << run.err;
      const std::string first = run.err.substr(0, firstLineEnd);
      EXPECT_EQ(first.rfind(c.packer    ? "uvra-pack: "
                            : c.painter ? "uvra-paint: "
                                        : "uvra: ",
                            0),
                0u)
          << first;
      std::string line = c.line;
      if (const auto at = line.find("%FOLDER%"); at != std::string::npos) {
        line.replace(at, 8, fs::canonical(folder_.path()).string());
      }
      EXPECT_NE(first.find(line), std::string::npos) << first;
      // A bad option adds the usage; everything else is told in the one line.
      const bool badOption = c.exitCode == 64 && run.err.find("usage: uvra") != std::string::npos;
      if (!badOption) {
        EXPECT_EQ(first.size() + 1, run.err.size()) << run.err;
      }
    }
    if (c.peakKbAtMost > 0) {
      EXPECT_LE(run.peakResidentKb, c.peakKbAtMost) << "KiB at most at once";
    }
    if (c.outLine.empty()) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(run.out.rfind(c.outLine, 0), 0u) << run.out;
    }
    if (!c.traceHolds.empty()) {
      EXPECT_NE(scratch::readText((folder_ / "t.jsonl").string()).find(c.traceHolds),
                std::string::npos);
    }

    std::set<std::string> expected = before;
    expected.insert(c.adds.begin(), c.adds.end());
    EXPECT_EQ(listing(folder_.path()), expected);
    unmount(c.before);
    expectStoreUntouched(c.before);
    if (c.before == Before::TraceFifo) {
      EXPECT_TRUE(fs::is_fifo(folder_ / "t.fifo"));
    }
    if (c.before == Before::OddPictures) {
      EXPECT_TRUE(fs::is_fifo(folder_ / "pic.fifo"));
    }
    if (c.stop && *c.stop == SIGHUP) {
      // The GIF was finished: it ends with its trailer.
      const auto gif = scratch::readBytes((folder_ / "s.gif").string());
      EXPECT_TRUE(!gif.empty() && gif.back() == 0x3B) << gif.size() << " bytes";
    }
  }
  if (!skipped.empty()) {
    std::string rows;
    for (const std::string& what : skipped) rows += (rows.empty() ? "" : "; ") + what;
    GTEST_SKIP() << "a small full disk is mounted only as root; skipped: " << rows;
  }
}

// An output named after the store is refused, and the store then still plays the show.
TEST_F(HostileUseTest, AStoreThatAnOutputWouldHaveReplacedStillPlaysTheShow) {
  testing_run::copyStoreInto(folder_.path());
  for (const char* output : {"--trace", "--capture"}) {
    SCOPED_TRACE(output);
    EXPECT_EQ(testing_run::runUvra({"--headless", output, "UVRA.EXE"}, folder_.path()).exitCode,
              64);
    EXPECT_EQ(testing_run::runUvra({"--headless", "--key", "0"}, folder_.path()).exitCode, 0);
  }
}

}  // namespace
