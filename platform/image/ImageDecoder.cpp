/*
 * Turns picture bytes held in memory into palette indexes or 32-bit colours. DecodeImageBytes
 * first offers the format to the readers that fill the result themselves, and returns whatever
 * they report. The other formats have their headers checked before any pixels are decoded, then go
 * through 32-bit RGBA from stb_image or the GIF decoder. MapToPalette tries to turn those colours
 * back into indexes of the palette found by the scan, and KeepColours stores them as BGRA when
 * there is no palette or a pixel does not fit it. The pixel budget is a global that later calls
 * share.
 */
#include "platform/image/ImageDecoder.h"

#include "platform/image/GifDecoder.h"
#include "platform/image/ImageReaders.h"
#include "platform/image/ImageScan.h"
#include "platform/image/StbImage.h"

#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

std::size_t g_pixelBudget = kImagePixelBudget;

// Buffers from stb must go back through stbi_image_free; holding them in StbPixels does that on
// each return path.
struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbFree>;

// Red lands in the low byte, so 10, 20, 30 with alpha 255 gives 0xFF1E140A.
std::uint32_t Pack(BYTE r, BYTE g, BYTE b, BYTE a) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(a) << 24);
}

bool Fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

// Maps every RGBA pixel back to the file's palette: an opaque pixel to the first entry of its
// colour (and alpha, for PNG), a clear GIF pixel to the transparent index. False when a pixel
// matches no entry; the picture is then kept as 32-bit colour.
bool MapToPalette(const stbi_uc* rgba, std::size_t pixels, const ScannedPalette& scan, int format,
                  DecodedImage& out) {
    const int entries = static_cast<int>(scan.rgb.size() / 3);
    std::unordered_map<std::uint32_t, BYTE> lookup;
    // Runs from the last entry to the first so that a colour listed twice ends up with its lowest
    // index.
    for (int i = entries - 1; i >= 0; --i) {
        // An opaque pixel may share its colour with the transparent entry; leaving that entry out
        // keeps such a pixel from turning clear.
        if (format == kFormatGif && i == scan.transIndex) continue;
        // The alpha list may be shorter than the palette; entries beyond it are opaque.
        BYTE a = i < static_cast<int>(scan.alpha.size()) ? scan.alpha[i] : 255;
        lookup[Pack(scan.rgb[i * 3], scan.rgb[i * 3 + 1], scan.rgb[i * 3 + 2], a)] = static_cast<BYTE>(i);
    }
    const bool gifClear = format == kFormatGif && scan.transIndex >= 0 && scan.transIndex < entries;
    out.indexes.resize(pixels);
    // Reads alphaValid, so the caller has to settle it before the call.
    if (out.alphaValid) out.alpha.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const stbi_uc* p = rgba + i * 4;
        if (format == kFormatGif && p[3] == 0) {
            if (!gifClear) return false;
            out.indexes[i] = static_cast<BYTE>(scan.transIndex);
            continue;
        }
        auto it = lookup.find(Pack(p[0], p[1], p[2], p[3]));
        // Leaves indexes and alpha partly filled; the caller clears them.
        if (it == lookup.end()) return false;
        out.indexes[i] = it->second;
        if (out.alphaValid) out.alpha[i] = p[3];
    }
    return true;
}

void KeepColours(const stbi_uc* rgba, std::size_t pixels, DecodedImage& out) {
    out.bgra.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        out.bgra[i * 4] = rgba[i * 4 + 2];
        out.bgra[i * 4 + 1] = rgba[i * 4 + 1];
        out.bgra[i * 4 + 2] = rgba[i * 4];
        out.bgra[i * 4 + 3] = rgba[i * 4 + 3];
    }
}

// Why a format is not decoded.
std::string Refusal(int format) {
    switch (format) {
    case kFormatWmf: return "WMF pictures are drawing commands, not pixels, and are not decoded";
    case kFormatMng: return "MNG animations are not decoded";
    default: return "pictures of format " + std::to_string(format) + " are not decoded";
    }
}

} // namespace

void SetImagePixelBudget(std::size_t pixels) { g_pixelBudget = pixels ? pixels : kImagePixelBudget; }

std::size_t ImagePixelBudget() { return g_pixelBudget; }

