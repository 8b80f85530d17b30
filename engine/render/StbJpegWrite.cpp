// stb_image_write's encoder, private to this file so that it never meets another copy.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "platform/compat/compat.h"

int WriteJpegRows(void (*sink)(void* context, void* data, int size), void* context, int width, int height,
                  const BYTE* rgb, int quality, bool flip) {
    // The encoder reads the rows bottom to top when flipping, so no upright copy is made.
    stbi_flip_vertically_on_write(flip ? 1 : 0);
    const int result = stbi_write_jpg_to_func(sink, context, width, height, 3,
                                              rgb, quality);
    stbi_flip_vertically_on_write(0);
    return result;
}
