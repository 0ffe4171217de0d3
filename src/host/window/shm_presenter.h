// The processor's scaling on X11, put on the screen through shared memory without waiting for
// the server between refreshes.
#pragma once

#include <SDL.h>

#include <memory>

#include "host/window/presenters.h"

namespace host {

// A presenter that draws as the processor's scaling does, into an image in memory it shares with
// the X server, each run of alike rows once, and has the server repeat them by putting each
// window row from its run's row: the rows cross into the server's memory once, not once a window
// row. It hands each picture over with a flush: the server says when it has taken one, and the
// next is drawn once it has. It talks to the server on a connection of its own, so that nothing
// else reads those answers.
class ShmPresenter : public Presenter {
 public:
  // Waits until the server has taken the picture last shown, if it has not yet: then the window
  // shows it, to every client, and the image may be drawn again. Ends early on a stop.
  virtual void waitUntilShown() = 0;
};

// The presenter for window drawn through shared memory, or none where SDL's driver is not X11,
// the server shares no memory (a display elsewhere) or has no visual of 32-bit pixels that the
// scaling draws, or any step fails; and none in a build without X11 and its MIT-SHM.
[[nodiscard]] std::unique_ptr<ShmPresenter> makeShmPresenter(SDL_Window* window);

}  // namespace host
