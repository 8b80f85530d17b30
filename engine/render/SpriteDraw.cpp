/*
 * Draws a picture, or a stretched rectangle of one, into a 32-bit pixel buffer, and plots linked
 * lists of single points into the same kind of buffer. DrawSprite trims the source rectangle to
 * the picture, makes a temporary scaled copy if the drawn size differs from the requested one,
 * works out the clip, and fills one argument block. It then picks a blitter from the palette,
 * alpha, invert, smooth and angle settings. Full-strength, unrotated 32-bit pictures without
 * transparency bypass the blitters and are copied row by row. The scaled copy must outlive the
 * blit and is released afterwards.
 */
#include "engine/render/SpriteDraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/base/EngineGeometry.h"
#include "engine/base/EngineLog.h"
#include "engine/render/RectOps.h"
#include "engine/render/SpriteBlitRules.h"

namespace {

using blit::Member;

// Sizes a scaler accepts: positive, and a block within the pixel budget.
bool ScaledSizeUsable(int newWidth, int newHeight) {
    // The product is taken in 64 bits because 65536 by 65536 would overflow an int and could slip
    // under the budget.
    return newWidth > 0 && newHeight > 0 && std::int64_t(newWidth) * newHeight <= kMaxSpritePixels;
}

// The nearest-neighbour scale of a rectangle into a new zero-filled block of bpp-byte pixels.
BYTE* ScaleBlock(const BYTE* pixels, int bpp, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                 int height, int newWidth, int newHeight) {
    if (!pixels || !ScaledSizeUsable(newWidth, newHeight) || width <= 0 || height <= 0 || rowLength <= 0 ||
        pictureHeight <= 0 || width > kMaxSpriteSide || height > kMaxSpriteSide)
        return nullptr;
    // The trailing parentheses zero the block, so places whose source lies outside the picture
    // stay zero when the loops skip them.
    BYTE* out = new BYTE[std::size_t(newWidth) * newHeight * bpp]();
    // 10 fractional bits, unsigned shift; each limited to the rectangle.
    const std::uint32_t stepX = (std::uint32_t(width) << 10) / std::uint32_t(newWidth);
    // Steps are source rows per output row times 1024, rounded down. Stretching 2 rows to 3 gives
    // 2048 / 3 = 682, so rows 0, 1 and 2 read source rows 0, 0 and 1. The shift is done in 32
    // bits, so sides must stay below 4194304, which makes the earlier side check necessary.
    const std::uint32_t stepY = (std::uint32_t(height) << 10) / std::uint32_t(newHeight);
    for (int r = 0; r < newHeight; ++r) {
        const std::int64_t row = std::min<std::int64_t>((std::uint64_t(r) * stepY) >> 10, height - 1);
        const std::int64_t py = std::int64_t(sourceY) + row;
        if (py < 0 || py >= pictureHeight) continue;
        BYTE* d = out + std::size_t(r) * newWidth * bpp;
        const BYTE* line = pixels + std::size_t(py) * rowLength * bpp;
        for (int c = 0; c < newWidth; ++c) {
            const std::int64_t col = std::min<std::int64_t>((std::uint64_t(c) * stepX) >> 10, width - 1);
            const std::int64_t px = std::int64_t(sourceX) + col;
            // Without this test a column past the row's end would read pixels of the neighbouring
            // row.
            if (px < 0 || px >= rowLength) continue;
            std::memcpy(d + std::size_t(c) * bpp, line + std::size_t(px) * bpp, bpp);
        }
    }
    return out;
}

// "256color pic without rgbquad!" once per image id; the line would otherwise repeat every frame.
void LogMissingPalette(DWORD imageId) {
    static std::mutex lock;
    static std::set<DWORD> logged;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The insert reports false for an id already seen. Once 1024 ids are stored, further ids
        // are dropped silently, which bounds the set's memory.
        if (logged.size() >= 1024 || !logged.insert(imageId).second) return;
    }
    WriteGameLog("256color pic without rgbquad!");
}

