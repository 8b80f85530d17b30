// The engine's own picture format: a 32-byte header, the palette part, the frames (a 20-byte
// header each, then one or two compressed planes) and an optional hot spot.
#pragma once

#include "engine/resources/ImageRes.h"

#include <cstddef>
#include <string>

constexpr std::size_t kPpsHeaderSize = 32;
constexpr std::size_t kPpsFrameHeaderSize = 20;
constexpr std::size_t kPpsPaletteNameSize = 32;
// Every decoded picture stays within this many pixels over all its frames.
constexpr std::size_t kPpsPixelBudget = 64u * 1024 * 1024;

// Frame flags.
constexpr WORD kPpsFrameIndexed = 0x01;    // palette indexes, else 32-bit colour
constexpr WORD kPpsFrameAlphaPlane = 0x04;
constexpr WORD kPpsFrameZlib = 0x20;       // codec 6: part 1 is zlib data

struct PpsHeader {
    BYTE codec;
    DWORD flags;
    WORD frameCount;
    WORD width;
    WORD height;
    DWORD key;
    DWORD decodedSize;
    WORD paletteCount;
};

struct PpsFrameHeader {
    WORD flags;
    DWORD delay;
    DWORD part1Size;
    DWORD part2Size;
    DWORD decodedSize;
};

// Decodes a whole structure of `length` bytes into the image (its id is kept). Returns the
// decoded size (non-zero) after filling the record, or 0, leaving the image untouched, when the
// bytes are no such structure or are malformed (the reason goes to `error` when given). With
// the global palette flag the palette's name goes to `paletteName` and the image's palette
// stays null until the resource manager binds the named palette's colours.
DWORD DecodePps(const BYTE* data, std::size_t length, ImageRes& image,
                std::string* paletteName = nullptr, std::string* error = nullptr);

// Decodes one frame's parts (frameData holds part 1 then part 2) into `out`, which holds the
// frame's decoded size. False when a part is malformed or does not fit its plane.
bool DecodePpsFrame(const BYTE* frameData, BYTE* out, const PpsHeader& header,
                    const PpsFrameHeader& frame, BYTE codec);

// Codec 6's first plane: zlib with frame flag 0x20, else byte run-length codes for indexes and
// triple run-length codes for colours.
bool DecodePpsPlane(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize,
                    WORD frameFlags);

// Run-length codes. Each packet starts with a control byte: its low two bits are the type, its
// upper six bits the count (with a second count byte for types 2 and 3). Types 0 and 2 repeat
// one unit, 1 and 3 copy literal units. A unit is one byte, or one colour triple. The stream
// ends when the part is consumed; false when a packet passes the part's end or the plane's.
bool DecodeByteRle(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize);
bool DecodeTripleRle(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize);

// zlib data into the plane, which limits the output; false unless the stream is whole and fits.
bool InflatePlane(const BYTE* part, BYTE* plane, std::size_t partSize, std::size_t planeSize);

// Interleaves the planes of pixelCount pixels into the frame. Kind 8: (index, alpha) pairs;
// any other kind: blue, green, red triples from the first plane and the alpha byte (255 for
// every pixel when alpha is null).
void MergePlanes(const BYTE* first, const BYTE* alpha, BYTE* out, std::size_t pixelCount, int kind);
