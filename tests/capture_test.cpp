// Recording the show: the GIF, the PNG frames and the video, held against the machine's clock and
// the trace's account of each refresh.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/gif.h"
#include "host/capture/progress_line.h"
#include "host/capture/scale.h"
#include "host/shared/colour.h"
#include "pc/display_timing.h"
#include "run_program.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 200;
constexpr pc::Picoseconds kPsPerHundredth = 10 * pc::kPsPerMillisecond;

// One refresh's content, as the PC hands it over.
struct Picture {
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  std::array<uint8_t, 768> dac{};

  [[nodiscard]] pc::Frame frame(uint64_t number) const {
    return {number, pc::refreshStart(number), pc::VideoMode::Graphics320, pixels, dac};
  }
  void fillBlock(uint32_t x0, uint32_t y0, uint32_t size, uint8_t index, bool checkered) {
    for (uint32_t y = y0; y < y0 + size; ++y) {
      for (uint32_t x = x0; x < x0 + size; ++x) {
        if (!checkered || (x + y) % 2 == 0) pixels[y * kWidth + x] = index;
      }
    }
  }
};

// A palette in which every entry below 64 has a colour of its own.
std::array<uint8_t, 768> rampPalette() {
  std::array<uint8_t, 768> dac{};
  for (uint32_t k = 0; k < 256; ++k) {
    dac[3 * k] = static_cast<uint8_t>(k % 64);
    dac[3 * k + 1] = static_cast<uint8_t>(k / 4 % 64);
    dac[3 * k + 2] = static_cast<uint8_t>(k * 7 % 64);
  }
  return dac;
}

// The time from the start of refresh `first` to the start of refresh `end`, in hundredths.
uint64_t roundedHundredths(uint64_t first, uint64_t end) {
  return (pc::refreshStart(end) - pc::refreshStart(first) + kPsPerHundredth / 2) / kPsPerHundredth;
}

// A GIF read back whole.
class GifReader {
 public:
  explicit GifReader(const std::string& path) {
    int error = 0;
    gif_.reset(DGifOpenFileName(path.c_str(), &error));
    if (!gif_) throw std::runtime_error("cannot open " + path);
    if (DGifSlurp(gif_.get()) != GIF_OK) throw std::runtime_error("cannot read " + path);
  }
  [[nodiscard]] const GifFileType& file() const { return *gif_; }
  [[nodiscard]] int images() const { return gif_->ImageCount; }
  [[nodiscard]] GraphicsControlBlock control(int image) const {
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif_.get(), image, &gcb);
    return gcb;
  }
  [[nodiscard]] const GifImageDesc& desc(int image) const {
    return gif_->SavedImages[image].ImageDesc;
  }
  // The delays added up, image by image.
  [[nodiscard]] std::vector<uint64_t> runningDelays() const {
    std::vector<uint64_t> totals;
    uint64_t sum = 0;
    for (int i = 0; i < images(); ++i) totals.push_back(sum += control(i).DelayTime);
    return totals;
  }
  // What a viewer shows after each image: 8-bit red, green, blue for every pixel.
  [[nodiscard]] std::vector<std::vector<uint8_t>> playBack() const {
    std::vector<uint8_t> canvas(size_t{3} * gif_->SWidth * gif_->SHeight);
    std::vector<std::vector<uint8_t>> shown;
    for (int i = 0; i < images(); ++i) {
      const SavedImage& image = gif_->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
      const int transparent = control(i).TransparentColor;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const int index = image.RasterBits[y * d.Width + x];
          if (index == transparent) continue;
          uint8_t* to = &canvas[3 * (size_t{uint32_t(d.Top + y)} * gif_->SWidth + d.Left + x)];
          to[0] = map->Colors[index].Red;
          to[1] = map->Colors[index].Green;
          to[2] = map->Colors[index].Blue;
        }
      }
      shown.push_back(canvas);
    }
    return shown;
  }

 private:
  struct Closer {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
  };
  std::unique_ptr<GifFileType, Closer> gif_;
};

// The picture as a recording at scale n shows it: column c shows column c / n, row r row
// r * 200 / (240 n).
std::vector<uint8_t> expectedRgb(const Picture& picture, uint32_t n) {
  std::vector<uint8_t> rgb;
  for (uint32_t r = 0; r < 240 * n; ++r) {
    for (uint32_t c = 0; c < 320 * n; ++c) {
      const uint8_t index = picture.pixels[r * 200 / (240 * n) * kWidth + c / n];
      for (int k = 0; k < 3; ++k) rgb.push_back(pc::dacTo8Bit(picture.dac[3 * index + k]));
    }
  }
  return rgb;
}

