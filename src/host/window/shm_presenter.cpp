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
    gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
  }
  SharedImagePresenter(const SharedImagePresenter&) = delete;
  SharedImagePresenter& operator=(const SharedImagePresenter&) = delete;

  ~SharedImagePresenter() override {
    freeImage();
    XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  // Makes the image at the window's size; false where the server refused the segment.
  bool fit() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(sdlWindow_, &width, &height);
    if (image_ != nullptr && image_->width == width && image_->height == height) return true;
    waitUntilShown();
    freeImage();
    if (width <= 0 || height <= 0) return false;
    image_ =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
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
    // The bars are black whatever the palette's entry 0 is; the drawing never touches them.
    std::fill_n(pixels(), bytes / 4, layout_.fixedBits);
    return true;
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    if (!readyToDraw()) return;
    scaling_.draw(pixels, dac, image());
    drawn_ = true;
  }

  void prepareBlend(std::span<const BlendPart> parts) override {
    if (!readyToDraw()) return;
    scaling_.drawBlend(parts, image());
    drawn_ = true;
  }

  void show() override {
    if (image_ == nullptr || !drawn_) return;
    XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(image_->width),
                 static_cast<unsigned>(image_->height), True);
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
