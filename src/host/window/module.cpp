// The window as a module of its own (uvra-window.so beside the show), so that a headless run,
// --help and the tools never load SDL, the audio and display stacks behind it, or Xlib: the native
// program loads it when it opens a window (native/window_module.cpp). The module takes the rest of
// the host, the PC and the program from the program that loads it, so that both share one stop
// request and one machine.
#include "host/window/display.h"

extern "C" {

// Opens the window for machine as openWindow does; the caller owns what it returns. Throws
// std::runtime_error with one clear line when no window can be opened.
__attribute__((visibility("default"))) host::ShowWindow* uvra_open_window(
    pc::Machine& machine, const host::WindowSettings& settings) {
  return host::openWindow(machine, settings).release();
}

}  // extern "C"
