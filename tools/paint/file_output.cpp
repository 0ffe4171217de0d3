#include "paint/file_output.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "png/writer.h"

namespace paint {

namespace {

// Closes a C stream when its owner goes out of scope.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Returns the temporary name used while path is being written.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  std::string name = ".";
  name += path.filename().string();
  name += ".part";
  std::filesystem::path temp = path;
  temp.replace_filename(name);
  return temp;
}

// Writes all bytes to a new file at path; returns an empty string or the reason it failed.
std::string writeWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) return std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return std::strerror(errno);
  }
  // Close explicitly: a failing close can mean the data never reached the disk.
  if (std::fclose(file.release()) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

std::vector<std::uint8_t> pngOf(const IndexImage& image, const Palette& palette) {
  std::array<std::uint8_t, 768> rgb{};
  for (std::size_t k = 0; k < palette.size(); ++k) {
    rgb[3 * k] = expandTo8Bits(palette[k].r);
    rgb[3 * k + 1] = expandTo8Bits(palette[k].g);
    rgb[3 * k + 2] = expandTo8Bits(palette[k].b);
  }
  return png::encode({static_cast<std::uint32_t>(image.width),
                      static_cast<std::uint32_t>(image.height), image.pixels, rgb},
                     png::Compression::Best);
}

std::vector<std::uint8_t> pngOf(const RgbImage& image) {
  return png::encode({static_cast<std::uint32_t>(image.width),
                      static_cast<std::uint32_t>(image.height),
                      image.bytes,
                      {}},
                     png::Compression::Best);
}

std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path temp = temporaryPathFor(path);
  std::string failure = writeWhole(temp, bytes);
  if (failure.empty()) {
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) failure = ec.message();
  }
  if (!failure.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return "cannot write '" + path.string() + "': " + failure;
  }
  return {};
}

}  // namespace paint
