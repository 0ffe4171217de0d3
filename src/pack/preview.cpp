/*
 * Each picture's palette indices become 8-bit RGB, which is stretched to 640x480 straight into its
 * half of one shared buffer, and that buffer is then encoded as a PNG. A failed resize or encode
 * leaves as PackError.
 */
#include "pack/preview.h"

#include <stb_image_resize.h>

#include "pack/error.h"
#include "pack/palette_maker.h"
#include "png/writer.h"
#include "video/screens.h"

namespace pack {

std::vector<uint8_t> previewPng(const ShownPictures& pictures) {
  // One row of both pictures, 3840 bytes: given as the output stride, it makes the resizer step
  // over the other picture's half.
  constexpr int kStride = 3 * 2 * kPreviewWidth;
  std::vector<uint8_t> both(static_cast<size_t>(kStride) * kPreviewHeight);
  int left = 0;
  for (const IndexedPicture* picture : {&pictures.first, &pictures.second}) {
    std::vector<uint8_t> rgb(3 * picture->pixels.size());
    for (size_t i = 0; i < picture->pixels.size(); ++i) {
      for (size_t c = 0; c < 3; ++c)
        rgb[3 * i + c] = dacTo8Bit(picture->palette[3 * size_t{picture->pixels[i]} + c]);
    }
    // Picture 2 starts 640 pixels, so 1920 bytes, into the first row.
    if (stbir_resize_uint8_srgb(rgb.data(), uvra::kScreenWidth, uvra::kScreenHeight,
                                3 * uvra::kScreenWidth, &both[3 * static_cast<size_t>(left)],
                                kPreviewWidth, kPreviewHeight, kStride, 3, STBIR_ALPHA_CHANNEL_NONE,
                                0) == 0) {
      throw PackError("out of memory while making the preview");
    }
    left += kPreviewWidth;
  }
  try {
    return png::encode({2 * kPreviewWidth, kPreviewHeight, both, {}}, png::Compression::Default);
  } catch (const std::runtime_error&) {
    throw PackError("cannot make the preview PNG");
  }
}

}  // namespace pack
