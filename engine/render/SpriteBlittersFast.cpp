// The fast form of the blitters: the area is first cut to the clip rectangle and the picture,
// rows are walked with running offsets, rotations step their fixed-point source position per
// pixel, and each call runs a loop compiled for its format and drawing rule.
#include <algorithm>

#include "engine/render/SpriteBlitRules.h"

namespace blit {
namespace {

// What the pixel loops need, fixed before the first pixel; DrawScalar builds it on its stack. Row
// lengths count pixels, while src is a byte pointer that Fetch scales by format.
struct Ctx {
    DWORD* dst;
    std::int64_t dstRow;
    const BYTE* src;
    std::int64_t srcRow;
    // Entries are 0x00RRGGBB, the top byte clear so that Fetch can OR in an alpha. Left unset for
    // 32-bit sources, which do not read it.
    std::uint32_t pal[256];
    std::uint32_t key;   // an index that is skipped; 0xFFFFFFFF for none
    int minAlpha;        // drawn when alpha > minAlpha
    std::uint32_t o;
    std::uint32_t backPixel;
    bool scale;
    bool back;
};

template <Format F>
inline std::uint32_t Fetch(const Ctx& c, std::int64_t at, std::uint32_t& index) {
    if (F == Format::Argb) {
        // Index 0 cannot be mistaken for the key: 32-bit rules have checkKey off, so key is
        // 0xFFFFFFFF.
        index = 0;
        return reinterpret_cast<const DWORD*>(c.src)[at];
    } else if (F == Format::IndexAlpha) {
        index = c.src[at * 2];
        return c.pal[index] | (std::uint32_t(c.src[at * 2 + 1]) << 24);
    } else {
        index = c.src[at];
        return c.pal[index] | 0xFF000000u;
    }
}

// Blends red and blue in one multiplication. Each channel's sum is at most 255 * 255 = 65025,
// which fits 16 bits, so blue cannot carry into red. The weights add up to 255 but the shift
// divides by 256, so 255 over 255 gives 254; other rounding would break the match with the
// reference form.
inline std::uint32_t Mix2(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
    const std::uint32_t na = 255 - a;
    const std::uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((s & 0xFF00u) * a + (d & 0xFF00u) * na) >> 8) & 0xFF00u;
    return rb | g;
}

template <Mode M>
inline std::uint32_t ApplyT(const Ctx& c, std::uint32_t d, std::uint32_t p) {
    const std::uint32_t sa = p >> 24;
    const std::uint32_t a = c.scale ? (sa * c.o) >> 8 : sa;
    if (M == Mode::Over) {
        if (c.back) return Mix2(p, c.backPixel, a) | 0xFF000000u;
        const std::uint32_t da = d >> 24;
        if (da == 0) return (p & 0xFFFFFFu) | (a << 24);
        // Example: 0x80FF0000 over 0xFF0000FF, unscaled, has a = 128: red is (255 * 128) >> 8 =
        // 127, blue (255 * 127) >> 8 = 126, and alpha the larger of the two, giving 0xFF7F007E.
        return Mix2(p, d, a) | ((a > da ? a : da) << 24);
    } else if (M == Mode::OnOpaque) {
        if ((d >> 24) != 255) return d;
        return Mix2(p, c.back ? c.backPixel : d, a) | 0xFF000000u;
    } else if (M == Mode::Copy) {
        return p;
    } else if (M == Mode::Blend) {
        // Weighted by the opacity and not by a: the pixel's own alpha has done its part in the
        // test in PutPixel.
        return Mix2(p, c.back ? c.backPixel : d, c.o) | 0xFF000000u;
    } else {
        return (d ^ 0xFFFFFFu) | 0xFF000000u;
    }
}

template <Format F, Mode M>
inline void PutPixel(const Ctx& c, DWORD* d, std::uint32_t p, std::uint32_t index) {
    // Tests the alpha as fetched, before opacity scales it, so fading a sprite does not change
    // which pixels pass. The signed comparison lets a minAlpha of -1 admit alpha 0.
    if (index == c.key || static_cast<int>(p >> 24) <= c.minAlpha) return;
    *d = ApplyT<M>(c, *d, p);
}

template <Format F, Mode M>
void Unrotated(const Ctx& c, const Args& a, const RECT& clip, const SourceWindow& win, const Rule* simdRule) {
    // Cuts the source window, moved to the destination, to the clip rectangle. With dstX 10, loX 0
    // and clip.left 12, x0 is 12 and the source offset below starts 2 pixels into the rectangle.
    const std::int64_t x0 = std::max<std::int64_t>(std::int64_t(a.dstX) + win.loX, clip.left);
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t(a.dstY) + win.loY, clip.top);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(a.dstX) + win.hiX, clip.right);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(a.dstY) + win.hiY, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    const int count = static_cast<int>(x1 - x0);
    DWORD* d = c.dst + y0 * c.dstRow + x0;
    std::int64_t at = (a.srcY + (y0 - a.dstY)) * c.srcRow + a.srcX + (x0 - a.dstX);
    if (F == Format::Argb && simdRule) {
        RowsSse2(*simdRule, d, c.dstRow, reinterpret_cast<const DWORD*>(c.src) + at, c.srcRow, count, int(y1 - y0));
        return;
    }
    for (std::int64_t y = y0; y < y1; ++y, d += c.dstRow, at += c.srcRow) {
        if (simdRule) {
            // Palettised rows are looked up into a strip of 32-bit pixels, the skipped index
            // as alpha 0, which the same row then leaves alone.
            DWORD strip[64];
            // The strip is refilled block by block: a count of 150 is handled as 64, 64 and 22.
            for (int x = 0; x < count; x += 64) {
                const int n = std::min(64, count - x);
                for (int k = 0; k < n; ++k) {
                    std::uint32_t index;
                    const std::uint32_t p = Fetch<F>(c, at + x + k, index);
                    strip[k] = index == c.key ? 0 : p;
                }
                RowSse2(*simdRule, d + x, strip, n);
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            std::uint32_t index;
            const std::uint32_t p = Fetch<F>(c, at + i, index);
            PutPixel<F, M>(c, d + i, p, index);
        }
    }
}

