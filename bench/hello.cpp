// The least a C++ program does: start with the C++ run time, write one line, end. The show's
// --help is timed against it (scripts/bench-figures), built and linked the way the show is.
#include <iostream>

int main() {
  std::cout << "hello\n";
}
