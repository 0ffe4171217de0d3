// A library of the desktop's as the window can bring into uvra (a graphics driver, say): C++,
// linked against libstdc++.so as any is. Loaded into uvra (LD_PRELOAD), it writes one line as it
// loads, through the C++ run time it bound to, so that the one_cxx_runtime test can tell which
// copy that is.
#include <iostream>
#include <string>

namespace {

// Initialised after <iostream>'s own initialiser of this file, so std::cout is ready.
struct Greeting {
  Greeting() {
    const std::string line = "a library of the desktop's writes through its C++ run time";
    std::cout << line << std::endl;
  }
} greeting;

}  // namespace
