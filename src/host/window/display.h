// The show on a desktop: a window that presents the refreshes of the emulated display in real
// time, on the display's vblank where it can, and feeds the window's keys to the PC's keyboard.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/show_window.h"
#include "host/window/player.h"
#include "host/window/presenters.h"
#include "host/window/vblank_pacing.h"
#include "host/window/x11_errors.h"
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

 private:
  X11ErrorsEndTheShow x11Errors_;  // first, so that SDL's own handler hands errors on to it
};

class WindowDisplay final : public ShowWindow, private PresentTarget {
 public:
  // Opens the window at the size settings ask for, fullscreen or not, on vsync or not; throws
  // std::runtime_error with one line, naming --headless, when no window can be opened.
  WindowDisplay(pc::Machine& machine, const WindowSettings& settings);

  // Takes the window's events (keys to the PC or the player, the close button as a stop), sleeps
  // until the frame's real time comes, then presents at each vblank until the next frame is due
  // what the display sampler shows then (with --frame-blend, the mix of the refreshes since the
  // vblank before), or the frame once where presents wait for no vblank. Draws nothing while the
  // window can't be seen. Paused, holds the picture and the machine clock, taking events and
  // drawing anew what must be, until played on, stepped or stopped. A refresh on the way to a
  // moment sought is neither waited for nor shown; a seek back throws PlayAgain.
  void refresh(const pc::Frame& frame) override;
  void playAfresh(pc::Machine& machine) override { machine_ = &machine; }

  [[nodiscard]] uint64_t presentedLate() const override { return pacing_.figures().late; }
  [[nodiscard]] WindowFigures figures() const override;

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };

  // PresentTarget: the steady clock, and the presenter.
  double nowMs() override;
  void sleepUntilMs(double ms) override;
  void present(const Sample& sample, const DisplaySampler& sampler) override;
  // Shows what the presenter prepared, and remembers when the first picture went up.
  void showPresented();

  void takeEvents();
  void onKey(const SDL_KeyboardEvent& key);
  void onPlayerKey(PlayerKey key);
  // Holds the picture shown while the player holds, the machine clock standing still.
  void holdWhilePaused();
  // Throws PlayAgain when a seek back was asked for.
  void playAgainIfAsked();
  // The window's title: paused, it says at which moment and refresh.
  void showTitle();
  void onMouseMotion(int x, int y);
  void toggleFullscreen();
  void savePicture();
  // Reads the refresh rate of the display the window is on, and presents by its vblanks if the
  // presenter waits for them; else each refresh at its own moment, said once with --stats.
  void readDisplay();
  [[nodiscard]] bool visible() const;

  pc::Machine* machine_;
  const WindowSettings settings_;
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<Presenter> presenter_;
  bool usesGl_ = false;  // the presenter draws with GL, and so the look asked
  VblankPacing pacing_{*this, 0, settings_.sampling};
  Player player_{settings_.from};
  bool playAgain_ = false;       // a seek back was asked for: the show is to be played afresh
  bool rebase_ = false;          // the clock stood or jumped since the last refresh paced
  bool titledPaused_ = false;    // the title says paused
  uint32_t runUpRefreshes_ = 0;  // on the way to a moment sought, for taking events now and then

  // What the presenter holds, as Print Screen saves it: in a blend, its largest part.
  std::array<uint8_t, pc::kVideoBytes> pixels_{};
  std::optional<std::chrono::steady_clock::time_point> firstPresented_;
  IndexedPicture single_;  // a frame whose rows have DACs of their own, through one DAC
  std::array<uint8_t, 768> dac_{};
  bool needsRedraw_ = true;  // shown, exposed, resized, reset or blended: draw even an unchanged
                             // frame
  std::vector<BlendPart> parts_;

  int displayHz_ = 0;           // the display's rate, 0 unknown
  bool fallbackTold_ = false;   // the fall back to each refresh at its own moment, said once
  bool toggleWanted_ = false;   // an odd number of Alt+Enter since the last refresh
  bool managed_ = true;         // a window manager places the window and makes it fullscreen
  bool ownFullscreen_ = false;  // fullscreen done by the window itself, where nothing manages it
  SDL_Rect windowed_{};         // where the window was before that
};

// The window as the show's display end: what runShow opens (the window module's one entry,
// module.cpp, hands it to the native program).
[[nodiscard]] std::unique_ptr<ShowWindow> openWindow(pc::Machine& machine,
                                                     const WindowSettings& settings);

}  // namespace host
