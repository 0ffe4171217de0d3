// SIGINT, SIGTERM and closing the window end the show from outside, at the next refresh, with exit
// code 255.
#pragma once

namespace host {

// Installs the handlers; they only raise a flag that the display ends look at.
void watchStopSignals();
// Ends the show from outside as a stop signal does: the window's close button.
void requestStop();
// Whether a stop signal or request came.
[[nodiscard]] bool stopRequested();

// The exit code of a show ended from outside, as after Ctrl-Break.
inline constexpr int kStoppedExitCode = 255;

}  // namespace host
