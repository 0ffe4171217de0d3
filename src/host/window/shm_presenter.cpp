#include "host/window/shm_presenter.h"

#if UVRA_WINDOW_XSHM
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/stop_request.h"
#include "host/window/processor_scaling.h"
#endif

namespace host {

#if UVRA_WINDOW_XSHM
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// While a segment is being attached: the connection it is attached on, and whether the server
// refused. Errors of other connections go on to the handler before.
Display* gAttaching = nullptr;
bool gRefused = false;
ErrorHandler gBefore = nullptr;

extern "C" int onAttachError(Display* display, XErrorEvent* error) {
  if (display == gAttaching) {
    gRefused = true;
    return 0;
  }
  return gBefore != nullptr ? gBefore(display, error) : 0;
}

// Attaches segment on display and waits for the server's answer: false where it refused (a
// server on another machine, or one that may not read this process's memory).
bool attachChecked(Display* display, XShmSegmentInfo& segment) {
  gAttaching = display;
  gRefused = false;
  gBefore = XSetErrorHandler(onAttachError);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  XSetErrorHandler(gBefore);
  gAttaching = nullptr;
  return sent && !gRefused;
}

// Where a visual of 8-bit channels puts them in a 32-bit pixel, the bits outside them set (opaque
// where a visual of depth 32 reads them as alpha); none for any other visual. SDL gives a window
// a DirectColor visual where the server has one, its colour map each channel's identity until a
// gamma is set, so its pixels are TrueColor's.
std::optional<ChannelLayout> layoutOfVisual(const Visual* visual, int depth) {
  if ((visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      (depth != 24 && depth != 32)) {
    return std::nullopt;
  }
  const auto red = static_cast<uint32_t>(visual->red_mask);
  const auto green = static_cast<uint32_t>(visual->green_mask);
  const auto blue = static_cast<uint32_t>(visual->blue_mask);
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_MasksToPixelFormatEnum(32, red, green, blue, 0));
  if (format == nullptr) return std::nullopt;
  std::optional<ChannelLayout> layout = layoutOf(format);
  SDL_FreeFormat(format);
  if (layout && depth == 32) layout->fixedBits = ~(red | green | blue);
  return layout;
}

class SharedImagePresenter final : public ShmPresenter {
 public:
  SharedImagePresenter(SDL_Window* sdlWindow, Display* display, Window window, Visual* visual,
                       int depth, ChannelLayout layout)
      : sdlWindow_(sdlWindow),
        display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        layout_(layout),
        completion_(XShmGetEventBase(display) + ShmCompletion) {
    XGCValues values{};
    values.graphics_exposures = False;
    // The bars' black: every channel's bits clear, the bits outside them set.
    values.foreground = layout.fixedBits;
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures | GCForeground, &values);
  }
  SharedImagePresenter(const SharedImagePresenter&) = delete;
  SharedImagePresenter& operator=(const SharedImagePresenter&) = delete;

