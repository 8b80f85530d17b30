/*
 * Rasterises shapes and text in software into an array of pixels with straight, not premultiplied,
 * alpha. Each shape method passes a coverage function to Shade, which evaluates it at the pixel
 * centres of a clipped box and hands the result to Blend, where the source-over arithmetic is
 * done. Text takes another path: SkinFont::Render decodes the string, builds one coverage mask
 * from the font's glyphs, and SkinCanvas::Text blends that mask pixel by pixel. Later calls paint
 * over earlier ones, so the order of drawing matters. A font whose loading failed yields an empty
 * mask, and its text is silently left out.
 */
#include "tools/skin/SkinCanvas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

int Channel(Argb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Signed distance from (px, py) to a rounded rectangle (negative inside).
double RoundRectDistance(double px, double py, double x, double y, double w, double h, double r) {
    // A radius larger than half the shorter side would turn the inner box inside out, so it is
    // capped; a huge radius thus gives a pill.
    r = std::min(r, std::min(w, h) / 2);
    const double cx = x + w / 2, cy = y + h / 2;
    const double qx = std::fabs(px - cx) - (w / 2 - r);
    const double qy = std::fabs(py - cy) - (h / 2 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    // The first term measures outside the box shrunk by r, the second inside it, and subtracting r
    // moves the edge back out. For a 10 x 10 box at 0, 0 with r = 2, the point (12, 5) has qx = 4
    // and qy = -3, giving 4 + 0 - 2 = 2.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// Scales the plane to a unit circle and multiplies back by the shorter radius. That is exact for a
// circle and an estimate otherwise: with radii 10 and 5, a point 2 pixels beyond the long end
// measures 1. Both radii are divisors and must not be zero.
double EllipseDistance(double px, double py, double cx, double cy, double rx, double ry) {
    const double nx = (px - cx) / rx, ny = (py - cy) / ry;
    return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
}

} // namespace

Argb Fade(Argb c, double f) {
    const int a = static_cast<int>(std::lround(Channel(c, 24) * Clamp01(f)));
    return (c & 0xFFFFFFu) | (static_cast<Argb>(a) << 24);
}

// Alpha is mixed like the colour channels, and t outside 0..1 is clamped. Black to white at t =
// 0.25 gives 63.75 a channel, rounded to 64.
Argb Mix(Argb a, Argb b, double t) {
    t = Clamp01(t);
    auto mix = [&](int shift) {
        return static_cast<int>(std::lround(Channel(a, shift) * (1 - t) + Channel(b, shift) * t));
    };
    return Rgb(mix(16), mix(8), mix(0), mix(24));
}

SkinCanvas::SkinCanvas(int width, int height, Argb fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill) {}

void SkinCanvas::Blend(int x, int y, Argb colour, double coverage) {
    // Pixels off the canvas are dropped here, so callers such as Draw and Text need no clipping of
    // their own.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    const double sa = Channel(colour, 24) / 255.0 * Clamp01(coverage);
    // Leaving early also keeps oa above zero for the division below.
    if (sa <= 0) return;
    Argb& d = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    const double da = Channel(d, 24) / 255.0;
    const double oa = sa + da * (1 - sa);
    auto mix = [&](int shift) {
        // Dividing by oa keeps the stored colour unpremultiplied: over an empty pixel the source
        // colour survives unchanged and only alpha drops. Opaque white at coverage 0.5 over opaque
        // black gives 127.5, stored as 128.
        const double v = (Channel(colour, shift) * sa + Channel(d, shift) * da * (1 - sa)) / oa;
        return static_cast<int>(std::lround(v));
    };
    d = Rgb(mix(16), mix(8), mix(0), static_cast<int>(std::lround(oa * 255)));
}

void SkinCanvas::Fill(Argb colour) { std::fill(m_pixels.begin(), m_pixels.end(), colour); }

template <class Coverage>
void SkinCanvas::Shade(double x0, double y0, double x1, double y1, Argb colour, Coverage coverage) {
    // The box grows by a pixel on each side because a smooth edge still has coverage up to half a
    // pixel outside the shape; it is then cut to the canvas.
    const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int right = std::min(m_width, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(m_height, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double c = coverage(x + 0.5, y + 0.5);
            if (c > 0) Blend(x, y, colour, c);
        }
}

void SkinCanvas::FillGradient(double x, double y, double w, double h, Argb top, Argb bottom, double radius) {
    const int y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int y1 = std::min(m_height, static_cast<int>(std::ceil(y + h)));
    for (int row = y0; row < y1; ++row) {
        // The colour is taken at the row's centre, so for h = 10 and y = 0 the rows run from t =
        // 0.05 to 0.95.
        const Argb c = Mix(top, bottom, h > 1 ? (row + 0.5 - y) / h : 0);
        Shade(x, row, x + w, row + 1, c, [&](double px, double py) {
            // Shade also visits the row above and the row below because of its margin. Without
            // this test rows would be blended up to three times, in their neighbours' colours.
            if (py < row || py > row + 1) return 0.0;
            // The distance is to the whole rectangle, not to the single row, so the rounded
            // corners come out right.
            return Clamp01(0.5 - RoundRectDistance(px, py, x, y, w, h, radius));
        });
    }
}

void SkinCanvas::FillRoundRect(double x, double y, double w, double h, double radius, Argb colour) {
    Shade(x, y, x + w, y + h, colour,
          [&](double px, double py) { return Clamp01(0.5 - RoundRectDistance(px, py, x, y, w, h, radius)); });
}

void SkinCanvas::StrokeRoundRect(double x, double y, double w, double h, double radius, double width, Argb colour) {
    // The stroke lies inside the rectangle.
    const double half = width / 2;
    Shade(x, y, x + w, y + h, colour, [&](double px, double py) {
        // The distance is to the stroke's centre line, half a width inside the edge. With width 2
        // at x = 0 that line is x = 1, and the stroke covers 0 to 2.
        const double d = RoundRectDistance(px, py, x + half, y + half, w - width, h - width, radius - half);
        return Clamp01(half + 0.5 - std::fabs(d));
    });
}

void SkinCanvas::FillEllipse(double cx, double cy, double rx, double ry, Argb colour) {
    Shade(cx - rx, cy - ry, cx + rx, cy + ry, colour,
          [&](double px, double py) { return Clamp01(0.5 - EllipseDistance(px, py, cx, cy, rx, ry)); });
}

void SkinCanvas::StrokeEllipse(double cx, double cy, double rx, double ry, double width, Argb colour) {
    const double half = width / 2;
    // Unlike the rounded rectangle's, this stroke straddles the curve, so the box is widened by
    // half the width.
    Shade(cx - rx - half, cy - ry - half, cx + rx + half, cy + ry + half, colour, [&](double px, double py) {
        return Clamp01(half + 0.5 - std::fabs(EllipseDistance(px, py, cx, cy, rx, ry)));
    });
}

void SkinCanvas::Line(double x0, double y0, double x1, double y1, double width, Argb colour) {
    const double half = width / 2;
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    Shade(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
          colour, [&](double px, double py) {
              // t is the nearest point's place along the segment. Clamping it to the ends makes
              // the round caps, and a line of zero length becomes a dot.
              const double t = len2 > 0 ? Clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0;
              const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
              return Clamp01(half + 0.5 - std::sqrt(ex * ex + ey * ey));
          });
}

void SkinCanvas::FillPolygon(const std::vector<double>& points, Argb colour) {
    const std::size_t n = points.size() / 2;
    if (n < 3) return;
    double x0 = points[0], x1 = points[0], y0 = points[1], y1 = points[1];
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, points[2 * i]);
        x1 = std::max(x1, points[2 * i]);
        y0 = std::min(y0, points[2 * i + 1]);
        y1 = std::max(y1, points[2 * i + 1]);
    }
    auto inside = [&](double px, double py) {
        bool in = false;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = points[2 * i], yi = points[2 * i + 1];
            const double xj = points[2 * j], yj = points[2 * j + 1];
            // An edge counts only if its ends lie on different sides of py, which skips horizontal
            // edges and keeps yj - yi from being zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    // 4 x 4 samples a pixel.
    Shade(x0, y0, x1, y1, colour, [&](double px, double py) {
        int hits = 0;
        // The samples sit at -0.375, -0.125, 0.125 and 0.375 from the pixel centre on both axes,
        // so coverage moves in sixteenths.
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) hits += inside(px - 0.375 + sx * 0.25, py - 0.375 + sy * 0.25);
        return hits / 16.0;
    });
}

void SkinCanvas::Glow(double x, double y, double w, double h, double radius, double spread, Argb colour) {
    Shade(x - spread, y - spread, x + w + spread, y + h + spread, colour, [&](double px, double py) {
        const double d = RoundRectDistance(px, py, x, y, w, h, radius);
        // Nothing is painted inside the rectangle. Outside, the squared falloff leaves a quarter
        // of the strength at half the spread.
        if (d < 0) return 0.0;
        const double t = 1 - d / spread;
        return t > 0 ? t * t : 0.0;
    });
}

void SkinCanvas::Draw(const SkinCanvas& other, int x, int y) {
    for (int row = 0; row < other.m_height; ++row)
        for (int col = 0; col < other.m_width; ++col) Blend(x + col, y + row, other.At(col, row));
}

SkinCanvas SkinCanvas::Rotated(bool clockwise) const {
    SkinCanvas out(m_height, m_width);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Width and height swap. Turning a 3 x 2 canvas clockwise sends its top left pixel to
            // (1, 0), the top right of the 2 x 3 result.
            const int nx = clockwise ? m_height - 1 - y : y;
            const int ny = clockwise ? x : m_width - 1 - x;
            out.m_pixels[static_cast<std::size_t>(ny) * out.m_width + nx] = At(x, y);
        }
    return out;
}

