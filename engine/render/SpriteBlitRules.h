// What a blitter call does per pixel, decided once per call from the member, the opacity and
// the background colour; shared by the reference and the fast forms.
#pragma once

#include <cstdint>

#include "engine/render/SpriteBlitters.h"

namespace blit {

enum class Format : std::uint8_t { Argb, IndexAlpha, Index };
// Which source pixels are drawn (besides the transparent index of palettised members).
enum class Test : std::uint8_t { AlphaNonZero, AlphaAboveT, AlphaAtLeastT, Any };
enum class Mode : std::uint8_t {
    Over,      // alpha over; a copy of colour and alpha onto a destination of alpha 0
    OnOpaque,  // alpha over only onto destination alpha 255; alpha unchanged
    Copy,      // the source pixel whole
    Blend,     // colour blended with the opacity, alpha 255
    Invert,    // destination colour inverted, alpha 255
};
enum class Geometry : std::uint8_t { Unrotated, Nearest, Bilinear };

struct Rule {
    bool draws = false;
    Format format = Format::Argb;
    Geometry geometry = Geometry::Unrotated;
    Test test = Test::AlphaNonZero;
    Mode mode = Mode::Over;
    bool checkKey = false;  // palettised: skip the transparent index
    bool scale = false;     // alpha becomes (a * o) >> 8
    bool back = false;      // composite onto the background colour instead of the destination
    std::uint32_t threshold = 0;  // T, the background colour's top byte
    std::uint32_t o = 0;          // the 8-bit opacity
    std::uint32_t backPixel = 0;  // the background colour as 0x00RRGGBB
};

Rule MakeRule(Member member, double opacity, COLORREF back);

// The nearest rotation factors (10 fractional bits) and bilinear ones (16).
struct Turn {
    std::int64_t c = 0;
    std::int64_t s = 0;
};
Turn NearestTurn(double angle);
Turn BilinearTurn(double angle);

// The part of the area the blitter may touch: the clip rectangle limited to the destination.
RECT LimitClip(const Args& args);

// True when the arguments are usable at all (pointers, sizes within budget, palette present).
bool ArgsUsable(Member member, const Args& args);

inline std::uint32_t Blend8(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
    return (s * a + d * (255 - a)) >> 8;
}

// The source rectangle's part that lies inside the picture, as offsets into the rectangle.
struct SourceWindow {
    int loX = 0, hiX = 0, loY = 0, hiY = 0;
};
SourceWindow SourceWindowOf(const Args& args);

void DrawReference(const Rule& rule, const Args& args);
void DrawScalar(const Rule& rule, const Args& args, bool simd);
// An SSE2 row of an unrotated member (alpha over without background, 32-bit or palettised, or
// the keyed copy, all drawing pixels of alpha other than 0); false when there is none for the
// rule. The row itself takes 32-bit pixels.
bool SupportsRowSse2(const Rule& rule);
void RowSse2(const Rule& rule, DWORD* dst, const DWORD* src, int count);
// The same over rows rows of 32-bit pixels, the rule decided once.
void RowsSse2(const Rule& rule, DWORD* dst, std::int64_t dstRow, const DWORD* src, std::int64_t srcRow, int count,
              int rows);
// Copies rows of whole pixels (the opaque copy): count pixels from each of rows rows, in one
// run when the rows lie back to back in both.
void CopyPixelRows(DWORD* dst, std::int64_t dstRow, const DWORD* src, std::int64_t srcRow, int count, int rows);

}  // namespace blit
