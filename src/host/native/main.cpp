// uvra: the show, on an emulated PC, in a window or headless.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <span>

#include "host/native/command_line.h"
#include "host/native/data_folder.h"
#include "host/native/modules.h"
#include "host/native/output_paths.h"
#include "host/native/pictures_folder.h"
#include "host/native/show.h"
#include "host/native/stop_signals.h"
#include "host/shared/stop_request.h"

namespace host {
// The help, as the command line makes it, put here by the build (tools/help).
std::span<const unsigned char> helpText();
}  // namespace host

// The show's recordings are written through the writers' module, loaded only when one is made.
const host::PictureWriters& host::pictureWriters() {
  return pictureWritersFromModule();
}

int main(int argc, char** argv) {
  // The help alone, as the command line prints it, without building the command line's parser.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    const std::span<const unsigned char> help = host::helpText();
    return std::fwrite(help.data(), 1, help.size(), stdout) == help.size() ? 0 : 1;
  }
  host::ParsedCommandLine parsed = host::parseCommandLine(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  try {
    // Before the pictures are packed, so that a stop meanwhile still removes their folder.
    host::watchStopSignals();
    const std::unique_ptr<host::TemporaryFolder> pictures = host::packPictures(*parsed.options);
    if (host::stopRequested()) return host::kStoppedExitCode;
    host::enterDataFolder(*parsed.options);
    if (const auto problem = host::checkOutputs(*parsed.options)) {
      std::cerr << "uvra: " << *problem << "\n";
      return host::kUsageExitCode;
    }
    return host::runShow(*parsed.options, nullptr, host::windowFromModule());
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "uvra: " << e.what() << "\n";
    // A call the stop interrupted fails as it must; the show still ends as a stop ends it.
    return host::stopRequested() ? host::kStoppedExitCode : 1;
  }
}
