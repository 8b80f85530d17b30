/*
 * Packs long positional argument lists into a blit::Args, adds the per-call settings and hands the
 * result to blit::Draw with the member that names the pixel format and drawing rule. The
 * raw-pointer functions gather their arguments with MakeArgs, the PixelBuffer ones with SmoothArgs
 * after a check of the pixel size, and both kinds end in Run. Pointers, sizes and the clip
 * rectangle are passed on as given, since Draw and its helpers test and limit them. A call that
 * cannot be drawn returns silently.
 */
#include "engine/render/SpriteBlitEntryPoints.h"

namespace {

// Sets the geometry only; angle, opacity, back, transparent and palette keep their defaults until
// Run fills them in. The compiler accepts two swapped ints, so the order must match LC_BLIT_ARGS
// and SmoothArgs exactly. Both row lengths count pixels, not bytes: the drawing loops scale by the
// pixel size themselves.
blit::Args MakeArgs(DWORD* dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop,
                    int clipRight, int clipBottom, const void* src, int srcX, int srcY, int srcRow, int srcHeight,
                    int width, int height) {
    blit::Args a;
    a.dst = dst;
    a.dstX = dstX;
    a.dstY = dstY;
    a.dstRow = dstRow;
    a.dstHeight = dstHeight;
    a.clip = {clipLeft, clipTop, clipRight, clipBottom};
    a.src = src;
    a.srcX = srcX;
    a.srcY = srcY;
    a.srcRow = srcRow;
    a.srcHeight = srcHeight;
    a.width = width;
    a.height = height;
    return a;
}

// Takes the Args by value, so the settings go into a private copy. The last two defaults suit
// 32-bit members; a palettised member other than the inverting ones draws nothing without a
// palette.
void Run(blit::Member m, blit::Args a, double angle, double opacity, COLORREF back, UINT transparent = kNoTransparentIndex,
         const BYTE* palette = nullptr) {
    a.angle = angle;
    a.opacity = opacity;
    a.back = back;
    a.transparent = transparent;
    a.palette = palette;
    blit::Draw(m, a, blit::DefaultImpl());
}

// Uses dst.width as the destination row length, which holds only while PixelBuffer rows follow
// each other without padding. The source brings its own rowLength, which may be larger than the
// width drawn.
blit::Args SmoothArgs(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX, int dstY,
                      int srcX, int srcY, int width, int height) {
    blit::Args a = MakeArgs(dst.pixels, dstX, dstY, dst.width, dst.height, clip.left, clip.top, clip.right,
                            clip.bottom, src.pixels, srcX, srcY, src.rowLength, src.height, width, height);
    return a;
}

}  // namespace

#define LC_BLIT_DEST                                                                                        \
    DWORD *dst, int dstX, int dstY, int dstRow, int dstHeight, int clipLeft, int clipTop, int clipRight, \
        int clipBottom
// Picks up dst, srcX, width and the rest by name from the function around it, so each function
// that uses it must keep these parameter names.
#define LC_BLIT_ARGS(src)                                                                                  \
    MakeArgs(dst, dstX, dstY, dstRow, dstHeight, clipLeft, clipTop, clipRight, clipBottom, src, srcX, srcY, \
             srcRow, srcHeight, width, height)

void BlitArgbAlpha(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                   int height, double opacity, COLORREF back) {
    // The angle of 0.0 is a filler: MakeRule gives this member unrotated geometry, and that loop
    // does not read it.
    Run(blit::Member::ArgbAlpha, LC_BLIT_ARGS(src), 0.0, opacity, back);
}

void BlitArgbAlphaOnOpaque(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight,
                           int width, int height, double opacity, COLORREF back) {
    Run(blit::Member::ArgbAlphaOnOpaque, LC_BLIT_ARGS(src), 0.0, opacity, back);
}

void BlitArgbAlphaRotated(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight,
                          int width, int height, double angle, double opacity, COLORREF back) {
    Run(blit::Member::ArgbAlphaRotated, LC_BLIT_ARGS(src), angle, opacity, back);
}

void BlitArgbKeyed(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                   int height, double opacity, COLORREF back) {
    Run(blit::Member::ArgbKeyed, LC_BLIT_ARGS(src), 0.0, opacity, back);
}