// The opaque copy of an unrotated 32-bit picture: whole rows after the blitters' clipping.
void CopyOpaque(const blit::Args& a) {
    const RECT clip = blit::LimitClip(a);
    const blit::SourceWindow win = blit::SourceWindowOf(a);
    // The window's bounds are offsets from the destination corner, so adding that corner puts them
    // in target coordinates, where they can be intersected with the clip.
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(a.dstX) + win.loX, clip.left);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(a.dstY) + win.loY, clip.top);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(a.dstX) + win.hiX, clip.right);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(a.dstY) + win.hiY, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const DWORD* src = static_cast<const DWORD*>(a.src);
    const std::int64_t sy = a.srcY + (y0 - a.dstY);
    // Whatever was cut off on the left or top must also be skipped in the source: with dstX at -5
    // and a clip starting at 0, x0 is 0 and reading starts at srcX + 5. Row lengths count pixels,
    // not bytes.
    blit::CopyPixelRows(a.dst + y0 * a.dstRow + x0, a.dstRow, src + sy * a.srcRow + a.srcX + (x0 - a.dstX), a.srcRow,
                        int(x1 - x0), int(y1 - y0));
}

}  // namespace

// Row length and positions count pixels. The caller owns the returned block, and gets null when a
// size is rejected.
DWORD* ScaleNearest(const DWORD* pixels, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                    int height, int newWidth, int newHeight) {
    return reinterpret_cast<DWORD*>(ScaleBlock(reinterpret_cast<const BYTE*>(pixels), 4, rowLength, pictureHeight,
                                               sourceX, sourceY, width, height, newWidth, newHeight));
}

// The pixel size chosen here has to agree with the image's BytesPerPixel, which DrawSprite records
// for the scaled copy.
BYTE* ScaleIndexed(const BYTE* pixels, int rowLength, int pictureHeight, int sourceX, int sourceY, int width,
                   int height, int newWidth, int newHeight, DWORD imageFlags) {
    return ScaleBlock(pixels, (imageFlags & kImageAlpha) ? 2 : 1, rowLength, pictureHeight, sourceX, sourceY, width,
                      height, newWidth, newHeight);
}

// Accepts a source without pixels, and clears the pointer so that a repeated call does nothing.
void FreeScaledPixels(BlitSourceImage& source) {
    if (source.pixels) {
        if (source.bytesPerPixel == 4)
            delete[] reinterpret_cast<const DWORD*>(source.pixels);
        else
            delete[] static_cast<const BYTE*>(source.pixels);
    }
    source.pixels = nullptr;
}

// Moves the sprite's clip by the distance from view to sprite position, then limits it to the
// target. With x 100 and viewX 300 the shift is -200, so a left edge of 250 becomes 50. Sums are
// 64-bit and clamped, so extreme coordinates saturate instead of wrapping.
void SpriteClipRect(RECT* out, const PixelBuffer& target, const SpriteGeometry& g) {
    const std::int64_t mx = std::int64_t(g.x) - g.viewX, my = std::int64_t(g.y) - g.viewY;
    auto clamp = [](std::int64_t v) {
        return static_cast<LONG>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, v)));
    };
    const RECT moved = {clamp(g.clip.left + mx), clamp(g.clip.top + my), clamp(g.clip.right + mx),
                        clamp(g.clip.bottom + my)};
    *out = rect::Intersect(moved, RECT{0, 0, target.width, target.height});
}