// The rows of the turning square inside the clip; for each, the first column inside it.
struct SquareSpan {
    std::int64_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

SquareSpan SquareOf(const Args& a, const RECT& clip, std::int64_t r) {
    return {std::max<std::int64_t>(a.dstX, clip.left), std::max<std::int64_t>(a.dstY, clip.top),
            std::min<std::int64_t>(std::int64_t(a.dstX) + 2 * r, clip.right),
            std::min<std::int64_t>(std::int64_t(a.dstY) + 2 * r, clip.bottom)};
}

// Walks the destination and looks back into the source, so turning leaves no holes. (dx, dy) is
// the distance from the square's centre with dy pointing up; turned by the angle, it gives the
// source position in units of 1/1024 pixel.
template <Format F, Mode M>
void Nearest(const Ctx& c, const Args& a, const RECT& clip, const SourceWindow& win) {
    const std::int64_t r = SpriteRadiusOf(a.width, a.height);
    const SquareSpan q = SquareOf(a, clip, r);
    if (q.empty()) return;
    const Turn t = NearestTurn(a.angle);
    const std::int64_t hx = (a.width + 1) / 2, hy = (a.height + 1) / 2;
    const std::uint64_t spanX = std::uint64_t(win.hiX - win.loX), spanY = std::uint64_t(win.hiY - win.loY);
    const std::int64_t base = std::int64_t(a.srcY) * c.srcRow + a.srcX;
    for (std::int64_t y = q.y0; y < q.y1; ++y) {
        const std::int64_t dy = r - (y - a.dstY);
        const std::int64_t dx = (q.x0 - a.dstX) - r;
        std::int64_t u = dx * t.c + dy * t.s;  // sx = hx + (u >> 10)
        std::int64_t v = dy * t.c - dx * t.s;  // sy = hy - (v >> 10)
        DWORD* d = c.dst + y * c.dstRow + q.x0;
        // One column to the right raises dx by 1, which changes the formulas for u and v by
        // exactly c and -s, so stepping adds no error.
        for (std::int64_t x = q.x0; x < q.x1; ++x, ++d, u += t.c, v -= t.s) {
            // The shift rounds down, so the order matters for sy: v = 1 gives hy - 0, whereas
            // adding the shifted -1 would give hy - 1.
            const std::int64_t sx = hx + (u >> 10), sy = hy - (v >> 10);
            // One unsigned comparison covers both ends, as an offset below loX or loY wraps to a
            // huge value.
            if (std::uint64_t(sx - win.loX) >= spanX || std::uint64_t(sy - win.loY) >= spanY) continue;
            std::uint32_t index;
            const std::uint32_t p = Fetch<F>(c, base + sy * c.srcRow + sx, index);
            PutPixel<F, M>(c, d, p, index);
        }
    }
}

// The four weights sum to exactly 256, so four equal pixels come out unchanged; fx = fy = 128
// gives 64 each. Alpha and green are moved down 8 bits before weighting so their sums fit 32 bits,
// and the products then already sit in place and need only a mask.
inline std::uint32_t MixFour(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                             std::uint32_t fx, std::uint32_t fy) {
    const std::uint32_t w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - w10 - w01 - w11;
    const std::uint32_t rb = (p00 & 0xFF00FFu) * w00 + (p10 & 0xFF00FFu) * w10 + (p01 & 0xFF00FFu) * w01 +
                             (p11 & 0xFF00FFu) * w11;
    const std::uint32_t ag = ((p00 >> 8) & 0xFF00FFu) * w00 + ((p10 >> 8) & 0xFF00FFu) * w10 +
                             ((p01 >> 8) & 0xFF00FFu) * w01 + ((p11 >> 8) & 0xFF00FFu) * w11;
    return ((rb >> 8) & 0xFF00FFu) | (ag & 0xFF00FF00u);
}

template <Format F, Mode M>
void Bilinear(const Ctx& c, const Args& a, const RECT& clip, const SourceWindow& win) {
    const std::int64_t r = SpriteRadiusOf(a.width, a.height);
    const SquareSpan q = SquareOf(a, clip, r);
    if (q.empty()) return;
    const Turn t = BilinearTurn(a.angle);
    const std::uint64_t spanX = std::uint64_t(win.hiX - win.loX), spanY = std::uint64_t(win.hiY - win.loY);
    const std::int64_t base = std::int64_t(a.srcY) * c.srcRow + a.srcX;
    for (std::int64_t y = q.y0; y < q.y1; ++y) {
        const std::int64_t dy = r - (y - a.dstY);
        const std::int64_t dx = (q.x0 - a.dstX) - r;
        // 32768 is half a pixel in 16 fractional bits, so the centre lies at (width + 1) / 2
        // unrounded: width 10 gives 5.5, where Nearest uses 5.
        std::int64_t u = (std::int64_t(a.width) + 1) * 32768 + dx * t.c + dy * t.s;
        // v already points down here, so it steps by +s where Nearest steps by -s.
        std::int64_t v = (std::int64_t(a.height) + 1) * 32768 - (dy * t.c - dx * t.s);
        DWORD* d = c.dst + y * c.dstRow + q.x0;
        for (std::int64_t x = q.x0; x < q.x1; ++x, ++d, u += t.c, v += t.s) {
            const std::int64_t sx = u >> 16, sy = v >> 16;
            const std::uint64_t ox = std::uint64_t(sx - win.loX), oy = std::uint64_t(sy - win.loY);
            if (ox >= spanX || oy >= spanY) continue;
            const std::int64_t at = base + sy * c.srcRow + sx;
            std::uint32_t index;
            std::uint32_t p = Fetch<F>(c, at, index);
            // Pixels on the window's border are drawn unmixed, which keeps the reads of the right
            // and lower neighbours inside the picture. In a window 10 wide, offsets 1 to 8 can be
            // mixed; 0 and 9 are not.
            if (ox != 0 && oy != 0 && ox + 1 != spanX && oy + 1 != spanY) {
                std::uint32_t i1, i2, i3;
                p = MixFour(p, Fetch<F>(c, at + 1, i1), Fetch<F>(c, at + c.srcRow, i2),
                            Fetch<F>(c, at + c.srcRow + 1, i3), static_cast<std::uint32_t>((u >> 8) & 255),
                            static_cast<std::uint32_t>((v >> 8) & 255));
            }
            PutPixel<F, M>(c, d, p, index);
        }
    }
}

template <Format F, Mode M>
void RunGeometry(const Rule& rule, const Ctx& c, const Args& a, bool simd) {
    const RECT clip = LimitClip(a);
    const SourceWindow win = SourceWindowOf(a);
    switch (rule.geometry) {
    case Geometry::Unrotated:
        // A null rule pointer selects the scalar rows; the rotated geometries have no SSE2 path.
        Unrotated<F, M>(c, a, clip, win, simd && SupportsRowSse2(rule) ? &rule : nullptr);
        break;
    case Geometry::Nearest:
        Nearest<F, M>(c, a, clip, win);
        break;
    case Geometry::Bilinear:
        Bilinear<F, M>(c, a, clip, win);
        break;
    }
}

// Together with the switch in DrawScalar this turns format and mode into template arguments, so
// the comparisons on F and M are settled at compile time and not per pixel.
template <Format F>
void RunMode(const Rule& rule, const Ctx& c, const Args& a, bool simd) {
    switch (rule.mode) {
    case Mode::Over: RunGeometry<F, Mode::Over>(rule, c, a, simd); break;
    case Mode::OnOpaque: RunGeometry<F, Mode::OnOpaque>(rule, c, a, simd); break;
    case Mode::Copy: RunGeometry<F, Mode::Copy>(rule, c, a, simd); break;
    case Mode::Blend: RunGeometry<F, Mode::Blend>(rule, c, a, simd); break;
    case Mode::Invert: RunGeometry<F, Mode::Invert>(rule, c, a, simd); break;
    }
}

// Folds the four tests into one signed limit: with T = 128, AlphaAboveT gives 128 and passes 129
// upwards, while AlphaAtLeastT gives 127 and passes 128 upwards.
int MinAlphaOf(const Rule& rule) {
    switch (rule.test) {
    case Test::AlphaNonZero: return 0;
    case Test::AlphaAboveT: return static_cast<int>(rule.threshold);
    case Test::AlphaAtLeastT: return static_cast<int>(rule.threshold) - 1;
    case Test::Any: return -1;
    }
    return 0;
}

}  // namespace

