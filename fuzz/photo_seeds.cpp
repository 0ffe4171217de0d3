// Writes the photo fuzzer's seeds into the folder named: small pictures in every format and
// layout the packer's reader takes (PNG of each colour type, depth and interlace; baseline JPEG in
// colour, grey and with an Exif orientation; GIF with a global or a local palette, transparent,
// interlaced; BMP, TGA, PNM, HDR and PSD of their common kinds), all of one made picture.
//
//   photo_seeds FOLDER
#include <png.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 16;
constexpr int kHeight = 10;

// Colour at x, y of the made picture: smooth shades with a hard edge across them, and an alpha
// that fades from left to right.
uint8_t component(int x, int y, int c) {
  if (c == 3) return static_cast<uint8_t>(255 - 12 * x);
  const int edge = x + y > 12 ? 128 : 0;
  return static_cast<uint8_t>((c == 0 ? 15 * x : c == 1 ? 25 * y : 8 * (x + y)) ^ edge);
}

// The made picture with channels components a pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
Bytes pixels(int channels) {
  Bytes out;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (channels <= 2) {
        out.push_back(static_cast<uint8_t>(
            (component(x, y, 0) + component(x, y, 1) + component(x, y, 2)) / 3));
        if (channels == 2) out.push_back(component(x, y, 3));
      } else {
        for (int c = 0; c < channels; ++c) out.push_back(component(x, y, c));
      }
    }
  }
  return out;
}

// The palette index of x, y in a picture of four colours.
uint8_t index4(int x, int y) {
  return static_cast<uint8_t>((x / 4 + y / 3) % 4);
}

void little(Bytes& out, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void big(Bytes& out, uint64_t value, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A PNG through libpng: colour type, bit depth (8 or 16), interlaced or not, with a palette of
// four colours and a transparent one for the palette type.
Bytes png(int colourType, int depth, bool interlaced) {
  Bytes out;
  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(write);
  if (setjmp(png_jmpbuf(write))) {
    png_destroy_write_struct(&write, &info);
    return {};
  }
  png_set_write_fn(
      write, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* to = static_cast<Bytes*>(png_get_io_ptr(p));
        to->insert(to->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(write, info, kWidth, kHeight, depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const png_color palette[] = {{0, 0, 0}, {200, 40, 40}, {40, 200, 90}, {250, 250, 210}};
  const png_byte alpha[] = {255, 128, 0};
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(write, info, palette, 4);
    png_set_tRNS(write, info, alpha, 3, nullptr);
  }
  png_write_info(write, info);
  const int channels = png_get_channels(write, info);
  const int bytesPerSample = depth / 8;
  std::vector<Bytes> rows;
  const Bytes made = pixels(channels);
  for (int y = 0; y < kHeight; ++y) {
    Bytes row;
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint8_t value = colourType == PNG_COLOR_TYPE_PALETTE
                                  ? index4(x, y)
                                  : made[static_cast<size_t>((y * kWidth + x) * channels + c)];
        for (int b = 0; b < bytesPerSample; ++b) row.push_back(value);  // 16 bits: the byte twice
      }
    }
    rows.push_back(row);
  }
  const int passes = png_set_interlace_handling(write);
  for (int pass = 0; pass < passes; ++pass) {
    for (Bytes& row : rows) png_write_row(write, row.data());
  }
  png_write_end(write, info);
  png_destroy_write_struct(&write, &info);
  return out;
}

void collect(void* to, void* data, int size) {
  auto* out = static_cast<Bytes*>(to);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes jpeg(int channels, int quality) {
  Bytes out;
  const Bytes made = pixels(channels);
  stbi_write_jpg_to_func(collect, &out, kWidth, kHeight, channels, made.data(), quality);
  return out;
}

// A JPEG whose Exif segment says it was stored turned a quarter (orientation 6), big-endian.
Bytes jpegTurned() {
  Bytes out = jpeg(3, 75);
  Bytes exif{0xFF, 0xE1};
  Bytes body;
  append(body, std::string("Exif\0\0MM\0\x2A", 10));
  big(body, 8, 4);                                         // the first directory follows
  big(body, 1, 2);                                         // of one entry
  big(body, 0x0112, 2), big(body, 3, 2), big(body, 1, 4);  // Orientation, one SHORT
  big(body, 6, 2), big(body, 0, 2), big(body, 0, 4);       // of 6; no next directory
  big(exif, static_cast<uint32_t>(body.size() + 2), 2);
  exif.insert(exif.end(), body.begin(), body.end());
  out.insert(out.begin() + 2, exif.begin(), exif.end());
  return out;
}

Bytes written(int (*write)(stbi_write_func*, void*, int, int, int, const void*), int channels) {
  Bytes out;
  const Bytes made = pixels(channels);
  write(collect, &out, kWidth, kHeight, channels, made.data());
  return out;
}

Bytes hdr() {
  Bytes out;
  std::vector<float> made;
  for (const uint8_t c : pixels(3)) made.push_back(static_cast<float>(c) / 64);
  stbi_write_hdr_to_func(collect, &out, kWidth, kHeight, 3, made.data());
  return out;
}

// A GIF of the four colour picture: its codes of 3 bits, each pixel a literal code with a clear
// code before the table would widen them. With transparency, a graphic control extension makes
// colour 0 transparent; a local palette takes the global one's place; interlaced rows come in
// the four passes' order.
Bytes gif(bool transparent, bool localPalette, bool interlaced) {
  const uint8_t palette[] = {0, 0, 0, 200, 40, 40, 40, 200, 90, 250, 250, 210};
  Bytes out;
  append(out, "GIF89a");
  little(out, kWidth, 2), little(out, kHeight, 2);
  out.push_back(localPalette ? 0x00 : 0x81), out.push_back(0), out.push_back(0);
  if (!localPalette) out.insert(out.end(), std::begin(palette), std::end(palette));
  if (transparent) out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 0, 0});
  out.push_back(0x2C);
  little(out, 0, 2), little(out, 0, 2), little(out, kWidth, 2), little(out, kHeight, 2);
  out.push_back(static_cast<uint8_t>((localPalette ? 0x81 : 0) | (interlaced ? 0x40 : 0)));
  if (localPalette) out.insert(out.end(), std::begin(palette), std::end(palette));
  constexpr int kCodeBits = 3;
  constexpr uint32_t kClear = 4;
  constexpr uint32_t kEnd = 5;
  out.push_back(2);  // the least code size
  std::vector<int> rows;
  if (interlaced) {
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = first; y < kHeight; y += step) rows.push_back(y);
  } else {
    for (int y = 0; y < kHeight; ++y) rows.push_back(y);
  }
  Bytes data;
  uint32_t bits = 0;
  int held = 0;
  const auto code = [&](uint32_t value) {
    bits |= value << held;
    held += kCodeBits;
    while (held >= 8) {
      data.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      held -= 8;
    }
  };
  int sinceClear = 0;
  code(kClear);
  for (const int y : rows) {
    for (int x = 0; x < kWidth; ++x) {
      if (sinceClear == 2) {  // a clear before the table outgrows codes of 3 bits
        code(kClear);
        sinceClear = 0;
      }
      code(index4(x, y));
      ++sinceClear;
    }
  }
  code(kEnd);
  if (held > 0) data.push_back(static_cast<uint8_t>(bits));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(at),
               data.begin() + static_cast<long>(at + n));
  }
  out.push_back(0), out.push_back(0x3B);
  return out;
}

