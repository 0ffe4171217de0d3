#include "transitions/reveal.h"

#include <cstring>

#include "video/adapter.h"
#include "video/drawing_trace.h"
#include "video/lines.h"

namespace uvra {
namespace {

constexpr int16_t kFoldHeight = 30;             // the fold height of kind 9
constexpr uint16_t kInterleaveDelay = 10;       // closes every pass of kinds 1 and 2
constexpr uint16_t kClockDelay = 15;            // opens every line of kind 6
constexpr uint16_t kBlindsDelay = 150;          // closes every pass of kind 7
constexpr uint16_t kFoldGrowDelay = 150;        // opens every pass of kind 9's first phase
constexpr uint16_t kFoldTravelDelay = 5;        // in every pass of kind 9's second phase
constexpr uint16_t kFoldRunOutDelay = 50;       // in every pass of kind 9's third phase
constexpr uint16_t kBarsDelay = 15;             // follows every pair of spans of kind 10
constexpr int kBlindBands = 10;                 // kind 7: the screen as ten bands
constexpr int kBlindBandRows = 20;              // of 20 rows each
constexpr int kBarColumns = 40;                 // kind 10: the screen as eight bars of 40 columns
constexpr uint16_t kQuadrantPasses = 160;       // kind 11's passes
constexpr uint16_t kQuadrantRowsPerPass = 100;  // kind 11: c = 100 i div 159
constexpr uint16_t kQuadrantPassDivisor = 159;

// Every coordinate the kinds form lies on the screen, so it fits the primitives' 16 bits.
constexpr int16_t At(int value) {
  return static_cast<int16_t>(value);
}

// Kind 1: column 2i from the left edge and column 319 - 2i from the right, top to bottom, in
// pass i = 0 to 159.
void InterleavedColumns(Screen source, Screen destination) {
  for (int i = 0; i <= 159; ++i) {
    WaitRetrace();
    CopyLine(At(2 * i), 0, At(2 * i), 199, source, destination);
    CopyLine(At(319 - 2 * i), 0, At(319 - 2 * i), 199, source, destination);
    SpinDelay(kInterleaveDelay);
  }
}

// Kind 2: row 2i from the top and row 199 - 2i from the bottom, left to right, in pass i = 0 to
// 99.
void InterleavedRows(Screen source, Screen destination) {
  for (int i = 0; i <= 99; ++i) {
    WaitRetrace();
    CopyLine(0, At(2 * i), 319, At(2 * i), source, destination);
    CopyLine(0, At(199 - 2 * i), 319, At(199 - 2 * i), source, destination);
    SpinDelay(kInterleaveDelay);
  }
}

// Kind 3: pass i copies source row i onto rows 199 up to i; the picture grows from the top with
// its newest row stretched to the bottom edge.
void StretchDown(Screen source, Screen destination) {
  for (int i = 0; i <= 199; ++i) {
    for (int j = 199; j >= i; --j) CopyRow(At(i), source, At(j), destination);
  }
}

// Kind 4: pass i = 199 down to 0 copies source row i onto rows 0 down to i; the picture grows
// from the bottom with its newest row stretched to the top edge.
void StretchUp(Screen source, Screen destination) {
  for (int i = 199; i >= 0; --i) {
    for (int j = 0; j <= i; ++j) CopyRow(At(i), source, At(j), destination);
  }
}

// Kind 5: pass i = 100 to 199 stretches source rows i and 199 - i from both edges towards the
// middle; the picture opens from the middle outwards.
void StretchFromMiddle(Screen source, Screen destination) {
  for (int i = 100; i <= 199; ++i) {
    for (int j = 199; j >= i; --j) {
      CopyRow(At(i), source, At(j), destination);
      CopyRow(At(199 - i), source, At(199 - j), destination);
    }
  }
}

// Kind 6: 1,040 lines from the centre (160, 100) out to the border, turning clockwise once from
// the top centre; together they pass through every pixel.
void ClockWipe(Screen source, Screen destination) {
  const auto line = [&](int ex, int ey) {
    SpinDelay(kClockDelay);
    CopyLine(160, 100, At(ex), At(ey), source, destination);
  };
  for (int x = 160; x <= 319; ++x) line(x, 0);
  for (int y = 0; y <= 199; ++y) line(319, y);
  for (int x = 319; x >= 0; --x) line(x, 199);
  for (int y = 199; y >= 0; --y) line(0, y);
  for (int x = 0; x <= 159; ++x) line(x, 0);
}

// Kind 7: pass i = 0 to 19 copies row i of each of the ten bands of 20 rows.
void Blinds(Screen source, Screen destination) {
  for (int i = 0; i < kBlindBandRows; ++i) {
    WaitRetrace();
    for (int b = 0; b < kBlindBands; ++b) {
      const int16_t row = At(kBlindBandRows * b + i);
      CopyRow(row, source, row, destination);
    }
    SpinDelay(kBlindsDelay);
  }
}

}  // namespace

void Reveal(Screen source, Screen destination, uint8_t kind) {
  TraceDrawing("Reveal", {{"kind", kind}});
  switch (kind) {
    case 1:
      InterleavedColumns(source, destination);
      break;
    case 2:
      InterleavedRows(source, destination);
      break;
    case 3:
      StretchDown(source, destination);
      break;
    case 4:
      StretchUp(source, destination);
      break;
    case 5:
      StretchFromMiddle(source, destination);
      break;
    case 6:
      ClockWipe(source, destination);
      break;
    case 7:
      Blinds(source, destination);
      break;
    case 8:
      RevealSlide(source, destination);
      break;
    case 9:
      RevealFold(source, destination, kFoldHeight);
      break;
    case 10:
      RevealBars(source, destination);
      break;
    case 11:
      RevealQuadrants(source, destination);
      break;
    default:
      break;  // any other kind does nothing
  }
}

void RevealSlide(Screen source, Screen destination) {
  const uint8_t* from = ScreenBytes(source);
  uint8_t* to = ScreenBytes(destination);
  for (int k = 1; k <= kScreenHeight; ++k) {
    // The top k source rows onto the bottom k destination rows, as two-byte moves in increasing
    // order of offset.
    const auto bytes = static_cast<uint16_t>(kScreenWidth * k);
    const auto offset = static_cast<uint16_t>(kScreenBytes - bytes);
    for (uint16_t n = 0; n < bytes; n += 2) {
      uint16_t pair;
      std::memcpy(&pair, from + n, sizeof pair);
      std::memcpy(to + offset + n, &pair, sizeof pair);
    }
    ChargeScreenMove(source, destination, bytes);
  }
}

void RevealFold(Screen source, Screen destination, int16_t height) {
  const int h = height;
  // To copy row a to row b.
  const auto copyRow = [&](int a, int b) { CopyRow(At(a), source, At(b), destination); };
  // The fold grows: after pass i, rows 0 to i mirror source rows about row i + 1.
  for (int i = 0; i <= h - 1; ++i) {
    SpinDelay(kFoldGrowDelay);
    for (int j = 0; j <= i; ++j) copyRow(2 * i + 2 - j, j);
  }
  // The fold travels: row j gets its own source row, then the fold moves onto rows j + 1 to
  // j + h, mirrored about row j + h, from the start of a retrace.
  for (int j = 0; j <= 198 - 2 * h; ++j) {
    copyRow(j, j);
    SpinDelay(kFoldTravelDelay);
    WaitRetrace();
    for (int k = 1; k <= h; ++k) copyRow(j + 2 * h - k, j + k);
  }
  // The fold runs out: its top edge moves down a row every pass, its bottom edge every second
  // pass, showing the bottom source rows from 198 upwards.
  for (int i = 0; i <= 2 * h; ++i) {
    for (int k = 0; k <= h - i / 2; ++k) copyRow(198 - k, 198 - 2 * h + i + k);
    SpinDelay(kFoldRunOutDelay);
    copyRow(198 - 2 * h + i, 198 - 2 * h + i);
  }
}

void RevealBars(Screen source, Screen destination) {
  for (int i = 0; i <= 199; ++i) {
    for (int p = 0; p <= 3; ++p) {
      const int x = 2 * kBarColumns * p;
      // Row i of the even bar 2p, then row 199 - i of the odd bar 2p + 1.
      CopySpan(At(x), At(x + 39), At(i), source, At(x), At(i), destination);
      CopySpan(At(x + 40), At(x + 79), At(199 - i), source, At(x + 40), At(199 - i), destination);
      SpinDelay(kBarsDelay);
    }
  }
}

void RevealQuadrants(Screen source, Screen destination) {
  // The row count of the regions, one pass behind: pass i uses the c worked out in pass i - 1.
  uint16_t c = 0;
  for (uint16_t i = 0; i < kQuadrantPasses; ++i) {
    for (uint16_t j = 0; j <= c; ++j) {
      CopySpan(At(159 - i), 159, At(99 - c + j), source, 0, At(j), destination);
      CopySpan(159, At(159 + i), At(99 - c + j), source, At(318 - i), At(j), destination);
      CopySpan(At(159 - i), 159, At(99 + c - j), source, 0, At(198 - j), destination);
      CopySpan(159, At(159 + i), At(99 + c - j), source, At(318 - i), At(198 - j), destination);
    }
    // In 16-bit unsigned arithmetic; 100 x 159 stays below 65,536.
    c = static_cast<uint16_t>(static_cast<uint16_t>(kQuadrantRowsPerPass * i) /
                              kQuadrantPassDivisor);
  }
}

}  // namespace uvra
