// The block move of screen rows against a reference made a byte at a time through a buffer: every
// width the move splits differently, rows that overlap in either direction, and offsets that wrap
// at the end of a segment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/block_move.h"

namespace {

constexpr size_t kSegmentBytes = 1 << 16;

// Two segments side by side, each byte its own value, and room for a row run past the second.
std::vector<uint8_t> patternedSegments() {
  std::vector<uint8_t> bytes(3 * kSegmentBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 251);
  return bytes;
}

// Each row read whole into a buffer, then written: what a row move through a buffer gives.
void referenceMove(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
                   uint32_t width, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) {
    const std::vector<uint8_t> buffer(fromSegment + from, fromSegment + from + width);
    std::copy(buffer.begin(), buffer.end(), toSegment + to);
    from = static_cast<uint16_t>(from + 320);
    to = static_cast<uint16_t>(to + 320);
  }
}

struct Case {
  const char* name;
  bool sameSegment;
  uint16_t to;
  uint16_t from;
  uint32_t width;
  uint32_t rows;
};

constexpr Case kCases[] = {
    {"one byte", false, 5, 9, 1, 3},
    {"two to seven bytes in two words", false, 1, 2, 3, 2},
    {"eight to fifteen bytes", false, 3, 7, 13, 2},
    {"sixteen bytes", false, 0, 1, 16, 2},
    {"between one and two short blocks", false, 17, 1, 29, 2},
    {"a long block exactly", false, 64, 3, 32, 2},
    {"long blocks and a tail", false, 11, 5, 33, 4},
    {"a whole row", false, 0, 320, 320, 200},
    {"a row but one byte", false, 1, 0, 319, 200},
    {"rows down onto themselves, the destination ahead", true, 64, 0, 320, 199},
    {"rows up onto themselves, the destination behind", true, 0, 5, 320, 199},
    {"a short row onto itself, one byte ahead", true, 1, 0, 15, 3},
    {"a row onto its own place", true, 640, 640, 320, 1},
    {"offsets wrapping at the end of the segment", false, 65'500, 65'400, 300, 3},
};

TEST(BlockMoveTest, RowsLandAsMovedThroughABuffer) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> moved = patternedSegments();
    std::vector<uint8_t> expected = moved;
    const size_t fromAt = c.sameSegment ? 0 : kSegmentBytes;
    pc::moveRows(moved.data(), c.to, moved.data() + fromAt, c.from, c.width, c.rows);
    referenceMove(expected.data(), c.to, expected.data() + fromAt, c.from, c.width, c.rows);
    EXPECT_EQ(moved, expected);
  }
}

}  // namespace
