// Recording the show: the GIF, the PNG frames and the video, held against the machine's clock and
// the trace's account of each refresh.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture_scale.h"
#include "host/png_writer.h"
#include "pc/display_timing.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 200;

// A folder of its own for each test, in the build folder.
class CaptureFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(UVRA_BUILD_DIR) / "capture_test" /
              (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  [[nodiscard]] std::string file(const std::string& name) const {
    return (folder_ / name).string();
  }

  fs::path folder_;
};

// The real executable, run headless in the build folder with a short key script.
class ShowCaptureTest : public CaptureFolderTest {
 protected:
  struct Refresh {
    uint64_t timeUs;
    uint32_t crc;
  };

  // Runs uvra with args (and, when given, environment in front); returns its exit code.
  int runShow(const std::string& args, const std::string& environment = "") {
    const std::string command = "cd '" + std::string(UVRA_BUILD_DIR) + "' && " + environment +
                                " '" + UVRA_EXECUTABLE + "' --headless --seed 7 --key 3000 " +
                                args + " >'" + file("output.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[nodiscard]] std::string output() const { return read(file("output.txt")); }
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
};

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

TEST_F(ShowCaptureTest, RefusesBeforeTheShowInOneLine) {
  struct Case {
    const char* name;
    const char* capture;
    bool withoutFfmpeg;  // run with a PATH on which nothing is found
    const char* says;
  };
  constexpr Case kCases[] = {
      {"a kind of file it can't write", "show.bmp", false, "cannot tell how to record"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(folder_ / "empty");
    const std::string environment =
        c.withoutFfmpeg ? "PATH='" + (folder_ / "empty").string() + "'" : "";
    fs::remove(file("t.jsonl"));
    EXPECT_EQ(runShow("--trace '" + file("t.jsonl") + "' --capture '" + file(c.capture) + "'",
                      environment),
              1);
    const std::string said = output();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(refreshes(file("t.jsonl")).empty());  // the show never started
  }
}

}  // namespace
