// Our picture decoding layer: turns the bytes of a named picture format into frames of palette
// indexes or of 32-bit colours, with the palette, transparency, alpha and frame delays the
// engine keeps. JPEG, PNG, TGA and uncompressed BMP pixels are decoded by stb_image; GIF
// (GifDecoder.h), RLE BMPs, WBMP, PCX, ICO and TIFF by decoders of ours (ImageReaders.h). What
// stb does not report (the palette of a picture with 1 to 256 colours, the transparent index) is
// read from the file's own headers by small readers of ours.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <string>
#include <vector>

// Format codes, by file extension.
enum ImageFormatCode {
    kFormatBmp = 1,
    kFormatGif = 2,
    kFormatJpg = 3,
    kFormatPng = 4,
    kFormatIco = 5,
    kFormatTif = 6,
    kFormatTga = 7,
    kFormatPcx = 8,
    kFormatWbmp = 9,
    kFormatWmf = 10,
    kFormatMng = 17,
};

// Every decoded picture stays within this many pixels over all its frames.
constexpr std::size_t kImagePixelBudget = 64u * 1024 * 1024;
// Lowers (or, with 0, restores) the budget; the fuzz targets keep their pictures small.
void SetImagePixelBudget(std::size_t pixels);
std::size_t ImagePixelBudget();

struct DecodedImage {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    std::vector<DWORD> delays;  // milliseconds, one a frame
    // With 1 to 256 entries (3 bytes each, red, green, blue) the frames are palette indexes.
    std::vector<BYTE> palette;
    int transIndex = -1;        // transparent palette index, -1 when none
    bool hasTransColour = false;
    BYTE transColour[3] = {};   // red, green, blue of the transparent colour of a 32-bit picture
    bool alphaValid = false;    // the picture carries alpha
    // Frames one after the other, rows top to bottom.
    std::vector<BYTE> indexes;  // width x height a frame (palette pictures)
    std::vector<BYTE> alpha;    // width x height a frame (palette pictures with alpha)
    std::vector<BYTE> bgra;     // width x height x 4 a frame (32-bit pictures)

    int PaletteSize() const { return static_cast<int>(palette.size() / 3); }
};

// Decodes `length` bytes of the given format. False, with the reason in `error`, when the
// format is not one we decode (wmf, mng), the bytes are not a picture of
// that format, or the picture passes the pixel budget.
bool DecodeImageBytes(const BYTE* data, std::size_t length, int format, DecodedImage& out, std::string& error);
