/*
 * Asks the X server whether a window manager has announced itself, and answers true where the
 * question doesn't apply.
 */
#include "host/window/manager_check.h"

#if UVRA_WINDOW_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

bool windowManagerRuns(SDL_Window* window) {
#if UVRA_WINDOW_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL may run on another display system, such as Wayland, even in a build with X11.
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  // A window manager that follows the desktop's conventions names its own window on the root.
  Display* display = info.info.x11.display;
  // True means look up only: a name nobody has registered yields None, so no manager has set it.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool named =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      count == 1;
  if (data != nullptr) XFree(data);
  return named;
#else
  (void)window;
  return true;
#endif
}

}  // namespace host
