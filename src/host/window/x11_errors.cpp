#include "host/window/x11_errors.h"

#include "host/shared/stop_request.h"

#if UVRA_WINDOW_X11
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#endif

namespace host {

#if UVRA_WINDOW_X11
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler gPrevious = nullptr;  // put back at the end
std::atomic<bool> gTold{false};

// Xlib calls this for each error that comes back; the show goes on to its next refresh and ends
// there. Every call on the lost window fails in turn, so at most the first error is told.
extern "C" int onX11Error(Display* display, XErrorEvent* error) {
  requestStop();
  const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (!windowGone && !gTold.exchange(true)) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "uvra: the window failed (X error: %s); the show ends\n", text);
  }
  return 0;
}

}  // namespace

X11ErrorsEndTheShow::X11ErrorsEndTheShow() {
  gPrevious = XSetErrorHandler(onX11Error);
}

X11ErrorsEndTheShow::~X11ErrorsEndTheShow() {
  XSetErrorHandler(gPrevious);
}
#else
X11ErrorsEndTheShow::X11ErrorsEndTheShow() = default;
X11ErrorsEndTheShow::~X11ErrorsEndTheShow() = default;
#endif

}  // namespace host
