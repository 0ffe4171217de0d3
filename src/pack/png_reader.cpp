/*
 * Turns a 320x200 PNG of 8-bit palette indices, from a path or from memory, into its pixels and a
 * 6-bit palette. Both public overloads create libpng's read state, attach a file or a byte span as
 * its input, and hand over to one shared reader. That reader takes the header first and refuses a
 * wrong colour type, depth or size before it makes room for pixels. A libpng error jumps back into
 * the helper that was running, which returns false, and the caller then throws PackError with the
 * saved message.
 */
#include "pack/png_reader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pack/error.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's read state, destroyed with its info whatever way the read ends.
struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = "";  // libpng's reason for giving up, kept for the error line
  ReadStruct() {
    // libpng keeps this address for onError, so the object must not move while png lives; hence
    // the deleted copies.
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ReadStruct(const ReadStruct&) = delete;
  ReadStruct& operator=(const ReadStruct&) = delete;
  // Also runs when creation failed: libpng returns at once for a null png.
  ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }

  // Must not return to libpng. The text is copied before the jump, cut to 199 characters if
  // longer.
  static void onError(png_structp png, png_const_charp text) {
    auto* self = static_cast<ReadStruct*>(png_get_error_ptr(png));
    std::snprintf(self->message, sizeof self->message, "%s", text);
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}
};

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
};

// A PNG in memory, handed to libpng as it asks; running out is an error like a short file.
struct MemorySource {
  std::span<const uint8_t> rest;

  static void read(png_structp png, png_bytep into, size_t length) {
    auto* self = static_cast<MemorySource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below stays within the bytes left.
    if (length > self->rest.size()) png_error(png, "the PNG ends early");
    std::memcpy(into, self->rest.data(), length);
    self->rest = self->rest.subspan(length);
  }
};

// libpng reports errors by longjmp, so nothing with a destructor may live in these frames.
bool readHeader(ReadStruct& r, Header& header) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  png_get_IHDR(r.png, r.info, &header.width, &header.height, &header.bitDepth, &header.colourType,
               nullptr, nullptr, nullptr);
  return true;
}

bool readRows(ReadStruct& r, png_bytep* rows) {
  // Armed anew, because the jump buffer set in readHeader is dead once that function has returned.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  // Reads on to the PNG's end chunk, so a file that breaks off after its pixels is refused too.
  png_read_end(r.png, nullptr);
  return true;
}

const char* colourTypeName(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      return "greyscale";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return "greyscale with alpha";
    case PNG_COLOR_TYPE_RGB:
      return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return "RGBA";
    default:
      return "indexed";
  }
}

// Reads the picture from the source that r was given; name is what errors call it.
IndexedPicture readPicture(ReadStruct& r, const std::string& name) {
  Header header;
  if (!readHeader(r, header)) throw PackError(name + ": not a readable PNG (" + r.message + ")");
  if (header.colourType != PNG_COLOR_TYPE_PALETTE) {
    throw PackError(name + ": not indexed but " + colourTypeName(header.colourType) +
                    "; save it as 8-bit indexed, with a palette of at most 256 colours");
  }
  if (header.bitDepth != 8) {
    throw PackError(name + ": indexed with " + std::to_string(header.bitDepth) +
                    " bits a pixel; save it with 8 bits a pixel");
  }
  // The row pointers below rely on this: at one byte a pixel, a row is exactly 320 bytes.
  if (header.width != uvra::kScreenWidth || header.height != uvra::kScreenHeight) {
    throw PackError(name + ": " + std::to_string(header.width) + "x" +
                    std::to_string(header.height) + " pixels; a picture must be 320x200");
  }

  IndexedPicture picture;
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(r.png, r.info, &colours, &count);
  // Dropping the two low bits maps 0-255 onto 0-63: 255 becomes 63, 130 becomes 32.
  for (int k = 0; k < count && k < 256; ++k) {
    picture.palette[3 * k] = static_cast<uint8_t>(colours[k].red >> 2);
    picture.palette[3 * k + 1] = static_cast<uint8_t>(colours[k].green >> 2);
    picture.palette[3 * k + 2] = static_cast<uint8_t>(colours[k].blue >> 2);
  }
  picture.pixels.resize(uvra::kPicturePixels);
  png_bytep rows[uvra::kScreenHeight];
  // Rows point straight into the pixels, row 199 at 63680, so the vector must not be resized until
  // readRows is done.
  for (int y = 0; y < uvra::kScreenHeight; ++y) rows[y] = &picture.pixels[y * uvra::kScreenWidth];
  if (!readRows(r, rows)) throw PackError(name + ": not a readable PNG (" + r.message + ")");
  return picture;
}

}  // namespace

IndexedPicture readIndexedPng(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw PackError(path + ": " + std::strerror(errno));
  // Declared after file, so libpng's state is destroyed before the file is closed.
  ReadStruct r;
  // This covers both failures, since info stays null when png could not be created.
  if (r.info == nullptr) throw PackError(path + ": out of memory");
  png_init_io(r.png, file.get());
  return readPicture(r, path);
}

IndexedPicture readIndexedPng(std::span<const uint8_t> bytes, const std::string& name) {
  ReadStruct r;
  if (r.info == nullptr) throw PackError(name + ": out of memory");
  // libpng holds only the address of source, which must therefore outlive the reading.
  MemorySource source{bytes};
  png_set_read_fn(r.png, &source, MemorySource::read);
  return readPicture(r, name);
}

}  // namespace pack
