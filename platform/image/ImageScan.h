// Small readers of picture headers: what stb_image decodes but does not report.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>
#include <vector>

struct ScannedPalette {
    std::vector<BYTE> rgb;       // 3 bytes an entry
    std::vector<BYTE> alpha;     // PNG tRNS alpha of the first entries (255 beyond)
    int transIndex = -1;         // GIF: the first graphic control's transparent index
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;        // BMP; PNG bit depth
    bool pixelsCut = false;      // BMP: uncompressed rows pass the end; PNG: a chunk does
    int colourType = -1;         // PNG colour type
    bool hasTransColour = false; // PNG grey or RGB with tRNS
    BYTE transColour[3] = {};
};

// Each returns false when the bytes are not of that format; a picture without a palette gives
// an empty rgb.
bool ScanBmp(const BYTE* data, std::size_t length, ScannedPalette& out);
bool ScanPng(const BYTE* data, std::size_t length, ScannedPalette& out);
bool ScanGif(const BYTE* data, std::size_t length, ScannedPalette& out);

// Whether every Huffman table of a JPEG holds at most 256 values (stb_image writes past its
// tables otherwise).
bool JpegTablesSound(const BYTE* data, std::size_t length);