void DrawSprite(const PixelBuffer& target, SpriteGeometry& g, ImageRes image, int sourceX, int sourceY, int width,
                int height, double opacity, COLORREF backColor) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !image.pixels) return;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(opacity > 0.0)) opacity = 0.0;
    if (opacity > 1.0) opacity = 1.0;
    // The requested size is kept before trimming, because scaling is decided by comparing it with
    // the drawn size.
    const int w0 = width, h0 = height;
    int pictureHeight = image.height;
    // Frames count as one tall picture, so sourceY can reach into a later frame. The product is
    // kept to 16 bits: 200 rows times 400 frames, 80000, becomes 14464.
    if (image.frameCount > 1) pictureHeight = static_cast<WORD>(image.height * image.frameCount);
    height = static_cast<int>(std::min<std::int64_t>(height, std::int64_t(pictureHeight) - sourceY));
    width = static_cast<int>(std::min<std::int64_t>(width, std::int64_t(image.width) - sourceX));
    // A zero size passes here. If scaling is then needed, the scaler refuses it and the draw ends
    // there.
    if (width < 0 || height < 0) return;
    // Sizes and places from scripts are bounded: beyond them nothing can be drawn.
    constexpr std::int32_t kFar = 1 << 29;
    if (g.width < 0 || g.height < 0 || g.width > kMaxSpriteSide || g.height > kMaxSpriteSide || g.viewX > kFar ||
        g.viewX < -kFar || g.viewY > kFar || g.viewY < -kFar || g.radius > 2 * kMaxSpriteSide)
        return;

    const bool palettised = image.HasPalette();
    if (palettised && !image.palette) {
        LogMissingPalette(image.id);
        return;
    }
    // The computed radius is stored in the caller's geometry and reused by later calls, so
    // changing the width or height calls for resetting it to 0.
    if (g.radius <= 0) g.radius = static_cast<std::int32_t>(SpriteRadiusOf(g.width, g.height));
    const RECT box = SpriteBounds(g);
    BlitSourceImage source;
    source.pixels = image.pixels;
    source.rowLength = image.width;
    source.height = pictureHeight;
    source.bytesPerPixel = image.BytesPerPixel();
    BlitSourceImage scaled;
    scaled.bytesPerPixel = source.bytesPerPixel;
    if (g.width != w0 || g.height != h0) {
        if (palettised)
            scaled.pixels = ScaleIndexed(image.pixels, image.width, pictureHeight, sourceX, sourceY, width, height,
                                         g.width, g.height, image.flags);
        else
            scaled.pixels = ScaleNearest(reinterpret_cast<const DWORD*>(image.pixels), image.width, pictureHeight,
                                         sourceX, sourceY, width, height, g.width, g.height);
        if (!scaled.pixels) return;
        scaled.rowLength = g.width;
        scaled.height = g.height;
        // From here the copy is the source, and its rectangle starts at 0, 0 with the drawn size.
        // The variable scaled remains the owner of the memory.
        source = scaled;
        sourceX = sourceY = 0;
        width = g.width;
        height = g.height;
    }

    RECT clip = {0, 0, target.width, target.height};
    if (g.drawFlags & kDrawClip) SpriteClipRect(&clip, target, g);

    blit::Args a;
    a.dst = target.pixels;
    a.dstRow = target.width;
    a.dstHeight = target.height;
    a.clip = clip;
    a.src = source.pixels;
    a.srcX = sourceX;
    a.srcY = sourceY;
    a.srcRow = source.rowLength;
    a.srcHeight = source.height;
    a.width = width;
    a.height = height;
    a.transparent = image.key;
    a.palette = image.palette;
    a.angle = g.angle;
    a.opacity = opacity;
    a.back = backColor;
    // Unrotated members land at the drawn rectangle's corner, rotated ones at the square's.
    const int squareX = g.viewX - g.radius, squareY = g.viewY - g.radius;
    auto at = [&a](int x, int y) {
        a.dstX = x;
        a.dstY = y;
    };
    // False when the rectangle was trimmed but not scaled: 64 columns requested from column 40 of
    // an 80-wide picture leave 40, while the drawn width is still 64. Several alpha cases below
    // then draw nothing.
    const bool sameSize = width == g.width && height == g.height;
    const bool smooth = (g.drawFlags & kDrawSmooth) != 0;
    // A 32-bit picture at zero opacity is not inverted and falls through to the ordinary cases,
    // while a palettised one still is.
    const bool invert = (g.drawFlags & kDrawInvert) && (image.flags & kImageTransparent) &&
                        (palettised || opacity != 0.0);
    const bool hasAlpha = (image.flags & kImageAlpha) != 0;
    Member member;
    bool draws = true;
    if (palettised) {
        if (invert) {
            // Inversion uses the square's corner even at angle 0.
            at(squareX, squareY);
            member = hasAlpha ? Member::InvertIndexAlpha : Member::InvertIndexed;
        } else if (hasAlpha) {
            draws = sameSize;
            if (g.angle == 0.0) {
                at(box.left, box.top);
                member = (g.drawFlags & kDrawOverOpaque) ? Member::IndexAlphaOnOpaque : Member::IndexAlpha;
            } else {
                at(squareX, squareY);
                member = smooth ? Member::IndexAlphaSmooth : Member::IndexAlphaRotated;
            }
        } else if (static_cast<int>(g.angle) == 0) {
            // The angle is truncated here, so 0.5 still counts as unrotated, whereas the alpha
            // cases compare with exactly 0.0 and would rotate.
            at(box.left, box.top);
            member = Member::Indexed;
        } else {
            at(squareX, squareY);
            member = smooth ? Member::IndexedSmooth : Member::IndexedRotated;
        }
    } else if (invert) {
        at(squareX, squareY);
        member = Member::InvertArgb;
    } else if (hasAlpha) {
        if (g.angle == 0.0) {
            draws = sameSize;
            at(box.left, box.top);
            member = (g.drawFlags & kDrawOverOpaque) ? Member::ArgbAlphaOnOpaque : Member::ArgbAlpha;
        } else {
            at(squareX, squareY);
            member = smooth ? Member::ArgbSmooth : Member::ArgbAlphaRotated;
        }
    } else if (static_cast<int>(g.angle) == 0) {
        at(box.left, box.top);
        member = Member::ArgbKeyed;
        if (!(image.flags & kImageTransparent) && !(opacity < 1.0)) {
            // The placement must already be set, since the copy reads it from the arguments.
            // Clearing draws afterwards prevents a second pass through the blitter.
            CopyOpaque(a);
            draws = false;
        }
    } else {
        at(squareX, squareY);
        member = smooth ? Member::ArgbSmooth : Member::ArgbKeyedRotated;
    }
    if (draws) blit::Draw(member, a, blit::DefaultImpl());
    // The scaled variable is passed rather than source, which may point at the image's own pixels.
    FreeScaledPixels(scaled);
}