// A BMP of bitsPerPixel 1 or 8 with a palette, or 32 with its bit fields; rows bottom up, or
// top down when topDown.
Bytes bmp(int bitsPerPixel, bool topDown) {
  const int paletteEntries = bitsPerPixel == 32 ? 0 : 1 << bitsPerPixel;
  const int rowBytes = (kWidth * bitsPerPixel + 31) / 32 * 4;
  constexpr uint32_t kHeader = 40;
  const uint32_t masks = bitsPerPixel == 32 ? 12 : 0;  // red, green and blue's bit fields
  const uint32_t offset = 14 + kHeader + masks + 4 * static_cast<uint32_t>(paletteEntries);
  Bytes out;
  append(out, "BM");
  little(out, offset + static_cast<uint32_t>(rowBytes * kHeight), 4), little(out, 0, 4);
  little(out, offset, 4);
  little(out, kHeader, 4), little(out, kWidth, 4);
  little(out, static_cast<uint32_t>(topDown ? -kHeight : kHeight), 4);
  little(out, 1, 2), little(out, static_cast<uint32_t>(bitsPerPixel), 2);
  little(out, bitsPerPixel == 32 ? 3 : 0, 4);  // bit fields for 32 bits
  little(out, static_cast<uint32_t>(rowBytes * kHeight), 4);
  little(out, 2835, 4), little(out, 2835, 4), little(out, static_cast<uint32_t>(paletteEntries), 4);
  little(out, 0, 4);
  if (bitsPerPixel == 32) {
    for (const uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) little(out, mask, 4);
  }
  for (int k = 0; k < paletteEntries; ++k) {
    out.insert(out.end(), {static_cast<uint8_t>(40 * k), static_cast<uint8_t>(255 - 30 * k),
                           static_cast<uint8_t>(90 * k), 0});
  }
  for (int r = 0; r < kHeight; ++r) {
    const int y = topDown ? r : kHeight - 1 - r;
    Bytes row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < kWidth; ++x) {
      if (bitsPerPixel == 32) {
        for (int c = 0; c < 4; ++c) row[static_cast<size_t>(4 * x + c)] = component(x, y, 3 - c);
      } else if (bitsPerPixel == 8) {
        row[static_cast<size_t>(x)] = index4(x, y);
      } else {
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>((index4(x, y) & 1) << (7 - x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A TGA with a colour map of four entries, or of grey levels, uncompressed.
Bytes tga(bool colourMapped) {
  Bytes out{0, static_cast<uint8_t>(colourMapped ? 1 : 0),
            static_cast<uint8_t>(colourMapped ? 1 : 3)};
  little(out, 0, 2), little(out, colourMapped ? 4 : 0, 2), out.push_back(colourMapped ? 24 : 0);
  little(out, 0, 2), little(out, 0, 2), little(out, kWidth, 2), little(out, kHeight, 2);
  out.push_back(8), out.push_back(0x20);  // 8 bits a pixel, rows top down
  if (colourMapped) {
    for (int k = 0; k < 4; ++k)
      out.insert(out.end(), {static_cast<uint8_t>(60 * k), static_cast<uint8_t>(200 - 40 * k),
                             static_cast<uint8_t>(30 + 50 * k)});
  }
  const Bytes grey = pixels(1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      out.push_back(colourMapped ? index4(x, y) : grey[static_cast<size_t>(y * kWidth + x)]);
  }
  return out;
}

// A binary PNM: P6 of RGB or P5 of grey.
Bytes pnm(int channels) {
  Bytes out;
  append(out, (channels == 3 ? "P6\n" : "P5\n") + std::to_string(kWidth) + " " +
                  std::to_string(kHeight) + "\n255\n");
  const Bytes made = pixels(channels);
  out.insert(out.end(), made.begin(), made.end());
  return out;
}

// A PSD of three 8-bit channels, raw or in PackBits runs of literals, one row at a time.
Bytes psd(bool packBits) {
  Bytes out;
  append(out, "8BPS");
  big(out, 1, 2), big(out, 0, 6), big(out, 3, 2), big(out, kHeight, 4), big(out, kWidth, 4);
  big(out, 8, 2), big(out, 3, 2);                  // 8 bits, RGB
  big(out, 0, 4), big(out, 0, 4), big(out, 0, 4);  // no mode data, resources or layers
  big(out, packBits ? 1 : 0, 2);
  const Bytes made = pixels(3);
  if (packBits) {
    for (int k = 0; k < 3 * kHeight; ++k) big(out, kWidth + 1, 2);  // each row's packed length
  }
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < kHeight; ++y) {
      if (packBits) out.push_back(kWidth - 1);  // kWidth literals
      for (int x = 0; x < kWidth; ++x)
        out.push_back(made[static_cast<size_t>(3 * (y * kWidth + x) + c)]);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: photo_seeds FOLDER\n");
    return 64;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  stbi_write_tga_with_rle = 1;
  const Bytes tgaRle = written(stbi_write_tga_to_func, 3);
  stbi_write_tga_with_rle = 0;
  const Bytes tgaRaw = written(stbi_write_tga_to_func, 4);
  const std::pair<const char*, Bytes> seeds[] = {
      {"png-rgb.png", png(PNG_COLOR_TYPE_RGB, 8, false)},
      {"png-rgba-interlaced.png", png(PNG_COLOR_TYPE_RGB_ALPHA, 8, true)},
      {"png-grey.png", png(PNG_COLOR_TYPE_GRAY, 8, false)},
      {"png-grey-alpha-16.png", png(PNG_COLOR_TYPE_GRAY_ALPHA, 16, false)},
      {"png-rgb-16-interlaced.png", png(PNG_COLOR_TYPE_RGB, 16, true)},
      {"png-palette-trns.png", png(PNG_COLOR_TYPE_PALETTE, 8, false)},
      {"jpeg-colour.jpg", jpeg(3, 90)},
      {"jpeg-colour-subsampled.jpg", jpeg(3, 50)},
      {"jpeg-grey.jpg", jpeg(1, 80)},
      {"jpeg-exif-turned.jpg", jpegTurned()},
      {"gif-global.gif", gif(false, false, false)},
      {"gif-transparent-interlaced.gif", gif(true, false, true)},
      {"gif-local-palette.gif", gif(false, true, false)},
      {"bmp-24.bmp", written(stbi_write_bmp_to_func, 3)},
      {"bmp-8-palette.bmp", bmp(8, false)},
      {"bmp-1-top-down.bmp", bmp(1, true)},
      {"bmp-32-bitfields.bmp", bmp(32, false)},
      {"tga-rgb-rle.tga", tgaRle},
      {"tga-rgba.tga", tgaRaw},
      {"tga-colour-mapped.tga", tga(true)},
      {"tga-grey.tga", tga(false)},
      {"pnm-rgb.ppm", pnm(3)},
      {"pnm-grey.pgm", pnm(1)},
      {"hdr.hdr", hdr()},
      {"psd-raw.psd", psd(false)},
      {"psd-packbits.psd", psd(true)},
  };
  for (const auto& [name, bytes] : seeds) {
    if (bytes.empty()) {
      std::fprintf(stderr, "photo_seeds: could not make %s\n", name);
      return 1;
    }
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "photo_seeds: cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
