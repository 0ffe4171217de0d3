// The recordings' writers as a module of their own (uvra-recording.so beside the show), so that a
// headless run and --help never load libpng, giflib or zlib: the show loads it when a recording, a
// screenshot or Print Screen first needs one (host/native/modules.cpp). It takes the rest of the
// recordings, the shared host, the PC and the program from the show.
#include "host/capture/picture_writers.h"

extern "C" {

// The writers, which live as long as the module.
__attribute__((visibility("default"))) const host::PictureWriters* uvra_picture_writers() {
  return &host::linkedPictureWriters();
}

}  // extern "C"
