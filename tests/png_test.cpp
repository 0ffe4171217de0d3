// The one PNG writer's files: a write that fails says why, and takes away only a file it cut
// short itself, never a device it was pointed at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "png/writer.h"

namespace {

TEST(PngTest, AWriteOntoAFullDeviceSaysSoAndLeavesTheDevice) {
  const std::string device = "/dev/full";
  struct stat before {};
  if (::stat(device.c_str(), &before) != 0 || !S_ISCHR(before.st_mode)) {
    GTEST_SKIP() << device << " is not here";
  }
  const std::vector<uint8_t> pixels(320 * 200, 7);
  const std::array<uint8_t, 768> palette{};
  EXPECT_EQ(png::write(device, {320, 200, pixels, palette}, png::Compression::Fast),
            "No space left on device");
  struct stat after {};
  ASSERT_EQ(::stat(device.c_str(), &after), 0) << device << " was removed";
  EXPECT_TRUE(S_ISCHR(after.st_mode));
}

}  // namespace
