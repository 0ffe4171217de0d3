// uvra-help-text FILE: writes to FILE the help that `uvra --help` prints, as the show's own
// command line makes it, for the show to carry (host/native/main.cpp): the show prints it without
// building its command line, which costs more than the rest of its start.
#include <cstdio>

#include "host/native/command_line.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: uvra-help-text FILE\n", stderr);
    return 64;
  }
  if (std::freopen(argv[1], "w", stdout) == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const char* const help[] = {"uvra", "--help", nullptr};
  const host::ParsedCommandLine parsed = host::parseCommandLine(2, help);
  return parsed.exitCode != 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
