// SIGINT, SIGTERM and SIGHUP end the native show from outside, at the next refresh, with exit
// code 255, as the window's close button does.
#pragma once

namespace host {

// Installs the handlers; they only request the stop (shared/stop_request.h) that the display ends
// look at. They don't restart the call they interrupt, so a call that blocks returns and the
// caller can see the stop.
void watchStopSignals();

}  // namespace host
