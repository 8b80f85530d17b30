// DecodePps over arbitrary bytes: it either refuses them or fills a record whose buffers match
// its header.
#include "engine/resources/PpsDecoder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageRes image{};
    DWORD decoded = DecodePps(data, size, image);
    if (decoded != 0) {
        const std::size_t frame = static_cast<std::size_t>(image.width) * image.height * image.BytesPerPixel();
        if (decoded != image.pixelBytes || frame * image.frameCount != image.pixelBytes) __builtin_trap();
        volatile BYTE sink = image.pixels[image.pixelBytes - 1];
        (void)sink;
    }
    FreeImageContents(image);
    return 0;
}
