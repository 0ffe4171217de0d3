#include "host/capture/gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/shared/colour.h"

namespace host {
namespace {

constexpr pc::Picoseconds kPsPerHundredth = 10 * pc::kPsPerMillisecond;
// A GIF delay is 16 bits of hundredths of a second.
constexpr uint64_t kMaxDelay = 65'535;

// Time t rounded to the nearest hundredth of a second.
uint64_t hundredths(pc::Picoseconds t) {
  return (t + kPsPerHundredth / 2) / kPsPerHundredth;
}

// Each DAC entry as one number, so that two entries show the same colour when their keys match.
std::array<uint32_t, 256> colourKeys(std::span<const uint8_t, 768> dac) {
  std::array<uint32_t, 256> keys{};
  for (size_t k = 0; k < keys.size(); ++k) {
    keys[k] = uint32_t{dac[3 * k]} << 16 | uint32_t{dac[3 * k + 1]} << 8 | dac[3 * k + 2];
  }
  return keys;
}

// Whether two refreshes show the same colour at every pixel, whatever their indices.
bool showsSame(std::span<const uint8_t, pc::kVideoBytes> pixelsA,
               std::span<const uint8_t, 768> dacA,
               std::span<const uint8_t, pc::kVideoBytes> pixelsB,
               std::span<const uint8_t, 768> dacB) {
  if (std::equal(dacA.begin(), dacA.end(), dacB.begin())) {
    return std::memcmp(pixelsA.data(), pixelsB.data(), pc::kVideoBytes) == 0;
  }
  const std::array<uint32_t, 256> a = colourKeys(dacA);
  const std::array<uint32_t, 256> b = colourKeys(dacB);
  for (size_t i = 0; i < pc::kVideoBytes; ++i) {
    if (a[pixelsA[i]] != b[pixelsB[i]]) return false;
  }
  return true;
}

// A palette as a GIF colour table.
std::array<GifColorType, 256> colourTable(std::span<const uint8_t, 768> dac) {
  const RgbPalette rgb = rgbPaletteOf(dac);
  std::array<GifColorType, 256> colours{};
  for (size_t k = 0; k < colours.size(); ++k) {
    colours[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]};
  }
  return colours;
}

std::string gifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

}  // namespace

void GifCapture::Picture::take(const pc::Frame& frame) {
  std::copy(frame.pixels.begin(), frame.pixels.end(), pixels.begin());
  std::copy(frame.dac.begin(), frame.dac.end(), dac.begin());
}

void GifCapture::Closer::operator()(GifFileType* gif) const {
  EGifCloseFile(gif, nullptr);
}