// A scratch folder of its own for each test.
class CaptureFolderTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::string file(const std::string& name) const {
    return (scratch_ / name).string();
  }

  scratch::Folder scratch_;
  const fs::path& folder_ = scratch_.path();
};

using GifCaptureTest = CaptureFolderTest;

TEST_F(GifCaptureTest, PlaysBackEachRefreshThatShowsSomethingNew) {
  constexpr uint32_t kScale = 2;
  Picture base;
  base.dac = rampPalette();
  for (uint32_t i = 0; i < pc::kVideoBytes; ++i) {
    base.pixels[i] = static_cast<uint8_t>(10 + (i % kWidth / 16 + i / kWidth / 8 * 3) % 40);
  }
  Picture unusedEntryChanged = base;
  unusedEntryChanged.dac[3 * 200] ^= 1;
  Picture checkered = base;
  checkered.fillBlock(100, 50, 10, 60, true);
  Picture checkerColourChanged = checkered;
  checkerColourChanged.dac[3 * 60 + 1] = 63;
  Picture cleared;
  cleared.dac = base.dac;

  struct Step {
    const Picture* picture;
    bool newImage;  // whether this refresh shows something new
    bool ownTable;  // whether its image carries a colour table of its own
    bool checkerOnly;
  };
  const Step steps[] = {
      {&base, true, false, false},
      {&base, false, false, false},
      {&unusedEntryChanged, false, false, false},
      {&checkered, true, false, true},
      {&checkerColourChanged, true, true, true},
      {&checkered, true, false, true},
      {&cleared, true, false, false},
  };
  const std::string path = file("steps.gif");
  {
    host::GifCapture capture(path, host::CaptureScale(kScale));
    uint64_t number = 1;
    for (const Step& step : steps) capture.refresh(step.picture->frame(number++));
    capture.finish();
  }

  const GifReader gif(path);
  EXPECT_EQ(gif.file().SWidth, 640);
  EXPECT_EQ(gif.file().SHeight, 480);
  const std::vector<std::vector<uint8_t>> shown = gif.playBack();
  const std::vector<uint64_t> totals = gif.runningDelays();
  int image = -1;
  for (size_t s = 0; s < std::size(steps); ++s) {
    SCOPED_TRACE("refresh " + std::to_string(s + 1));
    const Step& step = steps[s];
    if (!step.newImage) continue;
    ++image;
    ASSERT_LT(image, gif.images());
    EXPECT_EQ(gif.desc(image).ColorMap != nullptr, step.ownTable);
    if (step.checkerOnly) {
      // Only the block's rectangle, its unchanged half left transparent.
      const GifImageDesc& d = gif.desc(image);
      EXPECT_EQ((std::array{d.Left, d.Top, d.Width, d.Height}), (std::array{200, 120, 20, 24}));
      EXPECT_NE(gif.control(image).TransparentColor, NO_TRANSPARENT_COLOR);
    }
    EXPECT_TRUE(shown[image] == expectedRgb(*step.picture, kScale));
    // The image lasts until the next new one, or the end of the last refresh.
    uint64_t end = s + 2;
    while (end <= std::size(steps) && !steps[end - 1].newImage) ++end;
    EXPECT_EQ(totals[image], roundedHundredths(1, end));
  }
  EXPECT_EQ(gif.images(), image + 1);
}

