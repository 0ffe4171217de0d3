// Recordings held against the machine: lossless video against the PNG frames, a video at a rate
// against the display sampler's rule, and a screenshot against the refresh standing at its time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/display_timing.h"
#include "run_program.h"
#include "scratch.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

// A picture of 320 x 240 RGB, as ffmpeg decodes a frame at scale 1.
constexpr size_t kFrameBytes = 320 * 240 * 3;

// Both programs are needed, since ffmpeg decodes the pictures and ffprobe reads times and sizes.
// The tests that decode ask this first and skip themselves when either is missing.
bool haveFfmpeg() {
  return testing_run::findOnPath("ffmpeg") && testing_run::findOnPath("ffprobe");
}

// Where a program is on PATH, as a shell finds it.
std::string onPath(const std::string& name) {
  // A name that is not found comes back as it is, so nothing here reports a missing program;
  // haveFfmpeg() has to be asked before.
  return testing_run::findOnPath(name).value_or(name);
}

// Decodes every frame of input (a video, or a numbered PNG pattern) to RGB.
std::vector<std::string> decodeFrames(const scratch::Folder& folder, const std::string& input) {
  // Every call writes this same file anew (-y lets ffmpeg overwrite it), so the frames are copied
  // into strings before the next call replaces it.
  const fs::path raw = folder / "decoded.rgb";
  const auto run = testing_run::runProgram(
      onPath("ffmpeg"),
      {"-v", "error", "-y", "-i", input, "-f", "rawvideo", "-pix_fmt", "rgb24", raw},
      folder.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string bytes = scratch::readText(raw.string());
  std::vector<std::string> frames;
  // Raw rgb24 has no headers, so frames are told apart by length alone: 460,800 bytes are two
  // frames of 230,400. A picture of any size but 320 x 240 would be cut in the wrong places, and a
  // tail shorter than a frame is dropped.
  for (size_t at = 0; at + kFrameBytes <= bytes.size(); at += kFrameBytes) {
    frames.push_back(bytes.substr(at, kFrameBytes));
  }
  return frames;
}

// Each frame's time in seconds, as ffprobe reads it.
std::vector<double> frameTimes(const scratch::Folder& folder, const std::string& video) {
  const auto run =
      testing_run::runProgram(onPath("ffprobe"),
                              {"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "frame=pts_time", "-of", "csv=p=0", video},
                              folder.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<double> times;
  std::string line;
  // The added newline ends the last line even if ffprobe did not. Commas are dropped so that one
  // trailing a time is no part of the number, and empty lines give no time.
  for (const char c : run.out + "\n") {
    if (c != '\n') {
      if (c != ',') line += c;
      continue;
    }
    if (!line.empty()) times.push_back(std::stod(line));
    line.clear();
  }
  return times;
}

// Runs the short show with options; returns its refreshes' start times in microseconds.
std::vector<uint64_t> runShow(const scratch::Folder& folder, std::vector<std::string> options) {
  const std::string trace = (folder / "t.jsonl").string();
  // The fixed seed and the key at 2,000 ms make each call play the same show, which lets one
  // call's refreshes be held against another call's pictures. The program runs in UVRA_BUILD_DIR,
  // so outputs are named by their path in folder.
  std::vector<std::string> arguments{"--headless", "--seed",  "7",  "--key",
                                     "2000",       "--trace", trace};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto run = testing_run::runUvra(arguments, UVRA_BUILD_DIR);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<uint64_t> refreshes;
  for (const auto& line : testing_trace::readTrace(trace)) {
    // Refreshes are kept in trace order, so entry k belongs to picture k of a recording that has
    // one picture for each refresh.
    if (line.op == "Refresh") refreshes.push_back(line.t);
  }
  return refreshes;
}

// The PNG recording of the same show at scale 1, decoded: one picture for each refresh.
std::vector<std::string> pngRecording(const scratch::Folder& folder) {
  runShow(folder, {"--capture", (folder / "frames").string() + "/", "--capture-scale", "1"});
  return decodeFrames(folder, (folder / "frames" / "%06d.png").string());
}

// Records the show once as PNG frames and once more for each container, then compares the pictures
// byte for byte and the frame times with the trace of the video's own run.
TEST(RecordingTest, ALosslessVideoIsThePngFramesAtTheMachinesTimes) {
  if (!haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  struct Case {
    const char* video;
    double toleranceUs;  // Matroska counts milliseconds; the trace whole microseconds
  };
  // Rounding to whole milliseconds errs by up to 500 us, and the 2 us allowed for the MP4 come on
  // top, which gives 502.
  constexpr Case kCases[] = {{"show.mp4", 2.0}, {"show.mkv", 502.0}};
  const scratch::Folder folder;
  const std::vector<std::string> pngs = pngRecording(folder);
  // Without a lower bound, two empty recordings would agree and the loops below would compare
  // nothing.
  ASSERT_GT(pngs.size(), 100u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.video);
    const std::string video = (folder / c.video).string();
    const std::vector<uint64_t> refreshes =
        runShow(folder, {"--capture", video, "--capture-scale", "1", "--capture-lossless"});
    const std::vector<std::string> frames = decodeFrames(folder, video);
    ASSERT_EQ(frames.size(), pngs.size());
    // Comparing inside ASSERT_TRUE makes a failure print the frame's number rather than two
    // strings of 230,400 bytes.
    for (size_t k = 0; k < frames.size(); ++k) ASSERT_TRUE(frames[k] == pngs[k]) << "frame " << k;
    const std::vector<double> times = frameTimes(folder, video);
    ASSERT_EQ(times.size(), refreshes.size());
    for (size_t k = 0; k < times.size(); ++k) {
      // The video's clock starts at its first frame and the trace's with the machine, so the first
      // refresh's time is taken off.
      ASSERT_NEAR(times[k] * 1e6, static_cast<double>(refreshes[k] - refreshes[0]), c.toleranceUs)
          << "frame " << k;
    }
  }
}

// A video at a rate has round(T x R) frames, frame k showing the refresh that stood at k / R
// from the first refresh on.
TEST(RecordingTest, AVideoAtARateShowsWhatADisplayOfThatRateShows) {
  if (!haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  constexpr const char* kRates[] = {"60", "50", "60000/1001"};
  const scratch::Folder folder;
  const std::vector<std::string> pngs = pngRecording(folder);
  for (const char* rate : kRates) {
    SCOPED_TRACE(rate);
    const std::string video = (folder / "rate.mkv").string();
    const std::vector<uint64_t> refreshes = runShow(
        folder,
        {"--capture", video, "--capture-scale", "1", "--capture-lossless", "--capture-rate", rate});
    // std::stod would stop at the slash and read 60000/1001 as 60,000, so that rate is worked out
    // by hand, about 59.94.
    const double hz = std::string(rate) == "60000/1001" ? 60'000.0 / 1'001.0 : std::stod(rate);
    // A refresh is 800 x 449 dots at 25.175 MHz, about 14.268 ms, and the last one counts in full.
    // 140 refreshes would last 1.9975 s: 119.85 frames at 60 Hz, rounded to 120.
    const double seconds = static_cast<double>(refreshes.size()) * 800.0 * 449.0 / 25'175'000.0;
    const std::vector<std::string> frames = decodeFrames(folder, video);
    ASSERT_EQ(frames.size(), static_cast<size_t>(std::llround(seconds * hz)));
    for (size_t k = 0; k < frames.size(); ++k) {
      const double atUs = static_cast<double>(refreshes[0]) + static_cast<double>(k) * 1e6 / hz;
      // Finds the last refresh begun at or before the frame's moment; the last of the show stands
      // for any later moment. At 60 Hz, counting from 0, frame 5 (83,333 us) shows refresh 5 and
      // frame 6 (100,000 us) shows refresh 7, which began at about 99,877 us, so refresh 6 is
      // never shown.
      size_t standing = 0;
      while (standing + 1 < refreshes.size() &&
             static_cast<double>(refreshes[standing + 1]) <= atUs) {
        ++standing;
      }
      ASSERT_TRUE(frames[k] == pngs[standing])
          << "frame " << k << " should be refresh " << standing;
    }
  }
}

TEST(RecordingTest, AScreenshotIsTheRefreshStandingAtItsTime) {
  if (!haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg to decode";
  const scratch::Folder folder;
  const std::vector<std::string> pngs = pngRecording(folder);
  const std::vector<uint64_t> refreshes = runShow(folder, {});
  constexpr uint64_t kMoments[] = {0, 1'000, 1'500};
  // The seed and key are those of runShow, so the pictures and times gathered above hold for this
  // run too. Scale 1 gives the 320 x 240 that decodeFrames expects.
  std::vector<std::string> arguments{"--headless", "--seed",          "7", "--key",
                                     "2000",       "--capture-scale", "1"};
  for (const uint64_t ms : kMoments) {
    arguments.insert(arguments.end(),
                     {"--screenshot", std::to_string(ms) + ":" +
                                          (folder / (std::to_string(ms) + ".png")).string()});
  }
  const auto run = testing_run::runUvra(arguments, UVRA_BUILD_DIR);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const uint64_t ms : kMoments) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    // Here the moment is on the machine's own clock, not counted from the first refresh. At 0 ms
    // the search stays at the first picture even if that refresh begins later.
    size_t standing = 0;
    while (standing + 1 < refreshes.size() && refreshes[standing + 1] <= ms * 1'000) ++standing;
    const auto shot = decodeFrames(folder, (folder / (std::to_string(ms) + ".png")).string());
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_TRUE(shot[0] == pngs[standing]) << "should be refresh " << standing;
  }
  // Without a size a screenshot is 1600 x 1200, and a frame 30 s in comes from a show that
  // stops there.
  const std::string late = (folder / "late.png").string();
  // Only the size is checked here, so no seed is given. The key at 40 s comes after the
  // screenshot's moment.
  const auto big = testing_run::runUvra(
      {"--headless", "--key", "40000", "--screenshot", "30000:" + late}, UVRA_BUILD_DIR);
  ASSERT_EQ(big.exitCode, 0) << big.err;
  // ffprobe reads the size because decodeFrames would cut a 1600 x 1200 picture into 25 false
  // frames.
  const auto probe = testing_run::runProgram(
      onPath("ffprobe"),
      {"-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", late},
      folder.path());
  EXPECT_EQ(probe.out, "1600,1200\n");
}

// The CRT look drawn on the processor: the same bytes on every run, a lossless video of it its
// PNG frames, and a picture that is not the sharp one.
TEST(RecordingTest, WithTheCrtLookEveryRunIsTheSameAndALosslessVideoIsItsPngFrames) {
  if (!haveFfmpeg()) GTEST_SKIP() << "needs ffmpeg";
  const scratch::Folder folder;
  // The size is set to 320 x 240 so that these frames, too, can be decoded and compared with the
  // sharp ones.
  const std::vector<std::string> crt = {"--capture-size", "320x240", "--capture-look", "crt"};
  // The ending of the name picks the kind of recording: a slash gives a folder of PNG frames, .mkv
  // a video.
  const auto record = [&](const std::string& to, std::vector<std::string> more = {}) {
    std::vector<std::string> options{"--capture", (folder / to).string()};
    options.insert(options.end(), crt.begin(), crt.end());
    options.insert(options.end(), more.begin(), more.end());
    runShow(folder, options);
  };
  record("a/");
  record("b/");
  size_t frames = 0;
  for (const auto& entry : fs::directory_iterator(folder / "a")) {
    // Directory order is unspecified, so each file is paired by name. Whole files are compared,
    // the PNG encoding as well as the pixels.
    const fs::path twin = folder / "b" / entry.path().filename();
    ASSERT_TRUE(scratch::readText(entry.path().string()) == scratch::readText(twin.string()))
        << entry.path().filename();
    ++frames;
  }
  ASSERT_GT(frames, 100u);
  record("crt.mkv", {"--capture-lossless"});
  const std::vector<std::string> pngs = decodeFrames(folder, (folder / "a" / "%06d.png").string());
  const std::vector<std::string> video = decodeFrames(folder, (folder / "crt.mkv").string());
  ASSERT_EQ(video.size(), pngs.size());
  for (size_t k = 0; k < video.size(); ++k) ASSERT_TRUE(video[k] == pngs[k]) << "frame " << k;
  const std::vector<std::string> sharp = pngRecording(folder);
  // The look changes pixels, not the number of refreshes, so frame k is the same moment in both
  // recordings.
  ASSERT_EQ(sharp.size(), pngs.size());
  size_t differing = 0;
  // One differing frame is enough to show that the look was applied at all.
  for (size_t k = 0; k < pngs.size(); ++k) differing += sharp[k] == pngs[k] ? 0 : 1;
  EXPECT_GT(differing, 0u);
}

// Each case must end with exit code 64, name its reason in the first line of standard error, and
// write no file.
TEST(RecordingTest, OptionsThatMakeNoSenseTogetherAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const Case kCases[] = {
      {{"--capture-fps", "20"}, "add --capture PATH"},
      {{"--capture-scale", "2"}, "add --capture PATH"},
      {{"--capture-rate", "60"}, "add --capture PATH"},
      {{"--capture", "show.gif", "--capture-fps", "60"}, "1 to 50"},
      {{"--capture", "show.gif", "--capture-lossless"}, "--capture-lossless is for"},
      {{"--capture", "frames/", "--capture-lossless"}, "--capture-lossless is for"},
      {{"--capture", "show.webm", "--capture-lossless"}, "--capture-lossless is for"},
      {{"--capture", "frames/", "--capture-rate", "60"}, "records every refresh"},
      {{"--capture", "show.mp4", "--capture-size", "1000x1200"}, "--capture-size wants"},
      {{"--capture", "show.mp4", "--capture-from", "5000", "--capture-to", "4000"},
       "--capture-to must come after"},
      {{"--screenshot", "soon.png"}, "--screenshot wants MS:FILE.png"},
  };
  const scratch::Folder folder;
  for (const Case& c : kCases) {
    std::string name;
    for (const std::string& argument : c.arguments) name += argument + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> arguments{"--headless"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = testing_run::runUvra(arguments, folder.path());
    EXPECT_EQ(run.exitCode, 64);
    // Only the first line is searched, so an option's name in any text after it cannot satisfy the
    // check. With no newline, find gives npos and substr takes the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')).find(c.says) != std::string::npos, true)
        << run.err;
    // The program was started in this folder, so relative names such as frames/ would appear here.
    // The cases share it, and each must leave it empty for the next.
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
}

}  // namespace
