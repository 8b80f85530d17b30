/*
 * Turns the bytes of a picture file into an ImageRes holding 32-bit pixels, or palette indexes
 * with their palette. A type hash leads to an extension, the extension to a format number, and the
 * platform decoder unpacks the data; the code here then works out transparency, flags and frame
 * delays. On entry image.key is the transparent colour the caller wants; on success it holds the
 * key that goes with the pixels. The record is written only after the last check, so a failed call
 * leaves it unchanged.
 */
#include "engine/resources/ImageDecode.h"

#include "engine/base/EngineLog.h"
#include "utility/base/NameHash.h"
#include "engine/resources/ResourcePlatform.h"
#include "platform/image/ImageDecoder.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// ".pps" has no row in kFormats, so it can be found by its hash but is later refused as not
// decoded.
const char* const kImageExtensionTable[12] = {".pps", ".bmp", ".png", ".gif", ".jpg", ".ico",
                                              ".tga", ".tif", ".mng", ".pcx", ".wbmp", ".wmf"};

struct FormatRow {
    const char* extension;
    int format;
};

const FormatRow kFormats[] = {
    {".gif", kFormatGif}, {".bmp", kFormatBmp}, {".png", kFormatPng}, {".jpg", kFormatJpg},
    {".ico", kFormatIco}, {".tif", kFormatTif}, {".tga", kFormatTga}, {".mng", kFormatMng},
    {".pcx", kFormatPcx}, {".wbmp", kFormatWbmp}, {".wmf", kFormatWmf},
};

// The palette entry nearest to a colour by squared distance, the first of equals.
int NearestEntry(const std::vector<BYTE>& palette, int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3) {
        long dr = r - palette[i], dg = g - palette[i + 1], db = b - palette[i + 2];
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i / 3);
        }
    }
    return best;
}

} // namespace

std::string FindImageExtension(DWORD type) {
    for (const char* ext : kImageExtensionTable)
        if (RSHash(ext) == type) return ext;
    return std::string();
}

int ImageFormatForExtension(const std::string& extension) {
    for (const FormatRow& row : kFormats)
        if (extension == row.extension) return row.format;
    // 0 stands for an unknown extension, so no format constant may be 0.
    return 0;
}

