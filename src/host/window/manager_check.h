// Whether anything manages the window: without a window manager, a fullscreen request changes
// nothing on the screen, and the window must cover the display by itself.
#pragma once

#include <SDL.h>

namespace host {

// False only where the window is known to stand alone (an X server with no window manager).
[[nodiscard]] bool windowManagerRuns(SDL_Window* window);

}  // namespace host