  ~SharedImagePresenter() override {
    freeImage();
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  // Makes the image for the window's size: the picture's rectangle wide, a row for each of its
  // distinct rows; false where the server refused the segment.
  bool fit() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(sdlWindow_, &width, &height);
    if (image_ != nullptr && width == windowWidth_ && height == windowHeight_) return true;
    waitUntilShown();
    freeImage();
    if (width <= 0 || height <= 0) return false;
    const RefreshScaler& scaler = scaling_.scalerFor(width, height);
    const auto rows = static_cast<unsigned>(scaler.rowRuns().size());
    if (scaler.rect().w <= 0 || rows == 0) return false;
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &segment_, static_cast<unsigned>(scaler.rect().w), rows);
    if (image_ == nullptr) return false;
    const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (image_->bits_per_pixel != 32 || image_->byte_order != nativeOrder ||
        image_->bytes_per_line % 4 != 0) {
      freeImage();
      return false;
    }
    const auto bytes =
        static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      freeImage();
      return false;
    }
    void* memory = shmat(segment_.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      segment_.shmid = -1;
      freeImage();
      return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = True;
    attached_ = attachChecked(display_, segment_);
    // Gone with the last process that holds it, whatever becomes of this one.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached_) {
      freeImage();
      return false;
    }
    windowWidth_ = width;
    windowHeight_ = height;
    return true;
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    if (!readyToDraw()) return;
    scaling_.drawDistinctRows(pixels, dac, windowWidth_, windowHeight_, image());
    drawn_ = true;
  }

  void prepareBlend(std::span<const BlendPart> parts) override {
    if (!readyToDraw()) return;
    scaling_.drawBlendDistinctRows(parts, windowWidth_, windowHeight_, image());
    drawn_ = true;
  }

  // Puts each distinct row on every window row of its run: the server repeats the rows, so that
  // only one of each run crosses into its memory. Rows of runs of one go together. The bars are
  // filled black each time, as the window may have been covered; the last put alone asks for the
  // server's word.
  void show() override {
    if (image_ == nullptr || !drawn_) return;
    const RefreshScaler& scaler = scaling_.scalerFor(windowWidth_, windowHeight_);
    const PixelRect rect = scaler.rect();
    fillBars(rect);
    const std::vector<int>& runs = scaler.rowRuns();
    int y = rect.y;
    for (size_t k = 0; k < runs.size();) {
      // A stretch of runs of one row each is one put.
      size_t single = k;
      while (single < runs.size() && runs[single] == 1) ++single;
      if (single > k) {
        put(rect, static_cast<int>(k), y, static_cast<int>(single - k), single == runs.size());
        y += static_cast<int>(single - k);
        k = single;
        continue;
      }
      for (int row = 0; row < runs[k]; ++row, ++y) {
        put(rect, static_cast<int>(k), y, 1, k + 1 == runs.size() && row + 1 == runs[k]);
      }
      ++k;
    }
    XFlush(display_);
    ++puts_;
  }

  void waitUntilShown() override {
    while (puts_ > 0) {
      XEvent event;
      if (XCheckTypedEvent(display_, completion_, &event) != 0) {
        // One of an image let go before its puts were taken counts for nothing.
        if (reinterpret_cast<const XShmCompletionEvent&>(event).shmseg == segment_.shmseg) {
          --puts_;
        }
        continue;
      }
      // A window gone takes no picture: the X error that says so stops the show, and the wait.
      if (waitUntilReady(ConnectionNumber(display_), POLLIN) == Readiness::Stopped) return;
    }
  }

  void reset() override {
    waitUntilShown();
    freeImage();
  }

  [[nodiscard]] std::string name() const override { return "the processor's scaling"; }

 private:
  bool readyToDraw() {
    if (!fit()) {
      int width = 0;
      int height = 0;
      SDL_GetWindowSizeInPixels(sdlWindow_, &width, &height);
      if (width > 0 && height > 0) {
        throw std::runtime_error("the window's picture: the X server took no shared memory");
      }
      return false;  // nothing to draw in
    }
    waitUntilShown();
    return true;
  }

  uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(image_->data); }

  // rows of the image from row `from` at the window's row y, in the picture's columns.
  void put(const PixelRect& rect, int from, int y, int rows, bool last) {
    XShmPutImage(display_, window_, gc_, image_, 0, from, rect.x, y, static_cast<unsigned>(rect.w),
                 static_cast<unsigned>(rows), last ? True : False);
  }

  // The window outside the picture's rectangle, black.
  void fillBars(const PixelRect& rect) {
    XRectangle bars[4];
    int count = 0;
    const auto add = [&](int x, int y, int w, int h) {
      if (w <= 0 || h <= 0) return;
      bars[count++] = XRectangle{static_cast<short>(x), static_cast<short>(y),
                                 static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
    };
    add(0, 0, windowWidth_, rect.y);
    add(0, rect.y + rect.h, windowWidth_, windowHeight_ - rect.y - rect.h);
    add(0, rect.y, rect.x, rect.h);
    add(rect.x + rect.w, rect.y, windowWidth_ - rect.x - rect.w, rect.h);
    if (count > 0) XFillRectangles(display_, window_, gc_, bars, count);
  }

  WindowImage image() const {
    return WindowImage{pixels(), static_cast<size_t>(image_->bytes_per_line / 4), image_->width,
                       image_->height, layout_};
  }

  void freeImage() {
    if (attached_) XShmDetach(display_, &segment_);
    attached_ = false;
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    segment_ = XShmSegmentInfo{};
    segment_.shmid = -1;
    if (image_ != nullptr) XDestroyImage(image_);  // leaves the segment, already let go
    image_ = nullptr;
    windowWidth_ = windowHeight_ = 0;
    drawn_ = false;
    puts_ = 0;
  }

  SDL_Window* sdlWindow_;
  Display* display_;  // this presenter's own connection
  Window window_;     // SDL's window, the same on every connection
  Visual* visual_;
  int depth_;
  ChannelLayout layout_;
  int completion_;  // the event type of the server's word that it took a picture
  GC gc_{};
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  int windowWidth_ = 0;  // the window's size the image was made for
  int windowHeight_ = 0;
  bool attached_ = false;
  bool drawn_ = false;  // the image holds a picture
  int puts_ = 0;        // puts of the image the server has not said it took
  ProcessorScaling scaling_;
};

}  // namespace

std::unique_ptr<ShmPresenter> makeShmPresenter(SDL_Window* window) {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (display == nullptr) return nullptr;
  XWindowAttributes attributes{};
  std::optional<ChannelLayout> layout;
  if (XShmQueryExtension(display) != 0 &&
      XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0) {
    layout = layoutOfVisual(attributes.visual, attributes.depth);
  }
  if (!layout) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto presenter = std::make_unique<SharedImagePresenter>(
      window, display, info.info.x11.window, attributes.visual, attributes.depth, *layout);
  if (!presenter->fit()) return nullptr;
  return presenter;
}
#else
std::unique_ptr<ShmPresenter> makeShmPresenter(SDL_Window*) {
  return nullptr;
}
#endif

}  // namespace host