// Relies on Draw having checked the arguments and the source window first; neither is tested again
// here.
void DrawScalar(const Rule& rule, const Args& a, bool simd) {
    Ctx c;
    c.dst = a.dst;
    c.dstRow = a.dstRow;
    c.src = static_cast<const BYTE*>(a.src);
    c.srcRow = a.srcRow;
    // Fetched indices are single bytes, so a transparent value above 255 could match nothing and
    // becomes the none value.
    c.key = rule.checkKey && a.transparent <= 255 ? a.transparent : 0xFFFFFFFFu;
    c.minAlpha = MinAlphaOf(rule);
    c.o = rule.o;
    c.backPixel = rule.backPixel;
    c.scale = rule.scale;
    c.back = rule.back;
    if (rule.format != Format::Argb) {
        for (int i = 0; i < 256; ++i) {
            const BYTE* e = a.palette ? a.palette + i * 3 : nullptr;
            // Draw lets a null palette through for the inverting members alone; zeros do there,
            // because Mode::Invert reads no source colour.
            c.pal[i] = e ? (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2] : 0;
        }
    }
    switch (rule.format) {
    case Format::Argb: RunMode<Format::Argb>(rule, c, a, simd); break;
    case Format::IndexAlpha: RunMode<Format::IndexAlpha>(rule, c, a, simd); break;
    case Format::Index: RunMode<Format::Index>(rule, c, a, simd); break;
    }
}

}  // namespace blit
