// A stop from outside (a stop signal, the window's close) ends the show at the next refresh, with
// exit code 255; a wait on a pipe or a file ends with it.
#pragma once

#include <signal.h>

#include <array>

namespace host {

// The signals that stop the show; the native program watches them (native/stop_signals.h).
inline constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Ends the show from outside: a stop signal's handler, the window's close button. Safe in a
// signal handler.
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
