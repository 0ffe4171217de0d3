/*
 * Keeps one atomic flag, raised by the signal handler or requestStop and polled through
 * stopRequested; nothing here lowers it again.
 */
#include "host/stop_signals.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {

std::atomic<bool> gStop{false};

extern "C" void onStopSignal(int /*signal*/) {
  gStop.store(true);
}

}  // namespace

void watchStopSignals() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

void requestStop() {
  gStop.store(true);
}

bool stopRequested() {
  return gStop.load();
}

}  // namespace host
