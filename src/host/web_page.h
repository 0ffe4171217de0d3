// The page around the show in a browser: its clock, its canvas, its keys and where the show's
// end is told. The page's script provides the other side (web/page.js, the object Module.uvra).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace host::page {

// The page's clock (performance.now()), in milliseconds.
[[nodiscard]] double nowMs();
// Gives the browser its turn until the page's clock reads dueMs (at once when it already does).
void sleepUntil(double dueMs);
// Whether the page is hidden (a tab in the background, a minimised window).
[[nodiscard]] bool hidden();
// Gives the browser its turn until the page is shown again or the show is asked to stop.
void waitUntilShown();
// Whether the page asked the show to stop.
[[nodiscard]] bool stopRequested();

// A key the page took, with its own copies of the event's strings.
struct PageKey {
  std::string code;
  std::string key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};
// The oldest key pressed on the page that the show has not yet taken.
[[nodiscard]] std::optional<PageKey> takeKey();

// Hands the page a finished refresh, 320 x 200 pixels as R, G, B, A bytes, for its next
// animation frame; unchanged says that it looks as the one before, which the page then need not
// draw again. The page reads the pixels in place while the show waits, so they must stay where
// they are and unchanged until the next call.
void present(std::span<const uint32_t> rgba, bool unchanged);

// The local time of day of the page's clock.
[[nodiscard]] pc::TimeOfDay timeOfDay();
// Tells the page that the show ended with code, after writing console to its standard output.
void showExit(int code, const std::string& console);

}  // namespace host::page
