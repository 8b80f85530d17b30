/*
 * Turns raw screen bits into packed red, green, blue rows and writes such rows as a JPEG. The
 * conversion keeps the bitmap's bottom-up order and the writer asks the encoder to flip it, so the
 * two belong together. The encoder hands its output to a callback in pieces, and a failed write is
 * remembered until the end.
 */
#include "engine/render/Screenshot.h"

#include "engine/base/EngineLog.h"
#include "engine/resources/ResourcePlatform.h"

#include <cstdio>

// stb_image_write's JPEG encoder, with its functions kept in this file (StbJpegWrite.cpp).
int WriteJpegRows(void (*sink)(void* context, void* data, int size), void* context, int width, int height,
                  const BYTE* rgb, int quality, bool flip);

namespace {

struct FileSink {
    std::FILE* file;
    bool failed;
};

// The callback returns nothing, so it cannot stop the encoder. After the first short write it
// drops all later pieces.
void ToFile(void* context, void* data, int size) {
    FileSink* sink = static_cast<FileSink*>(context);
    if (!sink->failed && std::fwrite(data, 1, static_cast<std::size_t>(size), sink->file) != static_cast<std::size_t>(size))
        sink->failed = true;
}

} // namespace

int SaveRgbAsJpeg(const std::string& path, const BYTE* rgb, int width, int height, int quality) {
    if (!rgb) return 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ResourceAlerts().ShowMessage("JpegFile :\nCan't open " + path + "\n");
        return 0;
    }
    FileSink sink{file, false};
    const bool encoded = width > 0 && height > 0 && WriteJpegRows(ToFile, &sink, width, height, rgb, quality, true) != 0;
    // Closing flushes buffered bytes, so a full disk may show only here. The file is closed even
    // when encoding failed.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || sink.failed || !closed) {
        WriteGameLog("截图%s 写入失败", path.c_str());
        return 0;
    }
    return 1;
}

BYTE ExpandChannel5(int k) {
    if (k <= 0) return 0;
    // 8 * 31 + 8 would be 256 and wrap to 0 in a byte.
    if (k >= 31) return 255;
    return static_cast<BYTE>(8 * k + 8);
}

bool ScreenBitsToRgb(const BYTE* bits, int bitsPerPixel, int width, int height, std::vector<BYTE>& rgb) {
    if (bitsPerPixel != 32 && bitsPerPixel != 16) return false;
    // Rounds up to 4 bytes: three 16-bit pixels take 6, and (6 + 3) & ~3 gives 8.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitsPerPixel / 8 + 3) & ~static_cast<std::size_t>(3);
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    BYTE* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bits + stride * y;
        for (int x = 0; x < width; ++x, out += 3) {
            if (bitsPerPixel == 32) {
                out[0] = row[4 * x + 2];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x];
            } else {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                out[0] = ExpandChannel5((v >> 10) & 31);
                out[1] = ExpandChannel5((v >> 5) & 31);
                out[2] = ExpandChannel5(v & 31);
            }
        }
    }
    return true;
}
