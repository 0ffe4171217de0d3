// The CRC-32 of the trace's checksums (the one of zip and PNG), here so that the PC needs no
// library where there is none, as in the browser.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

// The CRC-32 (reflected polynomial EDB88320h) of bytes, continuing from the CRC of the bytes
// before them (0 to start).
[[nodiscard]] uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

}  // namespace pc
