// uvra: the show, on an emulated PC, in a window or headless.
#include <exception>
#include <iostream>

#include "host/data_folder.h"
#include "host/options.h"
#include "host/show.h"
#include "host/window_display.h"

int main(int argc, char** argv) {
  host::ParsedCommandLine parsed = host::parseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    host::enterDataFolder(*parsed.options);
    return host::runShow(*parsed.options, nullptr, host::openWindow);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "uvra: " << e.what() << "\n";
    return 1;
  }
}
