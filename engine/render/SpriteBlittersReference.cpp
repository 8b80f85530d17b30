// The reference form of the blitters: every destination point of the area is visited, its source
// point worked out from scratch and every rule decided per pixel. Slow and plain on purpose.
#include <algorithm>

#include "engine/render/SpriteBlitRules.h"

namespace blit {
namespace {

// One source pixel in a common form, so that the tests and the blending need not know the source
// format.
struct Sample {
    std::uint32_t color = 0;  // 0x00RRGGBB
    std::uint32_t alpha = 0;
    // Stays 0 for 32-bit sources and in the results of Mix.
    std::uint32_t index = 0;
};

// Takes picture coordinates with srcX and srcY already added and checks no bounds: the caller must
// first hold the point inside the source window.
Sample FetchSample(const Rule& rule, const Args& a, std::int64_t px, std::int64_t py) {
    Sample s;
    const std::int64_t at = py * a.srcRow + px;
    switch (rule.format) {
    case Format::Argb: {
        const std::uint32_t p = static_cast<const DWORD*>(a.src)[at];
        s.color = p & 0xFFFFFF;
        s.alpha = p >> 24;
        break;
    }
    case Format::IndexAlpha:
    case Format::Index: {
        const BYTE* b = static_cast<const BYTE*>(a.src);
        if (rule.format == Format::IndexAlpha) {
            s.index = b[at * 2];
            s.alpha = b[at * 2 + 1];
        } else {
            s.index = b[at];
            s.alpha = 255;
        }
        // Without a palette the colour stays 0; index and alpha still serve Passes, which is
        // enough for Mode::Invert, as it never reads the source colour.
        if (a.palette) {
            const BYTE* e = a.palette + s.index * 3;
            s.color = (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2];
        }
        break;
    }
    }
    return s;
}

bool Passes(const Rule& rule, const Args& a, const Sample& s) {
    if (rule.checkKey && s.index == a.transparent) return false;
    switch (rule.test) {
    case Test::AlphaNonZero: return s.alpha != 0;
    case Test::AlphaAboveT: return s.alpha > rule.threshold;
    case Test::AlphaAtLeastT: return s.alpha >= rule.threshold;
    case Test::Any: return true;
    }
    return false;
}

std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 255; }

// Leaves the top byte 0, so that each caller can OR in the alpha its mode calls for.
std::uint32_t BlendColor(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= Blend8(Channel(s, shift), Channel(d, shift), a) << shift;
    return out;
}

std::uint32_t Apply(const Rule& rule, std::uint32_t d, const Sample& s) {
    const std::uint32_t da = d >> 24;
    // With s.alpha 255 and o 127 this gives 32385 >> 8 = 126, so scaling rounds down.
    const std::uint32_t a = rule.scale ? (s.alpha * rule.o) >> 8 : s.alpha;
    switch (rule.mode) {
    case Mode::Over:
        if (rule.back) return BlendColor(s.color, rule.backPixel, a) | 0xFF000000u;
        // A clear destination still holds some colour, which must not bleed into the result, so
        // the source colour is taken unblended.
        if (da == 0) return s.color | (a << 24);
        return BlendColor(s.color, d, a) | (std::max(a, da) << 24);
    case Mode::OnOpaque:
        if (da != 255) return d;
        return BlendColor(s.color, rule.back ? rule.backPixel : d, a) | (d & 0xFF000000u);
    case Mode::Copy:
        // The unscaled alpha is stored here; a plays no part in a copy.
        return s.color | (s.alpha << 24);
    case Mode::Blend:
        // The weight is o alone: the source alpha has decided in Passes whether to draw and is not
        // used again.
        return BlendColor(s.color, rule.back ? rule.backPixel : d, rule.o) | 0xFF000000u;
    case Mode::Invert:
        return (~d & 0xFFFFFFu) | 0xFF000000u;
    }
    return d;
}

// Bilinear mix of a pixel, its right, lower and lower right neighbours, in that order; fx and fy
// are fractions in 1/256.
Sample Mix(const Sample q[4], std::uint32_t fx, std::uint32_t fy) {
    const std::uint32_t w11 = (fx * fy) >> 8;
    const std::uint32_t w10 = fx - w11;
    const std::uint32_t w01 = fy - w11;
    // Taking the rest keeps the sum at exactly 256, so no channel can pass 255. With fx 128 and fy
    // 64 the weights are 96, 96, 32 and 32; with both at 255 this one is 0, never below.
    const std::uint32_t w00 = 256 - w10 - w01 - w11;
    const std::uint32_t w[4] = {w00, w10, w01, w11};
    Sample out;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t sum = 0;
        for (int k = 0; k < 4; ++k) sum += Channel(q[k].color, shift) * w[k];
        out.color |= (sum >> 8) << shift;
    }
    std::uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += q[k].alpha * w[k];
    out.alpha = sum >> 8;
    return out;
}

}  // namespace