// The area is tested in the points' own coordinates, before the origin is subtracted to reach
// target coordinates.
void DrawPixelPoints(const PixelBuffer& target, POINT origin, const RECT& area, const PoolPoint* first,
                     double opacity) {
    if (!target.pixels || target.width <= 0 || target.height <= 0) return;
    double op = opacity > 0.0 ? opacity : 0.0;
    if (op > 1.0) op = 1.0;
    const std::uint32_t a = static_cast<std::uint32_t>(255.0 * op);
    std::size_t guard = 0;
    // The count stops the walk after 67108864 points, so a list that loops back on itself still
    // ends.
    for (const PoolPoint* p = first; p && guard < (std::size_t(1) << 26); p = p->next, ++guard) {
        if (!rect::Contains(area, p->x, p->y)) continue;
        const std::int64_t x = std::int64_t(p->x) - origin.x, y = std::int64_t(p->y) - origin.y;
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
        DWORD& d = target.pixels[y * target.width + x];
        // Full opacity takes the point's alpha unchanged, because 255 * 255 >> 8 would give 254.
        // Otherwise the two are multiplied: opacity 0.5 gives 127, and with alpha 200 the weight
        // is 25400 >> 8 = 99.
        const std::uint32_t k = a == 255 ? p->alpha : (a * p->alpha) >> 8;
        if (a == 255 && p->alpha == 255) {
            d = 0xFF000000u | (std::uint32_t(p->red) << 16) | (std::uint32_t(p->green) << 8) | p->blue;
            continue;
        }
        const std::uint32_t b = blit::Blend8(p->blue, d & 255, k);
        const std::uint32_t gr = blit::Blend8(p->green, (d >> 8) & 255, k);
        const std::uint32_t r = blit::Blend8(p->red, (d >> 16) & 255, k);
        // The pixel is written only after all three channels have been blended from its old value,
        // and its top byte is always set to 255.
        d = 0xFF000000u | (r << 16) | (gr << 8) | b;
    }
}