void SkinCanvas::Text(const SkinFont& font, const std::string& utf8, double size, double cx, double cy,
                      Argb colour, Argb outline, double outlineWidth) {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> mask = font.Render(utf8, size, &w, &h);
    if (mask.empty()) return;
    const int left = static_cast<int>(std::lround(cx - w / 2.0));
    const int top = static_cast<int>(std::lround(cy - h / 2.0));
    if (outlineWidth > 0) {
        // The outline is the mask widened by a disc of whole-pixel radius, each pixel taking the
        // strongest coverage in reach; a width of 1.2 therefore acts as 2. It is painted first so
        // that the letters lie on top.
        const int r = static_cast<int>(std::ceil(outlineWidth));
        for (int y = -r; y < h + r; ++y)
            for (int x = -r; x < w + r; ++x) {
                int best = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h || dx * dx + dy * dy > r * r) continue;
                        best = std::max(best, static_cast<int>(mask[static_cast<std::size_t>(sy) * w + sx]));
                    }
                if (best) Blend(left + x, top + y, outline, best / 255.0);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = mask[static_cast<std::size_t>(y) * w + x];
            if (c) Blend(left + x, top + y, colour, c / 255.0);
        }
}

std::vector<std::uint32_t> DecodeUtf8(const std::string& utf8) {
    std::vector<std::uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        // The lead byte's high bits give the number of bytes that follow; -1 marks a stray
        // continuation byte or an impossible lead.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = extra >= 0 && i + extra < n;
        // The mask keeps the lead byte's payload. E4 B8 AD starts with 4, then becomes 0x138 and
        // finally 0x4E2D.
        std::uint32_t cp = ok ? (extra == 0 ? c : c & (0x3Fu >> extra)) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so decoding picks up again at the next valid lead byte.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

struct SkinFont::Info {
    stbtt_fontinfo font;
};

SkinFont::SkinFont(const std::string& path) : m_info(new Info) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) m_data.insert(m_data.end(), buffer, buffer + n);
    std::fclose(f);
    if (m_data.empty()) return;
    const int offset = stbtt_GetFontOffsetForIndex(m_data.data(), 0);
    // The font info keeps pointing into m_data, so that buffer must stay unchanged as long as the
    // font is used.
    m_ok = offset >= 0 && stbtt_InitFont(&m_info->font, m_data.data(), offset) != 0;
}

