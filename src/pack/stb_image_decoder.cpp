// The picture decoder, built here with only the formats uvra-pack takes (PNG, JPEG, BMP, GIF and
// TGA), so that no other format's decoder ever sees a user's bytes; its functions take the place
// of the prebuilt library's.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#include <stb_image.h>
