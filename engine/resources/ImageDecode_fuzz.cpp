// Arbitrary bytes as every picture format the layer decodes, through the engine's conversion.
#include "engine/resources/ImageDecode.h"
#include "platform/image/ImageDecoder.h"
#include "utility/base/Log.h"

#include <cstdint>

// Returning 0 reports the input as handled; a broken size rule stops the process instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool init = [] {
        InitLog("Game", LOG_LINE_END);
        SetImagePixelBudget(1u << 20);
        return true;
    }();
    (void)init;
    for (const char* ext : {".bmp", ".png", ".gif", ".jpg", ".tga", ".wbmp", ".pcx", ".ico", ".tif"}) {
        // A new record for each extension, so no pointer, key or flag left by one format reaches
        // the next decode.
        ImageRes image{};
        image.key = kDefaultKeyColour;
        image.flags = kImageTransparent;
        if (DecodeImageFile(data, size, ext, image)) {
            const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * image.frameCount *
                                      image.BytesPerPixel();
            // A success must fill the buffer exactly, for example 3 x 2 pixels x 1 frame x 4 bytes
            // = 24. Refusing 0 also keeps bytes - 1 below from wrapping.
            if (bytes != image.pixelBytes || bytes == 0) __builtin_trap();
            // Reading the last byte lets a sanitizer catch a buffer shorter than pixelBytes.
            volatile BYTE sink = image.pixels[bytes - 1];
            (void)sink;
        }
        FreeImageContents(image);
    }
    return 0;
}