bool DecodeImageBytes(const BYTE* data, std::size_t length, int format, DecodedImage& out, std::string& error) {
    // On the stb and GIF routes nothing more is written to out before the last failure check, so a
    // refused picture leaves it empty.
    out = DecodedImage{};
    if (!data || length == 0) return Fail(error, "no picture bytes");
    // stb takes the length as an int.
    if (length > 0x7FFFFFFF) return Fail(error, "picture is too large");
    const int len = static_cast<int>(length);

    bool ours = true, decoded = false;
    switch (format) {
    case kFormatBmp: {
        // 1 and 2 are the run-length forms; other BMPs go on to the scan and stb below.
        const DWORD compression = BmpCompression(data, length);
        ours = compression == 1 || compression == 2;
        if (ours) decoded = DecodeBmpRle(data, length, out, error);
        break;
    }
    case kFormatWbmp: decoded = DecodeWbmp(data, length, out, error); break;
    case kFormatPcx: decoded = DecodePcx(data, length, out, error); break;
    case kFormatIco: decoded = DecodeIco(data, length, out, error); break;
    case kFormatTif: decoded = DecodeTiff(data, length, out, error); break;
    default: ours = false; break;
    }
    if (ours) {
        // A reader that failed midway may have filled part of the result.
        if (!decoded) out = DecodedImage{};
        return decoded;
    }

    ScannedPalette scan;
    switch (format) {
    case kFormatBmp:
        if (!ScanBmp(data, length, scan)) return Fail(error, "bytes are not a BMP picture");
        if (scan.pixelsCut) return Fail(error, "BMP pixels pass the end of the file");
        break;
    case kFormatPng:
        if (!ScanPng(data, length, scan)) return Fail(error, "bytes are not a PNG picture");
        if (scan.pixelsCut) return Fail(error, "PNG chunks pass the end of the file");
        break;
    case kFormatGif:
        if (!ScanGif(data, length, scan)) return Fail(error, "bytes are not a GIF picture");
        break;
    case kFormatJpg:
        if (length < 3 || data[0] != 0xFF || data[1] != 0xD8) return Fail(error, "bytes are not a JPEG picture");
        if (!JpegTablesSound(data, length)) return Fail(error, "JPEG Huffman table holds more than 256 codes");
        break;
    case kFormatTga:
        // stb picks its decoder from the bytes, not from the format asked for, so bytes it would
        // take for another format have to stop here.
        if (!StbTakesAsTga(data, len)) return Fail(error, "bytes are not a TGA picture");
        break;
    default:
        return Fail(error, Refusal(format));
    }

    int w = 0, h = 0, comp = 0, frames = 1;
    StbPixels pixels;
    GifFrames gif;
    const BYTE* rgba = nullptr;
    if (format == kFormatGif) {
        if (!DecodeGifFrames(data, length, g_pixelBudget, gif, error)) return false;
        w = gif.width;
        h = gif.height;
        frames = gif.frameCount;
        out.delays = gif.delays;
        rgba = gif.rgba.data();
    } else {
        // Reads just the header, so the budget is checked before stb allocates pixels.
        if (!stbi_info_from_memory(data, len, &w, &h, &comp))
            return Fail(error, std::string("picture cannot be decoded: ") + stbi_failure_reason());
        // Widened to 64 bits because 32768 x 65536 already overflows an int.
        if (static_cast<std::uint64_t>(w) * h > g_pixelBudget) return Fail(error, "picture passes the pixel budget");
        // Asks for four channels, while comp still gets the number stored in the file, which the
        // TGA case relies on.
        pixels.reset(stbi_load_from_memory(data, len, &w, &h, &comp, 4));
        if (!pixels || w <= 0 || h <= 0)
            return Fail(error, std::string("picture cannot be decoded: ") + stbi_failure_reason());
        out.delays.assign(1, 0);
        rgba = pixels.get();
    }

    out.width = w;
    out.height = h;
    out.frameCount = frames;
    const std::size_t count = static_cast<std::size_t>(w) * h * frames;

    switch (format) {
    case kFormatPng:
        out.alphaValid = scan.colourType == 4 || scan.colourType == 6;
        // Alphas of 0 and 255 alone are covered by the transparent index: {255, 255, 0} leaves
        // alphaValid false and gives index 2, while a 128 in the list sets it.
        if (scan.colourType == 3)
            for (BYTE a : scan.alpha) out.alphaValid = out.alphaValid || (a != 0 && a != 255);
        if (scan.colourType == 3) out.transIndex = -1;
        for (std::size_t i = 0; scan.colourType == 3 && i < scan.alpha.size(); ++i)
            if (scan.alpha[i] == 0) {
                out.transIndex = static_cast<int>(i);
                break;
            }
        out.hasTransColour = scan.hasTransColour;
        std::memcpy(out.transColour, scan.transColour, 3);
        break;
    case kFormatGif:
        out.transIndex = scan.transIndex;
        break;
    case kFormatBmp:
        if (scan.bitsPerPixel == 32)
            for (std::size_t i = 0; i < count && !out.alphaValid; ++i) out.alphaValid = rgba[i * 4 + 3] != 255;
        break;
    case kFormatTga:
        out.alphaValid = comp == 4;
        break;
    default:
        break;
    }

    const int entries = static_cast<int>(scan.rgb.size() / 3);
    if (entries >= 1 && entries <= 256 && format != kFormatJpg && format != kFormatTga) {
        out.palette = scan.rgb;
        if (MapToPalette(rgba, count, scan, format, out)) return true;
        // Colours outside the palette (frames with palettes of their own): 32-bit colour.
        out.palette.clear();
        out.indexes.clear();
        out.alpha.clear();
        // Without indexes, clear pixels can only be told by their alpha byte.
        if (format == kFormatGif) out.alphaValid = true;
        out.transIndex = -1;
    }
    KeepColours(rgba, count, out);
    return true;
}
