/*
 * Releases decoded pictures and fills and searches palettes. A palette file passes from LoadQuad,
 * which reads it whole, to LoadQuadBlock, which checks its sizes, and then to Set, which does the
 * copying and limits the count. The colour searches depend on that limit, as they walk the entries
 * up to count.
 */
#include "engine/resources/ImageRes.h"

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/resources/ResourcePlatform.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The flags decide what is deleted, so they must match the pointers: a shared palette without
// kImageLocalPalette is left alone. Zeroing the record makes a second call harmless.
void FreeImageContents(ImageRes& image) {
    if (image.flags & kImageDelays)
        delete[] image.delays;
    if (image.flags & kImageLocalPalette)
        delete[] image.palette;
    delete[] image.pixels;
    image = ImageRes{};
}

void PaletteRes::Set(const BYTE* triples, int tripleCount, const char* paletteName) {
    // Clearing all 32 bytes first leaves the last one zero after the copy of at most 31. Colours
    // past count keep their earlier values.
    std::memset(name, 0, sizeof(name));
    if (paletteName)
        std::strncpy(name, paletteName, sizeof(name) - 1);
    count = tripleCount < 0 ? 0 : (tripleCount > kPaletteEntries ? kPaletteEntries : tripleCount);
    if (count > 0)
        std::memcpy(colours, triples, static_cast<std::size_t>(count) * 3);
}

int PaletteRes::NearestIndex(COLORREF colour) const {
    return NearestIndexRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

int PaletteRes::NearestIndexRgb(int red, int green, int blue) const {
    // Channels are 0..255, so each cube is below 2^24 and the sum fits 32 bits.
    auto cube = [](int d) { return std::abs(d * d * d); };
    int best = 0;
    // -1 marks that no entry has been measured yet, so the first one is taken however far away it
    // is.
    long long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        int d = cube(red - colours[i][0]) + cube(green - colours[i][1]) + cube(blue - colours[i][2]);
        if (d == 0)
            return i;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int PaletteRes::LoadQuadBlock(const BYTE* data, std::size_t length) {
    constexpr std::size_t kHeader = 34;
    // The length is tested before memchr reads the 32 name bytes, and it also keeps length -
    // kHeader below from wrapping.
    if (!data || length < kHeader || std::memchr(data, 0, 32) == nullptr)
        return 0;
    int announced = data[32] | (data[33] << 8);
    int taken = announced > kPaletteEntries ? kPaletteEntries : announced;
    // Only the triples taken must be present: 300 announced become 256, which need 768 bytes after
    // the header.
    if (static_cast<std::size_t>(taken) * 3 > length - kHeader)
        return 0;
    Set(data + kHeader, taken, reinterpret_cast<const char*>(data));
    return 0;
}

int PaletteRes::LoadQuad(const char* path) {
    if (!path || GetFileExtension(path) != ".quad") return 0;
    std::vector<BYTE> bytes;
    if (!ReadWholeResourceFile(path, bytes)) {
        WriteGameLog("文件%s 打开失败!", path);
        return 0;
    }
    return LoadQuadBlock(bytes.data(), bytes.size());
}