// The new blocks are handed to the image, which should not own any on entry: its pointers are
// overwritten without a delete[].
int DecodeImageFile(const BYTE* data, std::size_t length, const std::string& extension, ImageRes& image) {
    const int format = ImageFormatForExtension(extension);
    if (format == 0) {
        WriteGameLog("picture type \"%s\" is not decoded", extension.c_str());
        return 0;
    }
    DecodedImage decoded;
    std::string error;
    if (!DecodeImageBytes(data, length, format, decoded, error)) {
        WriteGameLog("picture %s: %s", extension.c_str(), error.c_str());
        return 0;
    }
    // The record stores these as WORD, where 65536 would become 0.
    if (decoded.width > 0xFFFF || decoded.height > 0xFFFF || decoded.frameCount > 0xFFFF) {
        WriteGameLog("picture %s: larger than 65535 pixels or frames", extension.c_str());
        return 0;
    }
    const bool keysByLibrary = format == kFormatGif || format == kFormatPng;
    const COLORREF keyColour = image.key;
    // The cast comes first because 65535 * 65535 does not fit in an int.
    const std::size_t framePixels = static_cast<std::size_t>(decoded.width) * decoded.height;
    const std::size_t pixels = framePixels * decoded.frameCount;

    DWORD flags = kImageTransparent | (decoded.alphaValid ? kImageAlpha : 0);
    if (decoded.frameCount > 1) flags |= kImageDelays;

    std::unique_ptr<BYTE[]> buffer;
    std::unique_ptr<BYTE[]> palette;
    std::unique_ptr<DWORD[]> delays;
    DWORD key = keyColour;
    std::size_t counted = 0;
    std::size_t bytes;

    if (!decoded.palette.empty()) {
        flags |= kImageLocalPalette;
        // Zero-filled, so entries past the end of a short palette are black.
        palette.reset(new BYTE[kPaletteEntries * 3]());
        std::memcpy(palette.get(), decoded.palette.data(), decoded.palette.size());
        int transIndex = -1;
        if (keysByLibrary) {
            transIndex = decoded.transIndex;
            key = transIndex >= 0 ? static_cast<DWORD>(transIndex) : kNoTransparentIndex;
        } else {
            int nearest = NearestEntry(decoded.palette, GetRValue(keyColour), GetGValue(keyColour), GetBValue(keyColour));
            const BYTE* c = &decoded.palette[nearest * 3];
            // The nearest entry counts only when it is the exact colour; accepting a near miss
            // would make visible pixels transparent.
            if (RGB(c[0], c[1], c[2]) == keyColour) {
                transIndex = nearest;
                key = static_cast<DWORD>(nearest);
            } else {
                // transIndex stays -1, and the key keeps the colour with its lowest bit cleared:
                // 0x00FF00FF becomes 0x00FF00FE.
                key = keyColour & ~1u;
            }
        }
        const bool withAlpha = (flags & kImageAlpha) != 0;
        bytes = pixels * (withAlpha ? 2 : 1);
        buffer.reset(new BYTE[bytes]);
        for (std::size_t i = 0; i < pixels; ++i) {
            if (withAlpha) {
                buffer[2 * i] = decoded.indexes[i];
                buffer[2 * i + 1] = decoded.alpha[i];
            } else {
                buffer[i] = decoded.indexes[i];
                if (decoded.indexes[i] == transIndex) ++counted;
            }
        }
    } else {
        bool hasTrans = true;
        BYTE trans[3] = {GetRValue(keyColour), GetGValue(keyColour), GetBValue(keyColour)};
        if (keysByLibrary) {
            hasTrans = decoded.hasTransColour;
            std::memcpy(trans, decoded.transColour, 3);
            if (hasTrans) key = RGB(trans[0], trans[1], trans[2]);
        }
        bytes = pixels * 4;
        buffer.reset(new BYTE[bytes]);
        std::memcpy(buffer.get(), decoded.bgra.data(), bytes);
        if (!(flags & kImageAlpha)) {
            for (std::size_t i = 0; i < pixels; ++i) {
                BYTE* p = buffer.get() + 4 * i;
                // trans is in red, green, blue order and the pixel in blue, green, red, so the
                // ends are compared crosswise: key RGB(255, 128, 0) matches the bytes 0, 128, 255,
                // and that pixel gets alpha 0.
                const bool clear = hasTrans && p[2] == trans[0] && p[1] == trans[1] && p[0] == trans[2];
                p[3] = clear ? 0 : 255;
                if (clear) ++counted;
            }
        }
    }
    if (flags & kImageDelays) {
        delays.reset(new DWORD[decoded.frameCount]);
        // The first delay is fixed; the decoder's values are used from frame 1 on.
        delays[0] = 100;
        for (int k = 1; k < decoded.frameCount; ++k) delays[k] = decoded.delays[k];
    }
    // Without alpha and without a clear pixel there is nothing to skip, so the flag goes; a
    // picture with alpha keeps it.
    if (!(flags & kImageAlpha) && counted == 0) flags &= ~static_cast<DWORD>(kImageTransparent);

    image.width = static_cast<WORD>(decoded.width);
    image.height = static_cast<WORD>(decoded.height);
    image.frameCount = static_cast<WORD>(decoded.frameCount);
    image.flags = flags;
    image.key = key;
    image.pixelBytes = static_cast<DWORD>(bytes);
    // Until here the unique_ptrs own the blocks, so an exception would free them; now the image
    // does. palette is null for 32-bit pictures, delays for a single frame.
    image.pixels = buffer.release();
    image.paletteCount = static_cast<WORD>(decoded.PaletteSize());
    image.palette = palette.release();
    image.delays = delays.release();
    return 1;
}

// The format comes from the extension argument, not from the path's ending.
int DecodeImagePath(const std::string& path, const std::string& extension, ImageRes& image) {
    std::vector<BYTE> bytes;
    if (!ReadWholeResourceFile(path, bytes)) {
        WriteGameLog("文件%s 打开失败!", path.c_str());
        return 0;
    }
    return DecodeImageFile(bytes.data(), bytes.size(), extension, image);
}
