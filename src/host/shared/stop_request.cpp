#include "host/shared/stop_request.h"

#include <poll.h>

#include <atomic>
#include <cerrno>

namespace host {
namespace {

std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler raises the flag");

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
