// uvra-romfont: makes the emulated PC's ROM 8x8 character table from a PSF1 console font.
//
//   uvra-romfont FONT.psf.gz OUTPUT.cpp
//
// Reads the font through zlib (a gzip file, or a plain PSF1), checks its header (magic 36h 04h,
// 8 bytes a glyph), and writes a C++ source defining pc::romFontGlyphs() with the glyphs of codes
// 0 to 127, 8 bytes a code, one a row from the top, bit 7 leftmost: the way the PSF1 holds them.
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr std::array<uint8_t, 2> kPsf1Magic{0x36, 0x04};
constexpr size_t kPsf1HeaderBytes = 4;
constexpr uint8_t kGlyphBytes = 8;  // rows of an 8x8 glyph, one byte each
constexpr size_t kCodes = 128;      // the ROM table holds codes 0 to 127
constexpr size_t kTableBytes = kCodes * kGlyphBytes;
constexpr const char* kPackageHint =
    "the PC's 8x8 character set comes from the console-data package: install console-data, or "
    "point UVRA_ROM_FONT at an 8x8 PSF1 font such as its iso01a-8x8.psf.gz";

struct GzCloser {
  void operator()(gzFile file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

using Table = std::array<uint8_t, kTableBytes>;

// Reads exactly count bytes, or says why it could not.
[[nodiscard]] std::optional<std::string> readExactly(gzFile file, uint8_t* into, size_t count) {
  const int got = gzread(file, into, static_cast<unsigned>(count));
  if (got < 0) {
    int code = Z_OK;
    const char* message = gzerror(file, &code);
    return std::string("cannot be decompressed (") + message + ")";
  }
  if (static_cast<size_t>(got) < count) return std::string("ends too soon for 128 glyphs");
  return std::nullopt;
}

// The glyphs of codes 0 to 127 of the font at path, or why the file can't give them.
[[nodiscard]] std::optional<std::string> readTable(const std::string& path, Table& table) {
  const GzFile file(gzopen(path.c_str(), "rb"));
  if (!file) return std::string("cannot be opened (") + std::strerror(errno) + ")";
  std::array<uint8_t, kPsf1HeaderBytes> header{};
  if (auto error = readExactly(file.get(), header.data(), header.size())) {
    return "is not a PSF1 font: it " + *error;
  }
  if (header[0] != kPsf1Magic[0] || header[1] != kPsf1Magic[1]) {
    return std::string("is not a PSF1 font (its first bytes are not 36h 04h)");
  }
  if (header[3] != kGlyphBytes) {
    return "has glyphs of " + std::to_string(header[3]) + " rows, not 8";
  }
  if (auto error = readExactly(file.get(), table.data(), table.size()))
    return "is a font that " + *error;
  return std::nullopt;
}

[[nodiscard]] std::string sourceFor(const Table& table, const std::string& fontName) {
  std::ostringstream out;
  out << "// Made at build time by uvra-romfont from " << fontName << "; not to be edited.\n"
      << "#include \"pc/rom_font.h\"\n\n"
      << "namespace pc {\n\n"
      << "const RomFontTable& romFontGlyphs() {\n"
      << "  static constexpr RomFontTable kGlyphs{{\n";
  char line[96];
  for (size_t code = 0; code < kCodes; ++code) {
    const uint8_t* g = table.data() + code * kGlyphBytes;
    std::snprintf(line, sizeof line,
                  "      0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X,  // %zu\n",
                  g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], code);
    out << line;
  }
  out << "  }};\n"
      << "  return kGlyphs;\n"
      << "}\n\n"
      << "}  // namespace pc\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: uvra-romfont FONT.psf.gz OUTPUT.cpp\n");
    return 2;
  }
  const std::string fontPath = argv[1];
  const std::string outputPath = argv[2];
  Table table{};
  if (const auto error = readTable(fontPath, table)) {
    std::fprintf(stderr, "uvra-romfont: the font %s %s; %s\n", fontPath.c_str(), error->c_str(),
                 kPackageHint);
    return 1;
  }
  const std::string source = sourceFor(table, std::filesystem::path(fontPath).filename().string());
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "uvra-romfont: cannot write %s: %s\n", outputPath.c_str(),
                 std::strerror(errno));
    std::filesystem::remove(outputPath);
    return 1;
  }
  return 0;
}
