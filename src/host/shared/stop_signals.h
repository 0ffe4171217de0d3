// SIGINT, SIGTERM, SIGHUP and closing the window end the show from outside, at the next refresh,
// with exit code 255. The handlers don't restart the call they interrupt, so a call that blocks
// (a pipe nobody reads) returns and the caller can see the stop.
#pragma once

namespace host {

// Installs the handlers; they only raise a flag that the display ends look at.
void watchStopSignals();
// Ends the show from outside as a stop signal does: the window's close button.
void requestStop();
// Whether a stop signal or request came.
[[nodiscard]] bool stopRequested();

// What waitUntilReady saw first.
enum class Readiness { Ready, Stopped };

// Waits until fd is ready for events (poll's POLLIN, POLLOUT) or a stop comes, whichever is first;
// a stop signal that arrives just before the wait still ends it.
[[nodiscard]] Readiness waitUntilReady(int fd, short events);

// The exit code of a show ended from outside, as after Ctrl-Break.
inline constexpr int kStoppedExitCode = 255;

}  // namespace host
