// The engine's decoded pictures and palettes.
//
// An ImageRes holds all frames of a picture stacked in one pixel buffer: frame k occupies rows
// k * height to (k + 1) * height - 1 of a picture that is width pixels wide, rows top to bottom.
// Pixel layouts:
//   no palette (flags 2 and 4 clear): 4 bytes a pixel, blue, green, red, alpha (0xAARRGGBB);
//   palette, flag 8 clear:             1 byte a pixel, the palette index;
//   palette, flag 8 set:               2 bytes a pixel, the palette index then the alpha.
// Every palette an ImageRes points to holds at least 256 colour triples (red, green, blue),
// whatever its count, so any index byte can be looked up; a local palette may hold more (a .pps
// file keeps every entry it has), of which the index pixels reach the first 256.
#pragma once

#include "platform/compat/compat.h"

#include <cstddef>

// ImageRes flags.
constexpr DWORD kImageTransparent = 0x01;   // key colour or transparent index in use
constexpr DWORD kImageGlobalPalette = 0x02; // palette points into a PaletteRes of the manager (not owned)
constexpr DWORD kImageLocalPalette = 0x04;  // palette owned by the picture
constexpr DWORD kImageAlpha = 0x08;         // alpha present
constexpr DWORD kImageDelays = 0x10;        // one delay a frame
constexpr DWORD kImageHotSpot = 0x20;       // hot spot present

// The default key colour (COLORREF magenta); a key above 255 matches no palette index.
constexpr DWORD kDefaultKeyColour = 0xFF00FF;
constexpr DWORD kNoTransparentIndex = 256;
constexpr int kPaletteEntries = 256;

struct ImageRes {
    DWORD id;
    WORD width;       // of one frame
    WORD height;      // of one frame
    BYTE* pixels;     // owned; all frames
    DWORD pixelBytes; // size of the pixel buffer
    DWORD key;        // 0x00BBGGRR without palette, the transparent index with one
    WORD frameCount;  // at least 1 once decoded
    DWORD flags;
    BYTE* palette;    // max(256, paletteCount) triples red, green, blue (owned only with kImageLocalPalette)
    WORD paletteCount;
    DWORD* delays;    // owned; frameCount delays in milliseconds (kImageDelays)
    WORD hotSpot[2];

    bool HasPalette() const { return (flags & (kImageGlobalPalette | kImageLocalPalette)) != 0; }
    // Bytes of one pixel in the layout above.
    int BytesPerPixel() const { return HasPalette() ? ((flags & kImageAlpha) ? 2 : 1) : 4; }
    // Start of frame k's pixels (k below frameCount).
    BYTE* Frame(int k) const {
        return pixels + static_cast<std::size_t>(k) * width * height * BytesPerPixel();
    }
};

// Frees the delays, the palette (local palettes only) and the pixels, and zeroes the record.
void FreeImageContents(ImageRes& image);

// A palette of up to 256 colours with a name; kept by value in the manager's palette map, or
// built on the fly to find a palette index.
struct PaletteRes {
    char name[32];           // NUL-terminated, at most 31 characters
    BYTE colours[256][3];    // red, green, blue
    int count;               // entries in use, 0 to 256

    // Copies the name (cut to 31 bytes) and min(count, 256) triples.
    void Set(const BYTE* triples, int tripleCount, const char* paletteName);
    // NearestIndexRgb of a COLORREF (red in the low byte).
    int NearestIndex(COLORREF colour) const;
    // Index of the entry nearest by the sum of absolute cubed channel differences; an exact
    // match returns at once, ties go to the first entry, an empty palette gives 0.
    int NearestIndexRgb(int red, int green, int blue) const;
    // Fills the record from a ".quad" file (name 32 bytes, 16-bit count, triples); a missing
    // file or one of another extension leaves the record as it was. Returns 0.
    int LoadQuad(const char* path);
    // The same from bytes in memory. A block whose name is not terminated within its 32 bytes,
    // or that holds fewer triples than it announces (at most 256 are taken), leaves the record
    // as it was. Returns 0.
    int LoadQuadBlock(const BYTE* data, std::size_t length);
    const BYTE* GetColours() const { return &colours[0][0]; }
};
