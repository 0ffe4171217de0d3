// The PC's own CRC-32 gives the checksums zlib gives, so that traces stay comparable.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string_view>
#include <vector>

#include "pc/crc32.h"

namespace {

std::span<const uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

uint32_t zlibCrc(std::span<const uint8_t> bytes, uint32_t crc = 0) {
  return static_cast<uint32_t>(crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(Crc32Test, MatchesZlibFromAnyStartingCrc) {
  std::vector<uint8_t> everyByte(256 * 3);
  for (size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = static_cast<uint8_t>(i * 7);
  struct Case {
    std::span<const uint8_t> bytes;
    uint32_t start;
  };
  const Case kCases[] = {{{}, 0},
                         {bytesOf("123456789"), 0},
                         {bytesOf("a"), 0x12345678},
                         {everyByte, 0},
                         {everyByte, 0xFFFFFFFF}};
  EXPECT_EQ(pc::crc32(bytesOf("123456789")), 0xCBF43926u);  // the published check value
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(pc::crc32(c.bytes, c.start), zlibCrc(c.bytes, c.start));
  }
  // Continuing from the CRC of a first part gives the CRC of the whole.
  const auto whole = std::span<const uint8_t>(everyByte);
  EXPECT_EQ(pc::crc32(whole.subspan(100), pc::crc32(whole.first(100))), zlibCrc(whole));
}

// The eight-byte steps and the byte-wise tail meet at every length and every alignment.
TEST(Crc32Test, MatchesZlibAtEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes(64'000 + 8);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 2'654'435'761u >> 13);
  const auto all = std::span<const uint8_t>(bytes);
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; length <= 40; ++length) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
      ASSERT_EQ(pc::crc32(all.subspan(start, length), 0x9E3779B9u),
                zlibCrc(all.subspan(start, length), 0x9E3779B9u));
    }
    SCOPED_TRACE(testing::Message() << "a whole screen from " << start);
    EXPECT_EQ(pc::crc32(all.subspan(start, 64'000)), zlibCrc(all.subspan(start, 64'000)));
  }
}

// The carry-less folding works in blocks of 16, 64 and more bytes, with loads that need not be
// aligned: every length through several blocks, from aligned and odd starts, gives what the
// table-driven code gives, from a starting CRC too.
TEST(Crc32Test, FastPathMatchesTableCodeAtEveryLengthAndAlignment) {
  alignas(64) std::array<uint8_t, 64 + 300> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 167 + (i >> 3));
  const auto all = std::span<const uint8_t>(bytes);
  for (const size_t start : {0, 1, 3, 7, 13, 16, 33, 63}) {
    for (size_t length = 0; length <= 300; ++length) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
      const auto part = all.subspan(start, length);
      ASSERT_EQ(pc::crc32(part), pc::tableCrc32(part));
      ASSERT_EQ(pc::crc32(part, 0xC0FFEE11u), pc::tableCrc32(part, 0xC0FFEE11u));
    }
  }
}

}  // namespace
