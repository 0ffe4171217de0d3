// The two pictures of a store as the show loads them, on a fresh PC.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace testing_store {

struct Loaded {
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;
  std::array<uint8_t, 768> palette{};
};

// Both records of the store at path as the show loads them.
inline Loaded loadStore(const std::string& path) {
  constexpr uvra::Screen kFirst{0x4000};
  constexpr uvra::Screen kSecond{0x5000};
  uvra::PicturePalette.fill(0);
  pc::MachineConfig config;
  config.echoConsole = false;
  pc::Machine machine(config);
  const pc::ScopedMachine current(machine);
  Loaded loaded;
  EXPECT_EQ(machine.run([&] {
    std::fill_n(uvra::ScreenBytes(kFirst), uvra::kScreenBytes, 0);
    std::fill_n(uvra::ScreenBytes(kSecond), uvra::kScreenBytes, 0);
    uvra::LoadPicture(path, uvra::kFirstRecordOffset, kFirst);
    uvra::LoadPicture(path, uvra::kSecondRecordOffset, kSecond);
    loaded.first.assign(uvra::ScreenBytes(kFirst), uvra::ScreenBytes(kFirst) + uvra::kScreenBytes);
    loaded.second.assign(uvra::ScreenBytes(kSecond),
                         uvra::ScreenBytes(kSecond) + uvra::kScreenBytes);
  }),
            0)
      << machine.console();
  std::copy(uvra::PicturePalette.begin(), uvra::PicturePalette.end(), loaded.palette.begin());
  return loaded;
}

}  // namespace testing_store