TEST_F(GifCaptureTest, DelaysKeepToTheMachineClock) {
  struct Case {
    const char* name;
    uint64_t firstRefresh;
    uint64_t refreshesBetween;  // from one new picture to the next
    int pictures;
  };
  // A GIF delay holds at most 655.35 s; 50,000 refreshes are 713 s.
  constexpr Case kCases[] = {
      {"every refresh new", 1, 1, 300},
      {"every third refresh new, from refresh 1,000", 1'000, 3, 100},
      {"a still longer than one delay holds", 1, 50'000, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Picture pictures[2];
    pictures[1].dac = rampPalette();
    pictures[1].fillBlock(0, 0, 4, 5, false);
    const std::string path = file("clock.gif");
    uint64_t last = 0;
    {
      host::GifCapture capture(path, host::CaptureScale(1));
      for (int k = 0; k < c.pictures; ++k) {
        last = c.firstRefresh + uint64_t(k) * c.refreshesBetween;
        capture.refresh(pictures[k % 2].frame(last));
      }
      capture.finish();
    }
    const GifReader gif(path);
    const std::vector<uint64_t> totals = gif.runningDelays();
    ASSERT_GE(gif.images(), c.pictures);
    for (int k = 0; k + 1 < c.pictures; ++k) {
      if (gif.control(k).DelayTime == 65'535) break;  // the long still goes on in empty frames
      EXPECT_EQ(totals[k], roundedHundredths(c.firstRefresh,
                                             c.firstRefresh + uint64_t(k + 1) * c.refreshesBetween))
          << "image " << k;
    }
    EXPECT_EQ(totals.back(), roundedHundredths(c.firstRefresh, last + 1));
  }
}

// At a frame rate each frame shows the refresh standing at its time (the latest that started at
// or before it), equal neighbours merged; no delay is under 2/100 s, and the last frame lasts to
// the end of the last refresh.
TEST_F(GifCaptureTest, AFrameRateShowsTheRefreshStandingAtEachFrameTime) {
  struct Case {
    uint32_t fps;
    uint64_t refreshesBetween;  // from one new picture to the next
    uint16_t shortestDelay;     // in hundredths
  };
  constexpr Case kCases[] = {{35, 1, 2}, {50, 1, 2}, {20, 1, 5}, {35, 3, 2}, {1, 1, 100}};
  constexpr uint64_t kRefreshes = 301;
  // Picture p: a block that moves on by one place with each new picture.
  const auto pictureOf = [](uint64_t p) {
    Picture picture;
    picture.dac = rampPalette();
    picture.fillBlock(uint32_t(p % 80 * 4), uint32_t(p / 80 * 4), 4, 5, false);
    return picture;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps, a new picture every " +
                 std::to_string(c.refreshesBetween) + " refreshes");
    const std::string path = file("rate.gif");
    {
      host::GifCapture capture(path, host::CaptureScale(1), host::FrameRate{c.fps, 1});
      for (uint64_t n = 1; n <= kRefreshes; ++n) {
        capture.refresh(pictureOf((n - 1) / c.refreshesBetween).frame(n));
      }
      capture.finish();
    }
    // The pictures at the frame times k / fps from the first refresh on, for the frames that end
    // before the last refresh does, equal neighbours as one.
    const pc::Picoseconds origin = pc::refreshStart(1);
    const pc::Picoseconds span = pc::refreshStart(kRefreshes + 1) - origin;
    std::vector<uint64_t> pictures;
    for (uint64_t k = 0; (k + 1) * pc::kPsPerSecond / c.fps <= span; ++k) {
      const pc::Picoseconds at = origin + (k * pc::kPsPerSecond + c.fps - 1) / c.fps;
      const uint64_t p = (pc::refreshAt(at) - 1) / c.refreshesBetween;
      if (pictures.empty() || pictures.back() != p) pictures.push_back(p);
    }
    const GifReader gif(path);
    ASSERT_EQ(gif.images(), static_cast<int>(pictures.size()));
    const std::vector<std::vector<uint8_t>> shown = gif.playBack();
    uint16_t shortest = 65'535;
    for (size_t j = 0; j < pictures.size(); ++j) {
      SCOPED_TRACE("image " + std::to_string(j));
      shortest = std::min(shortest, static_cast<uint16_t>(gif.control(int(j)).DelayTime));
      EXPECT_TRUE(shown[j] == expectedRgb(pictureOf(pictures[j]), 1));
    }
    EXPECT_GE(shortest, c.shortestDelay);
    EXPECT_EQ(gif.runningDelays().back(), roundedHundredths(1, kRefreshes + 1));
  }
}

TEST_F(GifCaptureTest, ScalesTo4By3WithWholeRowsRepeated) {
  Picture picture;
  picture.dac = rampPalette();
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) picture.pixels[y * kWidth + x] = uint8_t(x + 3 * y);
  }
  constexpr uint32_t kScales[] = {1, 2, 3};
  for (const uint32_t n : kScales) {
    SCOPED_TRACE("scale " + std::to_string(n));
    const std::string path = file("scaled.gif");
    {
      host::GifCapture capture(path, host::CaptureScale(n));
      capture.refresh(picture.frame(1));
      capture.finish();
    }
    const GifReader gif(path);
    ASSERT_EQ(gif.file().SWidth, int(320 * n));
    ASSERT_EQ(gif.file().SHeight, int(240 * n));
    const GifByteType* raster = gif.file().SavedImages[0].RasterBits;
    int wrong = 0;
    for (uint32_t r = 0; r < 240 * n; ++r) {
      for (uint32_t c = 0; c < 320 * n; ++c) {
        wrong += raster[r * 320 * n + c] != picture.pixels[r * 200 / (240 * n) * kWidth + c / n];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The real executable, run headless in the build folder with a short key script.
class ShowCaptureTest : public CaptureFolderTest {
 protected:
  struct Refresh {
    uint64_t timeUs;
    uint32_t crc;
  };

  // Runs uvra in the build folder, where the store lies, with args (and, when given, the
  // environment's NAME=VALUE words); returns its exit code.
  int runShow(const std::string& args, const std::string& environment = "") {
    std::vector<std::string> arguments = {"--headless", "--seed", "7", "--key", "3000"};
    for (std::string& word : scratch::words(args)) arguments.push_back(std::move(word));
    const testing_run::Outcome run = testing_run::runProgram(
        UVRA_EXECUTABLE, arguments, UVRA_BUILD_DIR, scratch::words(environment));
    output_ = run.out + run.err;
    return run.exitCode;
  }
  [[nodiscard]] const std::string& output() const { return output_; }
  [[nodiscard]] static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The trace's Refresh entries in order.
  [[nodiscard]] std::vector<Refresh> refreshes(const std::string& tracePath) const {
    std::vector<Refresh> out;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"op\":\"Refresh\"") == std::string::npos) continue;
      const size_t crcAt = line.find("\"crc32\":\"") + 9;
      out.push_back({std::stoull(line.substr(5)),
                     static_cast<uint32_t>(std::stoul(line.substr(crcAt, 8), nullptr, 16))});
    }
    return out;
  }
  static bool haveProgram(const char* name) { return testing_run::findOnPath(name).has_value(); }

  std::string output_;  // what the last run wrote to standard output and standard error
};

TEST_F(ShowCaptureTest, GifLastsAsLongAsTheShow) {
  struct Case {
    const char* options;
    int shortestDelay;  // in hundredths
  };
  // Browsers play a delay under two hundredths as ten; a GIF keeps clear of that at 35 frames a
  // second by default, and at any rate up to 50.
  constexpr Case kCases[] = {{"", 2}, {"--capture-fps 50", 2}, {"--capture-fps 20", 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(runShow("--trace '" + file("t.jsonl") + "' --capture '" + file("show.gif") + "' " +
                      c.options),
              0)
        << output();
    const std::vector<Refresh> traced = refreshes(file("t.jsonl"));
    ASSERT_FALSE(traced.empty());
    const GifReader gif(file("show.gif"));
    EXPECT_EQ(gif.file().SWidth, 320);
    EXPECT_EQ(gif.file().SHeight, 240);
    EXPECT_LT(gif.images(), static_cast<int>(traced.size()));  // unchanged refreshes were merged
    int shortest = 65'535;
    for (int i = 0; i < gif.images(); ++i) shortest = std::min(shortest, gif.control(i).DelayTime);
    EXPECT_EQ(shortest, c.shortestDelay);
    const int64_t gifUs = static_cast<int64_t>(gif.runningDelays().back()) * 10'000;
    EXPECT_LE(std::abs(gifUs - static_cast<int64_t>(traced.back().timeUs)), 10'000)
        << "the GIF lasts " << gifUs << " us";
  }
}

TEST_F(ShowCaptureTest, PngFramesAreTheTracedRefreshes) {
  const std::string frames = file("frames") + "/";
  ASSERT_EQ(runShow("--trace '" + file("t.jsonl") + "' --capture '" + frames + "'"), 0) << output();
  const std::vector<Refresh> traced = refreshes(file("t.jsonl"));
  ASSERT_FALSE(traced.empty());
  size_t pngs = 0;
  for (const auto& entry : fs::directory_iterator(frames)) pngs += entry.is_regular_file();
  EXPECT_EQ(pngs, traced.size());
  for (size_t k = 0; k < traced.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.png", k);
    SCOPED_TRACE(name);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string path = frames + name;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    ASSERT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<uint8_t> indices(PNG_IMAGE_SIZE(image));
    std::vector<uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, indices.data(), 0, colours.data()), 0);
    ASSERT_EQ(image.colormap_entries, 256u);
    for (uint8_t& c : colours) c = static_cast<uint8_t>(c >> 2);  // back to the DAC's 6 bits
    uLong crc = crc32(0, indices.data(), static_cast<uInt>(indices.size()));
    crc = crc32(crc, colours.data(), static_cast<uInt>(colours.size()));
    EXPECT_EQ(static_cast<uint32_t>(crc), traced[k].crc);
  }
}

TEST_F(ShowCaptureTest, VideoHasAFrameForEachRefresh) {
  if (!haveProgram("ffmpeg") || !haveProgram("ffprobe")) GTEST_SKIP() << "needs ffmpeg";
  constexpr const char* kVideos[] = {"show.mkv", "show.mp4"};
  for (const char* video : kVideos) {
    SCOPED_TRACE(video);
    ASSERT_EQ(runShow("--trace '" + file("t.jsonl") + "' --capture '" + file(video) +
                      "' --capture-scale 1"),
              0)
        << output();
    EXPECT_EQ(output(), "");  // ffmpeg kept quiet
    const testing_run::Outcome probe = testing_run::runProgram(
        *testing_run::findOnPath("ffprobe"),
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,width,height", "-of", "csv=p=0", file(video)},
        folder_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const std::string expected = "320,240," + std::to_string(refreshes(file("t.jsonl")).size());
    EXPECT_EQ(probe.out, expected + "\n");
  }
}

TEST_F(ShowCaptureTest, RefusesBeforeTheShowInOneLine) {
  struct Case {
    const char* name;
    const char* capture;
    const char* options;
    bool withoutFfmpeg;  // run with a PATH on which nothing is found
    const char* says;
    int exitCode = 1;  // 64, a bad command line, adds the usage line
  };
  constexpr Case kCases[] = {
      {"a video without ffmpeg", "show.mkv", "", true, "ffmpeg is not installed"},
      {"a kind of file it can't write", "show.bmp", "", false, "cannot tell how to record"},
      {"a frame rate for PNG frames", "frames/", "--capture-fps 35", false,
       "--capture-fps is for a GIF", 64},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(folder_ / "empty");
    const std::string environment =
        c.withoutFfmpeg ? "PATH='" + (folder_ / "empty").string() + "'" : "";
    fs::remove(file("t.jsonl"));
    EXPECT_EQ(runShow("--trace '" + file("t.jsonl") + "' --capture '" + file(c.capture) + "' " +
                          c.options,
                      environment),
              c.exitCode);
    const std::string said = output();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // One line; a refused command line adds the usage after it.
    const std::string rest = said.substr(said.find('\n') + 1);
    EXPECT_EQ(c.exitCode == 64 ? rest.rfind("usage: uvra", 0) : rest.size(), 0u) << said;
    EXPECT_TRUE(refreshes(file("t.jsonl")).empty());  // the show never started
  }
}

TEST_F(ShowCaptureTest, FfmpegFailingIsOneClearLine) {
  // An ffmpeg that reads no frame: the show's next frame finds the pipe broken.
  const fs::path fake = folder_ / "bin" / "ffmpeg";
  fs::create_directories(fake.parent_path());
  std::ofstream(fake) << "#!/bin/sh\necho 'Unknown encoder libx264' >&2\nexit 3\n";
  fs::permissions(fake, fs::perms::owner_all);
  EXPECT_EQ(
      runShow("--capture '" + file("show.mkv") + "'", "PATH='" + fake.parent_path().string() + "'"),
      1);
  const std::string said = output();
  EXPECT_NE(said.find("ffmpeg stopped taking frames"), std::string::npos) << said;
  EXPECT_NE(said.find("exit code 3: Unknown encoder libx264"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A recording's progress: on a terminal, after its first second, one line rewritten in place
// (never a line break) at most ten times a second, cleared at the end; elsewhere nothing at all.
TEST(ProgressLineTest, ATerminalGetsOneLineRewrittenInPlaceAndAnythingElseNothing) {
  struct Step {
    int atMs;          // wall time since the recording began
    uint64_t shownMs;  // machine time recorded
    const char* adds;  // what the terminal gets, "" for nothing
  };
  constexpr Step kSteps[] = {
      {0, 0, ""},
      {900, 14'000, ""},  // the first second is silent
      {1'000, 15'000, "\ruvra: recording r.mp4: 15.0 s of the show, 3 frames\033[K"},
      {1'050, 15'700, ""},  // too soon after the last
      {1'200, 17'290, "\ruvra: recording r.mp4: 17.2 s of the show, 3 frames\033[K"},
  };
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a file");
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::tmpfile(), &std::fclose);
    std::chrono::steady_clock::time_point now{};
    const auto begun = now;
    std::string expected;
    {
      host::ProgressLine line("r.mp4", out.get(), terminal, [&now] { return now; });
      for (const Step& step : kSteps) {
        now = begun + std::chrono::milliseconds(step.atMs);
        line.update(step.shownMs * pc::kPsPerMillisecond, 3);
        if (terminal) expected += step.adds;
      }
    }
    if (terminal) expected += "\r\033[K";
    std::rewind(out.get());
    std::string written;
    for (int c = std::fgetc(out.get()); c != EOF; c = std::fgetc(out.get())) {
      written += static_cast<char>(c);
    }
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
