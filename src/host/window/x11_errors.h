// X11 errors under the window: a window destroyed from outside (xdotool windowclose, a crashed
// window manager) makes every later call on it fail, and Xlib's own handler would print the failed
// request and end the process with 1.
#pragma once

namespace host {

// For its lifetime, an X error ends the show as the close button does (exit code 255): silently
// for a window or drawable that is gone, with one line for any other. Made before SDL's video
// starts, so that SDL's own handler passes errors on to it and puts it back when SDL quits. Does
// nothing where the build has no X11.
class X11ErrorsEndTheShow {
 public:
  X11ErrorsEndTheShow();
  X11ErrorsEndTheShow(const X11ErrorsEndTheShow&) = delete;
  X11ErrorsEndTheShow& operator=(const X11ErrorsEndTheShow&) = delete;
  ~X11ErrorsEndTheShow();
};

}  // namespace host
