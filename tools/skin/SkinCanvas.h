// A small 32-bit drawing surface for the default skin: filled and outlined shapes with smooth
// edges, gradients and text from a TrueType font. Pixels are 0xAARRGGBB, rows top to bottom.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Argb = std::uint32_t;

constexpr Argb Rgb(int r, int g, int b, int a = 255) {
    return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) |
           static_cast<Argb>(b);
}
// Colour c with alpha scaled by f (0..1).
Argb Fade(Argb c, double f);
// Mixes two colours: t = 0 gives a, 1 gives b.
Argb Mix(Argb a, Argb b, double t);

class SkinFont;

class SkinCanvas {
public:
    SkinCanvas(int width, int height, Argb fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<Argb>& Pixels() const { return m_pixels; }
    Argb At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    // Source-over of one pixel; coverage scales the colour's alpha.
    void Blend(int x, int y, Argb colour, double coverage = 1.0);
    void Fill(Argb colour);
    // Vertical gradient over the rectangle.
    void FillGradient(double x, double y, double w, double h, Argb top, Argb bottom, double radius = 0);
    void FillRoundRect(double x, double y, double w, double h, double radius, Argb colour);
    void StrokeRoundRect(double x, double y, double w, double h, double radius, double width, Argb colour);
    void FillEllipse(double cx, double cy, double rx, double ry, Argb colour);
    void StrokeEllipse(double cx, double cy, double rx, double ry, double width, Argb colour);
    // A line with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Argb colour);
    // A filled polygon (even-odd), points as x, y pairs.
    void FillPolygon(const std::vector<double>& points, Argb colour);
    // A soft glow: colour fading from the rounded rectangle's edge outwards over `spread` pixels.
    void Glow(double x, double y, double w, double h, double radius, double spread, Argb colour);
    // Copies another canvas over this one (source-over) at the offset.
    void Draw(const SkinCanvas& other, int x, int y);
    // This canvas turned a quarter to the right (clockwise) or left.
    SkinCanvas Rotated(bool clockwise) const;

    // Text (UTF-8) of that pixel size centred on (cx, cy), with an optional outline.
    void Text(const SkinFont& font, const std::string& utf8, double size, double cx, double cy,
              Argb colour, Argb outline = 0, double outlineWidth = 0);

private:
    template <class Coverage>
    void Shade(double x0, double y0, double x1, double y1, Argb colour, Coverage coverage);

    int m_width;
    int m_height;
    std::vector<Argb> m_pixels;
};

// A TrueType font (the first face of a collection) for SkinCanvas::Text.
class SkinFont {
public:
    // Reads the font file; Ok() is false when it cannot be read or is no font.
    explicit SkinFont(const std::string& path);
    ~SkinFont();
    bool Ok() const { return m_ok; }

    // Coverage (0..255) of the text at that pixel size, its width and height; the text's box is
    // measured from the font's ascent to its descent.
    std::vector<std::uint8_t> Render(const std::string& utf8, double size, int* width, int* height) const;

private:
    struct Info;
    std::vector<unsigned char> m_data;
    std::unique_ptr<Info> m_info;
    bool m_ok = false;
};

// Code points of a UTF-8 text (bytes that start no valid sequence become U+FFFD).
std::vector<std::uint32_t> DecodeUtf8(const std::string& utf8);
