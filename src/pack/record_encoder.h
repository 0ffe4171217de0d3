// Codes one picture as a picture record: title, palette block, markers, layout and the
// run-length coded pixels, each part as small as the format allows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pack/png_reader.h"
#include "picture/store_format.h"

namespace pack {

// Room for record 1: it must end where record 2 starts.
inline constexpr uint32_t kFirstRecordRoom = uvra::kSecondRecordOffset - uvra::kFirstRecordOffset;

inline constexpr std::string_view kFirstTitle = "Uvra part 1";   // record 1, with the palette
inline constexpr std::string_view kSecondTitle = "Uvra part 2";  // record 2, without

enum class Layout : uint8_t {
  Rows = 1,     // pixel j at column j mod 320 of row j div 320
  Columns = 2,  // pixel j at row j mod 200 of column j div 200
};

struct Markers {
  uint8_t byteRun = 0;  // starts a run with a one-byte count
  uint8_t wordRun = 0;  // starts a run with a two-byte count; equal to byteRun: no word runs
  friend bool operator==(const Markers&, const Markers&) = default;
};

// The 320 x 200 pixels (row by row) in the order the layout codes them.
[[nodiscard]] std::vector<uint8_t> inLayoutOrder(std::span<const uint8_t> pixels, Layout layout);

// The markers that code these pixels in the fewest bytes: colours they never use where there
// are such, else the colours whose pixels cost least as runs.
[[nodiscard]] Markers chooseMarkers(std::span<const uint8_t> ordered);

// The pixels as items: literals, byte runs and word runs, the fewest bytes for these markers.
[[nodiscard]] std::vector<uint8_t> packPixels(std::span<const uint8_t> ordered, Markers markers);

// The palette block: 256 entries, a grey (red = green = blue) as the one byte 100 + its value,
// any other entry as red, green, blue.
[[nodiscard]] std::vector<uint8_t> paletteBlock(const Palette6& palette);

// A whole record for a 320 x 200 picture; with no palette the record carries none.
[[nodiscard]] std::vector<uint8_t> encodeRecord(std::string_view title, const Palette6* palette,
                                                Layout layout, std::span<const uint8_t> pixels);

}  // namespace pack
