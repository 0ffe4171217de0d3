#include "host/shared/stop_signals.h"

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> gStop{false};

extern "C" void onStopSignal(int /*signal*/) {
  gStop.store(true);
}

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int stop : kStopSignals) sigaddset(&set, stop);
  return set;
}

// The stop signals held back for its lifetime, so that the flag can be read and a wait begun
// without one slipping in between.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    const sigset_t stops = stopSignalSet();
    ::sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  ~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  // The mask from before, under which a wait lets the stop signals in.
  [[nodiscard]] const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

}  // namespace

void watchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: an interrupted call returns EINTR
  for (const int stop : kStopSignals) ::sigaction(stop, &action, nullptr);
}

void requestStop() {
  gStop.store(true);
}

bool stopRequested() {
  return gStop.load();
}

Readiness waitUntilReady(int fd, short events) {
  const StopSignalsHeld held;
  pollfd watched{fd, events, 0};
  while (!stopRequested()) {
    if (::ppoll(&watched, 1, nullptr, &held.previous()) > 0) return Readiness::Ready;
    if (errno != EINTR) return Readiness::Ready;  // the call that follows tells what is wrong
  }
  return Readiness::Stopped;
}

}  // namespace host