void DrawReference(const Rule& rule, const Args& a) {
    const RECT clip = LimitClip(a);
    const SourceWindow win = SourceWindowOf(a);
    const std::int64_t r = SpriteRadiusOf(a.width, a.height);
    const std::int64_t side = rule.geometry == Geometry::Unrotated ? 0 : 2 * r;
    const std::int64_t areaW = rule.geometry == Geometry::Unrotated ? a.width : side;
    const std::int64_t areaH = rule.geometry == Geometry::Unrotated ? a.height : side;
    const std::int64_t x0 = std::max<std::int64_t>(a.dstX, clip.left);
    const std::int64_t y0 = std::max<std::int64_t>(a.dstY, clip.top);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(a.dstX) + areaW, clip.right);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(a.dstY) + areaH, clip.bottom);
    const Turn nearest = NearestTurn(a.angle);
    const Turn smooth = BilinearTurn(a.angle);
    const std::int64_t hx = (a.width + 1) / 2;
    const std::int64_t hy = (a.height + 1) / 2;

    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t i = x - a.dstX;
            const std::int64_t j = y - a.dstY;
            std::int64_t sx = i, sy = j, u = 0, v = 0;
            if (rule.geometry != Geometry::Unrotated) {
                // Offsets from the centre of the square, with dy counted upwards.
                const std::int64_t dx = i - r;
                const std::int64_t dy = r - j;
                if (rule.geometry == Geometry::Nearest) {
                    // For a 3x1 sprite at 0 degrees (r = 2, hx = 2, hy = 1), point (0, 1) has dx =
                    // -2 and dy = 1 and reads source pixel (0, 0).
                    sx = hx + ((dx * nearest.c + dy * nearest.s) >> 10);
                    sy = hy - ((dy * nearest.c - dx * nearest.s) >> 10);
                } else {
                    // Source position in 16.16 fixed point; (width + 1) * 32768 is half of width +
                    // 1.
                    u = (std::int64_t(a.width) + 1) * 32768 + dx * smooth.c + dy * smooth.s;
                    v = (std::int64_t(a.height) + 1) * 32768 - (dy * smooth.c - dx * smooth.s);
                    sx = u >> 16;
                    sy = v >> 16;
                }
            }
            if (sx < win.loX || sx >= win.hiX || sy < win.loY || sy >= win.hiY) continue;
            Sample s = FetchSample(rule, a, a.srcX + sx, a.srcY + sy);
            if (rule.geometry == Geometry::Bilinear) {
                // Edge pixels stay unmixed: on the last column or row a neighbour would lie
                // outside the window.
                const bool border = sx == win.loX || sy == win.loY || sx == win.hiX - 1 || sy == win.hiY - 1;
                if (!border) {
                    const Sample q[4] = {s, FetchSample(rule, a, a.srcX + sx + 1, a.srcY + sy),
                                         FetchSample(rule, a, a.srcX + sx, a.srcY + sy + 1),
                                         FetchSample(rule, a, a.srcX + sx + 1, a.srcY + sy + 1)};
                    s = Mix(q, static_cast<std::uint32_t>((u >> 8) & 255), static_cast<std::uint32_t>((v >> 8) & 255));
                }
            }
            // Runs after the mixing, so a smooth draw tests the mixed alpha.
            if (!Passes(rule, a, s)) continue;
            DWORD& d = a.dst[y * a.dstRow + x];
            d = Apply(rule, d, s);
        }
    }
}

}  // namespace blit
