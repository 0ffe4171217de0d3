#include "pc/crc32.h"

#include <array>

#if defined(UVRA_CRC32_ISAL)
#include <dlfcn.h>
#endif

namespace pc {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;  // x^32 + x^26 + ... + 1, bits reversed

// Slicing by sixteen: table k holds the CRC of each byte value followed by k zero bytes, so that
// sixteen bytes fold into the CRC with sixteen independent lookups in place of a chain of them.
using Tables = std::array<std::array<uint32_t, 256>, 16>;

// Made when the first checksum by table is taken rather than stored in the program: sixteen
// kilobytes that would not compress, which the browser's download would otherwise carry, and
// that a run which takes no checksum, or takes them all by the library, never makes.
const Tables& crcTables() {
  static const Tables made = [] {
    Tables tables{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? kPolynomial ^ (c >> 1) : c >> 1;
      tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n) {
      for (size_t k = 1; k < tables.size(); ++k) {
        const uint32_t previous = tables[k - 1][n];
        tables[k][n] = tables[0][previous & 0xFF] ^ (previous >> 8);
      }
    }
    return tables;
  }();
  return made;
}

// Four bytes as the little-endian number they make, whatever the host's byte order.
inline uint32_t littleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint32_t oneByte(const Tables& tables, uint32_t c, uint8_t b) {
  return tables[0][(c ^ b) & 0xFF] ^ (c >> 8);
}

#if defined(UVRA_CRC32_ISAL)
// The library's gzip CRC, which is this one, reflected, with the same inversions in and out.
using GzipCrc = uint32_t (*)(uint32_t crc, const unsigned char* bytes, uint64_t length);

// Loaded when the first checksum is asked for, so that a run that takes none (a plain show,
// --help) neither maps the library nor binds its symbols; nothing where it is not installed,
// and the table-driven code serves.
GzipCrc gzipCrc() {
  static const GzipCrc crc = []() -> GzipCrc {
    void* library = ::dlopen(UVRA_CRC32_ISAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<GzipCrc>(::dlsym(library, "crc32_gzip_refl"));
  }();
  return crc;
}
#endif

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
#if defined(UVRA_CRC32_ISAL)
  if (const GzipCrc gzip = gzipCrc()) return gzip(crc, bytes.data(), bytes.size());
#endif
  return tableCrc32(bytes, crc);
}

uint32_t tableCrc32(std::span<const uint8_t> bytes, uint32_t crc) {
  const Tables& tables = crcTables();
  uint32_t c = ~crc;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 16; left -= 16, p += 16) {
    const uint32_t a = littleEndian32(p) ^ c;
    const uint32_t b = littleEndian32(p + 4);
    const uint32_t d = littleEndian32(p + 8);
    const uint32_t e = littleEndian32(p + 12);
    c = tables[15][a & 0xFF] ^ tables[14][(a >> 8) & 0xFF] ^ tables[13][(a >> 16) & 0xFF] ^
        tables[12][a >> 24] ^ tables[11][b & 0xFF] ^ tables[10][(b >> 8) & 0xFF] ^
        tables[9][(b >> 16) & 0xFF] ^ tables[8][b >> 24] ^ tables[7][d & 0xFF] ^
        tables[6][(d >> 8) & 0xFF] ^ tables[5][(d >> 16) & 0xFF] ^ tables[4][d >> 24] ^
        tables[3][e & 0xFF] ^ tables[2][(e >> 8) & 0xFF] ^ tables[1][(e >> 16) & 0xFF] ^
        tables[0][e >> 24];
  }
  for (; left > 0; --left) c = oneByte(tables, c, *p++);
  return ~c;
}

}  // namespace pc