// Defined here because unique_ptr needs the complete Info to delete it.
SkinFont::~SkinFont() = default;

std::vector<std::uint8_t> SkinFont::Render(const std::string& utf8, double size, int* width, int* height) const {
    *width = *height = 0;
    if (!m_ok) return {};
    const stbtt_fontinfo& font = m_info->font;
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(size));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    // Descent is negative in font units. Both parts round up, so the box can exceed the size: 16.3
    // + 3.7 becomes 17 + 4 = 21 rows.
    const int h = baseline + static_cast<int>(std::ceil(-descent * scale));
    const std::vector<std::uint32_t> text = DecodeUtf8(utf8);
    double pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(text[i]), &advance, &bearing);
        pen += advance * scale;
        if (i + 1 < text.size())
            pen += scale * stbtt_GetCodepointKernAdvance(&font, static_cast<int>(text[i]), static_cast<int>(text[i + 1]));
    }
    // This first pass only measures, and must add up advances and kerning just as the drawing pass
    // does. The 2 extra pixels are a margin of one on each side, hence the pen's start at 1 below.
    const int w = static_cast<int>(std::ceil(pen)) + 2;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
    pen = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cp = static_cast<int>(text[i]);
        int advance, bearing, x0, y0, x1, y1;
        stbtt_GetCodepointHMetrics(&font, cp, &advance, &bearing);
        // The fraction of the pen position goes into the glyph's rendering, keeping the spacing
        // even: a pen at 7.25 draws from column 7 with shift 0.25. The box and the bitmap must use
        // the same shift.
        const float shift = static_cast<float>(pen - std::floor(pen));
        stbtt_GetCodepointBitmapBoxSubpixel(&font, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A blank such as a space has no bitmap but still advances the pen.
        if (gw > 0 && gh > 0) {
            std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw) * gh);
            stbtt_MakeCodepointBitmapSubpixel(&font, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cp);
            const int ox = static_cast<int>(std::floor(pen)) + x0, oy = baseline + y0;
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    const int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                    std::uint8_t& d = mask[static_cast<std::size_t>(ty) * w + tx];
                    // Touching glyphs add their coverage, capped at 255 so the byte cannot wrap.
                    d = static_cast<std::uint8_t>(std::min(255, d + glyph[static_cast<std::size_t>(y) * gw + x]));
                }
        }
        pen += advance * scale;
        if (i + 1 < text.size()) pen += scale * stbtt_GetCodepointKernAdvance(&font, cp, static_cast<int>(text[i + 1]));
    }
    *width = w;
    *height = h;
    return mask;
}
