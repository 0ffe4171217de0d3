// The show on a desktop: a window that presents each refresh of the emulated display in real
// time and feeds the window's keys to the PC's keyboard.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "host/options.h"
#include "host/refresh_pacing.h"
#include "host/show.h"
#include "host/window_presenters.h"
#include "pc/display_end.h"
#include "pc/machine.h"

namespace host {

// SDL's video subsystem for the window's lifetime.
class SdlVideo {
 public:
  // Throws std::runtime_error with one line when there is no display to open a window on.
  SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();
};

class WindowDisplay final : public ShowWindow {
 public:
  // Opens the window at the size the options ask for (--scale, --fullscreen); throws
  // std::runtime_error with one line, naming --headless, when no window can be opened.
  WindowDisplay(pc::Machine& machine, const Options& options);

  // Takes the window's events (keys to the PC, the close button as a stop), then shows the frame
  // when its real time comes, sleeping until then. Draws nothing while the window can't be seen.
  void refresh(const pc::Frame& frame) override;

  [[nodiscard]] uint64_t presentedLate() const override { return presentedLate_; }

 private:
  // One refresh of the emulated display, in milliseconds.
  static constexpr double kRefreshMs = static_cast<double>(pc::kRefreshNumeratorPs) /
                                       static_cast<double>(pc::kRefreshDenominator) / 1e9;

  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };

  void takeEvents();
  void onKey(const SDL_KeyboardEvent& key);
  void onMouseMotion(int x, int y);
  [[nodiscard]] bool visible() const;
  // Whether the frame differs from the one last taken, keeping it if so.
  bool takeFrame(const pc::Frame& frame);

  pc::Machine& machine_;
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<Presenter> presenter_;
  // Two refreshes late are made good at once; a longer stall (a dragged window, a suspended
  // process) makes the machine clock wait rather than race.
  RefreshPacer pacer_{2 * kRefreshMs};

  std::array<uint8_t, pc::kVideoBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
  bool needsRedraw_ = true;  // shown, exposed, resized or reset: draw even an unchanged frame
  uint64_t presentedLate_ = 0;
};

// The window as the show's display end: what main() hands to runShow.
[[nodiscard]] std::unique_ptr<ShowWindow> openWindow(pc::Machine& machine, const Options& options);

}  // namespace host
