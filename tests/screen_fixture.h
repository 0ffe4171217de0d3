// Two screens of the heap with known, unlike contents, for tests of the drawing operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc_fixture.h"
#include "video/screens.h"

namespace testing_pc {

using Pixels = std::vector<uint8_t>;

// A byte that looks random for each offset, so that no two rows or columns of a painted screen
// are alike and a pixel copied to the wrong place shows.
inline uint8_t PatternByte(uint32_t offset) {
  uint32_t v = (offset + 1) * 0x9E3779B1u;
  v ^= v >> 15;
  v *= 0x85EBCA77u;
  v ^= v >> 13;
  return static_cast<uint8_t>(v);
}

// What a screen holds now.
inline Pixels BytesOf(uvra::Screen screen) {
  const uint8_t* bytes = uvra::ScreenBytes(screen);
  return Pixels(bytes, bytes + uvra::kScreenBytes);
}

inline int OffsetOf(int x, int y) {
  return y * uvra::kScreenWidth + x;
}

// Equal screens, or where the first difference lies and how many pixels differ.
inline ::testing::AssertionResult SamePixels(const Pixels& actual, const Pixels& expected) {
  int differing = 0;
  int first = -1;
  for (int o = 0; o < uvra::kScreenBytes; ++o) {
    if (actual[o] == expected[o]) continue;
    if (first < 0) first = o;
    ++differing;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at (" << first % uvra::kScreenWidth << ", "
         << first / uvra::kScreenWidth << "): " << int{actual[first]} << " where "
         << int{expected[first]} << " was expected";
}

// A fresh PC with two screens of its own: the source painted with the pattern, the destination
// (and the display) with its complement, so that every destination pixel differs from the source
// pixel at its place until it is copied.
class ScreenTest : public PcTest {
 protected:
  ScreenTest() {
    uvra::InitScreens();
    uvra::AllocateScreens(2);
    source_ = uvra::ScreenTable.handle[1];
    destination_ = uvra::ScreenTable.handle[2];
    Paint(source_, 0x00);
    Paint(destination_, 0xFF);
    Paint(uvra::DisplayScreen, 0xFF);
    observer_.events.clear();
  }

  static void Paint(uvra::Screen screen, uint8_t flip) {
    uint8_t* bytes = uvra::ScreenBytes(screen);
    for (uint32_t o = 0; o < uvra::kScreenBytes; ++o) bytes[o] = PatternByte(o) ^ flip;
  }

  uvra::Screen source_;
  uvra::Screen destination_;
};

}  // namespace testing_pc
