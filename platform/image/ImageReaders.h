// Small decoders of our own for what stb_image does not read: RLE-compressed BMPs, WBMP, PCX,
// ICO and baseline TIFF. Every size, count, offset and run is checked against the bytes that
// exist and the pixel budget; palette pictures keep their indexes.
#pragma once

#include "platform/image/ImageDecoder.h"

#include <cstddef>
#include <string>

// The compression field of a BMP with a 40-byte or larger header (0 for anything else).
DWORD BmpCompression(const BYTE* data, std::size_t length);

// Each fills `out` with one frame, or returns false with the reason in `error`.
bool DecodeBmpRle(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error);
bool DecodeWbmp(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error);
bool DecodePcx(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error);
bool DecodeIco(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error);
// Baseline TIFF, first directory: strips, uncompressed or PackBits; 1, 4 or 8-bit grey or
// palette, 8-bit RGB or RGBA; either byte order.
bool DecodeTiff(const BYTE* data, std::size_t length, DecodedImage& out, std::string& error);
