// The CRC-32 of the trace's checksums (the one of zip and PNG). Where the build has a library
// that folds it by carry-less multiplication, that; else, as in the browser, the PC's own
// table-driven code, so that the PC needs no library where there is none.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

// The CRC-32 (reflected polynomial EDB88320h) of bytes, continuing from the CRC of the bytes
// before them (0 to start).
[[nodiscard]] uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// The same CRC by the table-driven code alone, whichever crc32 takes: what the fast one is
// checked against.
[[nodiscard]] uint32_t tableCrc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace pc
