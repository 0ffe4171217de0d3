#include "host/native/stop_signals.h"

#include <signal.h>

#include "host/shared/stop_request.h"

namespace host {
namespace {

extern "C" void onStopSignal(int /*signal*/) {
  requestStop();
}

}  // namespace

void watchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: an interrupted call returns EINTR
  for (const int stop : kStopSignals) ::sigaction(stop, &action, nullptr);
}

}  // namespace host
