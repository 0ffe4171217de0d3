/*
 * Takes one steady clock reading during static initialisation and returns it to every caller.
 */
#include "host/shared/show_window.h"

namespace host {
namespace {

const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

}  // namespace

std::chrono::steady_clock::time_point processStart() {
  return kProcessStart;
}

}  // namespace host