void BlitArgbKeyedRotated(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight,
                          int width, int height, double angle, double opacity, COLORREF back) {
    Run(blit::Member::ArgbKeyedRotated, LC_BLIT_ARGS(src), angle, opacity, back);
}

void BlitIndexAlpha(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                    int height, UINT transparent, const BYTE* palette, double opacity, COLORREF back) {
    Run(blit::Member::IndexAlpha, LC_BLIT_ARGS(src), 0.0, opacity, back, transparent, palette);
}

void BlitIndexAlphaOnOpaque(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight,
                            int width, int height, UINT transparent, const BYTE* palette, double opacity,
                            COLORREF back) {
    Run(blit::Member::IndexAlphaOnOpaque, LC_BLIT_ARGS(src), 0.0, opacity, back, transparent, palette);
}

void BlitIndexAlphaRotated(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight,
                           int width, int height, UINT transparent, const BYTE* palette, double angle,
                           double opacity, COLORREF back) {
    Run(blit::Member::IndexAlphaRotated, LC_BLIT_ARGS(src), angle, opacity, back, transparent, palette);
}

void BlitIndexed(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                 int height, UINT transparent, const BYTE* palette, double opacity, COLORREF back) {
    Run(blit::Member::Indexed, LC_BLIT_ARGS(src), 0.0, opacity, back, transparent, palette);
}

void BlitIndexedRotated(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                        int height, UINT transparent, const BYTE* palette, double angle, double opacity,
                        COLORREF back) {
    Run(blit::Member::IndexedRotated, LC_BLIT_ARGS(src), angle, opacity, back, transparent, palette);
}

void InvertIndexedRotated(LC_BLIT_DEST, const BYTE* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                          int height, UINT transparent, bool withAlpha, double angle) {
    // Both variants take BYTE data, but withAlpha means two bytes per pixel, index then alpha, so
    // the wrong flag walks the picture at the wrong stride. No palette is passed: inverting needs
    // only the index and alpha, and ArgsUsable exempts these members.
    Run(withAlpha ? blit::Member::InvertIndexAlpha : blit::Member::InvertIndexed, LC_BLIT_ARGS(src), angle, 1.0,
        kNoBackColor, transparent);
}

void InvertArgbRotated(LC_BLIT_DEST, const DWORD* src, int srcX, int srcY, int srcRow, int srcHeight, int width,
                       int height, double angle, double opacity) {
    Run(blit::Member::InvertArgb, LC_BLIT_ARGS(src), angle, opacity, kNoBackColor);
}

#undef LC_BLIT_DEST
#undef LC_BLIT_ARGS

void BlitArgbSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX, int dstY,
                    int srcX, int srcY, int width, int height, double angle, double opacity, COLORREF back) {
    // src.pixels is untyped, so this size is what tells its layout; reading a 1-byte picture as
    // 32-bit pixels would run past its end.
    if (src.bytesPerPixel != 4) return;
    Run(blit::Member::ArgbSmooth, SmoothArgs(dst, src, clip, dstX, dstY, srcX, srcY, width, height), angle, opacity,
        back);
}

void BlitIndexAlphaSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX, int dstY,
                          int srcX, int srcY, int width, int height, double angle, double opacity, COLORREF back,
                          const BYTE* palette) {
    if (src.bytesPerPixel != 2) return;
    // Smooth members make no index test, so a transparent index would have no effect; transparency
    // comes from each pixel's alpha byte.
    Run(blit::Member::IndexAlphaSmooth, SmoothArgs(dst, src, clip, dstX, dstY, srcX, srcY, width, height), angle,
        opacity, back, kNoTransparentIndex, palette);
}

void BlitIndexedSmooth(const PixelBuffer& dst, const BlitSourceImage& src, const RECT& clip, int dstX, int dstY,
                       int srcX, int srcY, int width, int height, double angle, double opacity, COLORREF back,
                       const BYTE* palette) {
    if (src.bytesPerPixel != 1) return;
    // One byte per pixel carries no alpha, so each palette colour is fetched with alpha 255 and
    // only the opacity makes it translucent.
    Run(blit::Member::IndexedSmooth, SmoothArgs(dst, src, clip, dstX, dstY, srcX, srcY, width, height), angle,
        opacity, back, kNoTransparentIndex, palette);
}
