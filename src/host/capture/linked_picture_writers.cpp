// The recordings' writers of a program that links them in: the tests and the benchmarks. The
// show takes them from its module instead (host/native/main.cpp).
#include "host/capture/picture_writers.h"

namespace host {

const PictureWriters& pictureWriters() {
  return linkedPictureWriters();
}

}  // namespace host
