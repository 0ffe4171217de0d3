// The page around the show in a browser: its clock, its canvas, its keys and where the show's
// end is told. The page's script provides the other side (web/page.js, the object Module.uvra).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What the page tells of a refresh besides its pixels: which one, when, and its CRC-32 (of the
// pixels, then the DAC, as the trace gives it).
struct RefreshInfo {
  uint64_t number = 0;
  uint64_t timeUs = 0;
  uint32_t crc = 0;
};

// Hands the page a finished refresh, 320 x 200 pixels as R, G, B, A bytes, which the browser
// shows at its next frame; unchanged says that it looks as the one before, which the page then
// need not draw again. The page reads the pixels in place while the show waits, so they must stay
// where they are and unchanged until the next call.
void present(std::span<const uint32_t> rgba, bool unchanged, const RefreshInfo& info);

// Whether the page draws the picture itself from its colour indices and palette (WebGL2, with
// the window's shader); else it takes the refresh's RGBA bytes for a 2D canvas.
[[nodiscard]] bool drawsIndices();
// Hands the page a finished refresh as its 64,000 colour indices and its palette's 8-bit colours
// (red, green, blue, 768 bytes); as present() does, the page reads them in place while the show
// waits.
void presentIndices(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                    bool unchanged, const RefreshInfo& info);
// Whether the page holds the show (its pause); and giving the browser its turn until the page
// lets it go on, played on or stepped by one refresh, or asked to stop.
[[nodiscard]] bool paused();
void waitWhilePaused();
// Holds the show, as the page's pause does.
void pause();

// The page's query string, which says how to play the show.
[[nodiscard]] std::string query();
// The picture store's bytes as the page fetched them, or nothing where the server has none: the
// show reads them in place of a file UVRA.EXE.
[[nodiscard]] std::optional<std::vector<uint8_t>> store();
// Tells the page that its address can't be played, in one line, in place of the show.
void showProblem(const std::string& line);
// Tells the page the seed the show runs with, in decimal, and the keys pressed so far as a key
// script ("1500:f1,9000"), so that its link can replay them.
void showSeed(const std::string& seed);
void showKeys(const std::string& script);
// Tells the page how long one refresh of the emulated display lasts, in microseconds, so that its
// timeline turns refresh numbers into moments by the machine's own figure.
void showRefreshPeriod(double microseconds);
// Tells the page that a phase of the show ended at machine time timeUs, with the value of its
// first field (the kind of a transition), or -1.
void showPhase(std::string_view op, uint64_t timeUs, int64_t value);
// Tells the page, before the show, the line that warns of the flashes of its kinds, or an empty
// one when they are within the threshold.
void showFlashWarning(const std::string& line);
// Hands the page one line of the trace, without its line break.
void traceLine(const std::string& line);

// The local time of day of the page's clock.
[[nodiscard]] pc::TimeOfDay timeOfDay();
// Tells the page that the show ended with code, after writing console to its standard output.
void showExit(int code, const std::string& console);

}  // namespace host::page
