// The photo pipeline as a module of its own (uvra-pictures.so beside the show), so that the show
// loads the picture decoder, the palette quantiser and the EXIF reader only to play --pictures
// (host/native/modules.cpp). It takes the PC, the program and the PNG writer from the show.
#include "pack/files.h"

extern "C" {

// Packs as pack::packFiles does, into packed; throws as it does.
__attribute__((visibility("default"))) void uvra_pack_files(const pack::PackRequest& request,
                                                            const std::string& out,
                                                            pack::PackedFiles& packed) {
  packed = pack::packFiles(request, out);
}

}  // extern "C"
