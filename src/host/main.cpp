// uvra: the show, on an emulated PC, in a window or headless.
#include <exception>
#include <iostream>

#include "host/options.h"
#include "host/show.h"
#include "host/window_display.h"

int main(int argc, char** argv) {
  const host::ParsedCommandLine parsed = host::parseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    return host::runShow(*parsed.options, host::openWindow);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "uvra: " << e.what() << "\n";
    return 1;
  }
}
