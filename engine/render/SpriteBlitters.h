// The sprite blitters: the pixel loops of the software renderer. Each copies or blends a
// rectangle of a source picture into 32-bit ARGB destination pixels (0xAARRGGBB; bytes blue,
// green, red, alpha in memory) inside a clip rectangle, with an opacity and an optional
// background colour (0xFF00FF = none; otherwise its top byte is an alpha threshold).
//
// Callers fill a blit::Args and call blit::Draw with a member. Every member has a plain reference
// form (blit::Impl::Reference) and two fast forms bit-exact against it, Scalar and Simd (SSE2
// where the processor has it). The members' positional entry points are in SpriteBlitEntryPoints.h.
#pragma once

#include <cstdint>

#include "engine/base/EngineRecords.h"
#include "engine/resources/ImageRes.h"
#include "platform/compat/compat.h"

// The no-background colour.
constexpr COLORREF kNoBackColor = 0xFF00FF;
// The largest source side a blitter accepts; larger sizes draw nothing.
constexpr int kMaxSpriteSide = 65535;
// The largest number of pixels a scaled block may hold (sizes come from scripts).
constexpr std::int64_t kMaxSpritePixels = std::int64_t(1) << 24;

// A source picture for the bilinear members: row length and height in pixels.
struct BlitSourceImage {
    const void* pixels = nullptr;
    int rowLength = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

// The radius of a sprite's turning square (SpriteRadius truncated); 0 when w or h is out of range.
int SpriteRadiusOf(int w, int h);

// The interface of the family: the renderer, the entry points, the tests that compare the forms
// and the benchmarks use it.
namespace blit {

enum class Member : std::uint8_t {
    ArgbAlpha,
    ArgbAlphaOnOpaque,
    ArgbAlphaRotated,
    ArgbKeyed,
    ArgbKeyedRotated,
    IndexAlpha,
    IndexAlphaOnOpaque,
    IndexAlphaRotated,
    Indexed,
    IndexedRotated,
    ArgbSmooth,
    IndexAlphaSmooth,
    IndexedSmooth,
    InvertArgb,
    InvertIndexAlpha,
    InvertIndexed,
};
constexpr int kMemberCount = 16;

enum class Impl : std::uint8_t {
    Reference,  // per-pixel tests over the whole area, every rule decided per pixel
    Scalar,     // clipped spans, running offsets, rules fixed per call
    Simd,       // Scalar with SSE2 rows where they exist; Scalar on processors without SSE2
};

struct Args {
    DWORD* dst = nullptr;
    int dstX = 0, dstY = 0, dstRow = 0, dstHeight = 0;
    RECT clip = {0, 0, 0, 0};
    const void* src = nullptr;
    int srcX = 0, srcY = 0, srcRow = 0, srcHeight = 0;
    int width = 0, height = 0;
    UINT transparent = kNoTransparentIndex;
    const BYTE* palette = nullptr;  // 256 entries of red, green, blue
    double angle = 0.0;
    double opacity = 1.0;
    COLORREF back = kNoBackColor;
};

void Draw(Member member, const Args& args, Impl impl);
// The form the members use: Simd when the processor has SSE2, else Scalar.
Impl DefaultImpl();
bool HasSse2();
bool IsRotated(Member member);
bool IsSmooth(Member member);
int SourceBytesPerPixel(Member member);
const char* MemberName(Member member);

}  // namespace blit
