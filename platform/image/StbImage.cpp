// The stb_image implementation, for the formats the layer decodes, from memory only.
#include "platform/image/StbImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
// stb refuses pictures wider or higher than this; it has to be defined before the include to take
// effect.
#define STBI_MAX_DIMENSIONS 32768
#include <stb_image.h>

// Each test gets a fresh context at the start of the bytes, so none depends on how far another has
// read.
bool StbTakesAsTga(const unsigned char* data, int length) {
    auto passes = [&](int (*test)(stbi__context*)) {
        stbi__context context;
        stbi__start_mem(&context, data, length);
        return test(&context) != 0;
    };
    return !passes(stbi__jpeg_test) && !passes(stbi__png_test) && !passes(stbi__bmp_test) && passes(stbi__tga_test);
}
