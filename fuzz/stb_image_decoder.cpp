// The picture decoder's own code, built into the photo fuzzer with the fuzzers' coverage and
// sanitizers, so that libFuzzer sees which of its paths an input takes and the sanitizers see its
// reads and writes. Its functions take the place of the prebuilt library's in the fuzzer alone.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
