// The resampler on the page: the same stb code natively linked from Debian's libstb, compiled in,
// since the page's module links no library of this computer.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
