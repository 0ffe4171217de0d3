// The picture drawn by OpenGL: each refresh goes up as its 64,000 colour indices and its palette,
// and the shader looks the colours up, scales and, with the CRT look, draws the monitor's
// scanlines and mask.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>

#include "host/shared/crt_look.h"
#include "host/window/presenters.h"

namespace host {

// What the window's GL can be asked for, known before the window is made: a window that may
// draw with GL must be made as one.
enum class GlReach {
  Off,       // GL can't help: no GL, or only a rasteriser on the processor and no CRT look asked
  Card,      // the display server may reach a graphics card
  Software,  // GL would rasterise on the processor; worth it only for an asked CRT look
};

// Whether a GL renderer of that name (GL_RENDERER) rasterises on the processor.
[[nodiscard]] bool drawsOnProcessor(std::string_view renderer);

// Whether a window made now should be made for GL, given whether the CRT look was asked for
// outright (--look crt).
[[nodiscard]] GlReach glReach(bool crtAsked);

// A presenter that draws with a GL 3.3 core or GL ES 3.0 context made on window (a window made
// with SDL_WINDOW_OPENGL), or none when no such context can be had, or when its GL draws on the
// processor and software is false. It draws the look asked, the variant chosen by the drawable's
// size (chooseLook) at each show. With vsync, it swaps on the vblank where the card can.
[[nodiscard]] std::unique_ptr<Presenter> makeGlPresenter(SDL_Window* window, bool vsync,
                                                         bool software, Look asked);

// The look a presenter of the processor's or SDL's renderer shows (sharp) for --stats, and why
// where a CRT variant was asked for an output of width x height: no GL context could be had, or,
// for auto, GL would draw on the processor, which takes longer than a refresh for that look.
[[nodiscard]] std::string lookWithoutGl(Look asked, int width, int height);

}  // namespace host