GifCapture::GifCapture(const std::string& path, CaptureScale scale,
                       std::optional<FrameRate> frameRate, Stretch stretch)
    : path_(path), scale_(scale), stretch_(stretch) {
  if (frameRate) {
    const FrameRate rate = *frameRate;
    paced_ = std::make_unique<PacedDisplay>(
        rate, Sampling::Latest,
        [this, rate](uint64_t frame, pc::Picoseconds at, const Sample& sample,
                     const DisplaySampler& sampler) {
          show(sampler.refresh(sample.refresh).frame(), at,
               *paced_->origin() + rate.frameTime(frame + 1));
        },
        stretch.from, stretch.to, true);
  }
  // Opened here rather than by giflib, which would make the file readable by its owner only.
  staged_ = std::make_unique<StagedOutput>(path, StagedOutput::Kind::File, "the GIF");
  int fd = staged_->releaseFd();
  if (fd < 0) fd = ::open(staged_->path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    throw std::runtime_error("cannot write the GIF " + path + ": " + std::strerror(errno));
  int error = 0;
  gif_.reset(EGifOpenFileHandle(fd, &error));
  if (!gif_) {
    ::close(fd);
    throw std::runtime_error("cannot write the GIF " + path + ": " + gifError(error));
  }
}

void GifCapture::check(int result) {
  if (result == GIF_ERROR) {
    throw std::runtime_error("cannot write the GIF " + path_ + ": " + gifError(gif_->Error));
  }
}

void GifCapture::start(const pc::Frame& frame, pc::Picoseconds at) {
  started_ = true;
  origin_ = at;
  std::copy(frame.dac.begin(), frame.dac.end(), globalDac_.begin());
  std::array<GifColorType, 256> colours = colourTable(globalDac_);
  ColorMapObject map{256, 8, false, colours.data()};
  EGifSetGifVersion(gif_.get(), true);
  check(EGifPutScreenDesc(gif_.get(), static_cast<int>(scale_.width()),
                          static_cast<int>(scale_.height()), 8, 0, &map));
  // Played in a loop, as a show's GIF is expected to be.
  constexpr uint8_t kLoopForever[3] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
  check(EGifPutExtensionBlock(gif_.get(), 11, "NETSCAPE2.0"));
  check(EGifPutExtensionBlock(gif_.get(), 3, kLoopForever));
  check(EGifPutExtensionTrailer(gif_.get()));

  open_.picture.take(frame);
  open_.start = at;
}

void GifCapture::refresh(const pc::Frame& drawn) {
  const pc::Frame frame = withSingleDac(drawn, single_);
  if (paced_) {
    paced_->refresh(frame);
    // The last frame lasts to the end of what was recorded.
    recordedUntil_ = pc::refreshStart(frame.number + 1);
    if (stretch_.to) recordedUntil_ = std::min(recordedUntil_, *stretch_.to);
  } else if (stretch_.holds(frame.time)) {
    show(frame, frame.time, pc::refreshStart(frame.number + 1));
  }
  noteProgress(pc::refreshStart(frame.number + 1));
}

void GifCapture::show(const pc::Frame& picture, pc::Picoseconds start, pc::Picoseconds end) {
  shownUntil_ = end;
  countFrame();
  if (!started_) {
    this->start(picture, start);
    return;
  }
  if (showsSame(open_.picture.pixels, open_.picture.dac, picture.pixels, picture.dac)) {
    return;  // nothing new: the frame under way lasts longer
  }
  writeRun(open_, start);
  open_.picture.take(picture);
  open_.start = start;
}

uint64_t GifCapture::delayUntil(pc::Picoseconds end) {
  // Rounding the running total, not each delay, keeps the GIF's clock on the machine's.
  const uint64_t total = hundredths(end - origin_);
  const uint64_t delay = total - hundredthsWritten_;
  hundredthsWritten_ = total;
  return delay;
}

GifCapture::Change GifCapture::markChanges(const Picture& picture) {
  // A pixel is new when its colour differs from what the GIF shows, whatever its index.
  const std::array<uint32_t, 256> before = colourKeys(shown_.dac);
  const std::array<uint32_t, 256> after = colourKeys(picture.dac);
  constexpr uint32_t kWidth = pc::kVideoWidth;
  uint32_t left = kWidth, right = 0, top = pc::kVideoHeight, bottom = 0;
  const bool samePalette = picture.dac == shown_.dac;
  Change change;
  for (uint32_t y = 0; y < pc::kVideoHeight; ++y) {
    const size_t row = size_t{y} * kWidth;
    uint8_t* changed = changed_.data() + row;
    if (written_ && samePalette &&
        std::memcmp(picture.pixels.data() + row, shown_.pixels.data() + row, kWidth) == 0) {
      std::memset(changed, 0, kWidth);
      continue;
    }
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint8_t index = picture.pixels[row + x];
      // The first frame covers the whole screen: nothing lies under it.
      changed[x] = !written_ || before[shown_.pixels[row + x]] != after[index];
      if (changed[x] == 0) continue;
      change.usedIndices[index] = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (left <= right) {
    change.rect = {static_cast<int>(left), static_cast<int>(top),
                   static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1)};
  }
  return change;
}

void GifCapture::writeChange(const Picture& picture, const Change& change, uint16_t delay) {
  // Unchanged pixels inside the rectangle are transparent, in an index no change uses.
  const auto freeIndex = std::find(change.usedIndices.begin(), change.usedIndices.end(), false);
  std::optional<uint8_t> transparent;
  if (written_ && freeIndex != change.usedIndices.end()) {
    transparent = static_cast<uint8_t>(freeIndex - change.usedIndices.begin());
  }
  const PixelRect& rect = change.rect;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const size_t i = static_cast<size_t>(y) * pc::kVideoWidth + static_cast<size_t>(x);
      indices_[i] = changed_[i] != 0 || !transparent ? picture.pixels[i] : *transparent;
    }
  }
  scale_.scale(indices_, rect, scaled_);
  const Dac* table = picture.dac != globalDac_ ? &picture.dac : nullptr;
  writeImage(scale_.outputRect(rect), scaled_.data(), transparent, table, delay);
}

void GifCapture::writeNothing(uint16_t delay) {
  uint8_t clear = 0;
  writeImage({0, 0, 1, 1}, &clear, uint8_t{0}, nullptr, delay);
}

void GifCapture::writeRun(const Run& run, pc::Picoseconds end) {
  uint64_t delay = delayUntil(end);
  uint64_t part = std::min(delay, kMaxDelay);
  const Change change = markChanges(run.picture);
  if (change.rect.w == 0) {
    writeNothing(static_cast<uint16_t>(part));  // the run ended on what the GIF already shows
  } else {
    writeChange(run.picture, change, static_cast<uint16_t>(part));
  }
  written_ = true;
  shown_ = run.picture;
  // A still longer than one delay can hold goes on in frames that draw nothing.
  for (delay -= part; delay > 0; delay -= part) {
    part = std::min(delay, kMaxDelay);
    writeNothing(static_cast<uint16_t>(part));
  }
}

void GifCapture::writeImage(const PixelRect& rect, uint8_t* pixels,
                            std::optional<uint8_t> transparent, const Dac* table, uint16_t delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent ? *transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension));

  std::array<GifColorType, 256> colours{};
  if (table != nullptr) colours = colourTable(*table);
  ColorMapObject map{256, 8, false, colours.data()};
  check(EGifPutImageDesc(gif_.get(), rect.x, rect.y, rect.w, rect.h, false,
                         table != nullptr ? &map : nullptr));
  check(EGifPutLine(gif_.get(), pixels, rect.w * rect.h));
  // giflib keeps its own copy of a local colour table and, in the version Debian ships, leaks it
  // when the next image comes: give it back once the image is written.
  if (gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
}

void GifCapture::finish() {
  endProgress();
  if (!gif_) return;
  if (framesRecorded() == 0) {
    // Nothing of the show to keep: no file is left.
    EGifCloseFile(gif_.release(), nullptr);
    staged_->discard();
    return;
  }
  if (!started_) {
    // A show that ended before its first refresh still leaves a picture: black.
    start({0, 0, pc::VideoMode::Text80x25, pc::kBlankPixels, pc::kBlankDac}, 0);
  }
  writeRun(open_, paced_ ? std::max(recordedUntil_, open_.start) : shownUntil_);
  int error = 0;
  if (EGifCloseFile(gif_.release(), &error) == GIF_ERROR) {
    throw std::runtime_error("could not finish the GIF " + path_ + ": " + gifError(error));
  }
  staged_->commit();
}

}  // namespace host
