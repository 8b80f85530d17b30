// Draws GBK text with the engine text markup into 32-bit pixel buffers, one character at a time
// through a glyph rasteriser, laying the characters out in lines with margins, pitch, row space
// and wrapping.
//
// Markup: a tag is "<", 1 to 255 bytes holding neither ">" nor NUL, then ">". Its content,
// ASCII lower-cased, is a script tag ("script" before the first ":") or a comment ("//"), both
// drawn as nothing, or a list of key=value pairs separated by ";". A tag whose first pair is
// refused is drawn as text; a later refused pair ends the tag. Keys: color/c, rgb, size,
// fontname, bold, underline, italic, rowspace, pitch, rightmargin, leftmargin (each with a
// closing "/" form restoring the value in force when the call began) and break.
#pragma once

#include "engine/base/EngineServices.h"
#include "engine/text/GlyphRasterizer.h"

#include <cstdint>
#include <memory>
#include <string>

class CTextRenderer : public ITextRenderer {
public:
    static constexpr int kSizeLimit = IGlyphRasterizer::kBufferSide;
    static constexpr int kMaxTagLength = 255;

    CTextRenderer();
    explicit CTextRenderer(std::unique_ptr<IGlyphRasterizer> rasterizer);
    ~CTextRenderer() override;
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // Makes the rasterising buffer and sets the defaults (colour 0xFF7D327D, pitch and row
    // space 0). 1, or 0 when the buffer cannot be made (the renderer then draws nothing).
    int Create() override;
    void Destroy() override;

    // Makes and selects the font unless all five equal the current style's (height capped at
    // 300), and writes them into the current style.
    void SelectFont(int height, int weight, const char* face, int italic, int underline) override;
    // SelectFont with this height, the current weight and face, italic and underline off.
    void SetFontSize(int height);
    void SetColor(COLORREF color);
    void SetStyle(const TextStyle& style) override;
    void GetStyle(TextStyle* out) override;
    int GetLineHeight() override { return m_style.height; }

    void DrawMarkupText(DWORD* pixels, int width, int height, int x, int y, const char* markup) override;
    // Lays the text out without drawing: the widest x reached and the bottom of the last line.
    void MeasureText(int x, int y, const char* markup, int* width, int* bottom) override;

    int GetWidestX() const { return Clamp32(m_widestX); }
    int GetLastBottom() const { return Clamp32(m_lastBottom); }

private:
    enum class Step { kNext, kEnd };

    static int Clamp32(std::int64_t v);
    void UpdateMetrics();
    void Run(DWORD* pixels, int width, int height, int x, int y, const char* text);
    // One character of `size` bytes at the text position (the last may be cut by the end).
    Step Character(const char* text, int length, int size);
    void DrawGlyph(const char* bytes, int count, bool wide, std::int64_t topY);
    void NewLine();
    void RewindLine();
    bool ParseTag(const char* content, int length);
    bool ApplyTagPair(const char* key, const char* value);
    void EndEarly() { SetStyle(m_startStyle); }

    std::unique_ptr<IGlyphRasterizer> m_rasterizer;
    bool m_hasBuffer = false;
    bool m_hasFont = false;

    int m_narrowAdvance = 0;
    TextStyle m_style{};
    TextStyle m_startStyle{};
    TextStyle m_lineStartStyle{};
    COLORREF m_drawColor = 0;

    DWORD* m_target = nullptr;
    int m_targetWidth = 0;
    int m_targetHeight = 0;

    // Layout state in 64 bits: margins, pitch and row space come from outside text.
    std::int64_t m_penX = 0;
    std::int64_t m_lineTop = 0;
    std::int64_t m_lineHeight = 0;
    std::int64_t m_lineBottom = 0;
    std::int64_t m_lineStartPenX = 0;
    int m_position = 0;
    int m_lineStartPosition = 0;
    bool m_drawingPass = false;
    bool m_measureOnly = false;
    // A character was placed since the line (or its drawing pass) began.
    bool m_placedOnLine = false;
    std::int64_t m_widestX = 0;
    std::int64_t m_lastBottom = 0;
};

// Outside text (a player's name) as markup that draws exactly that text: every "<" becomes the
// full-width "＜", so no part of it is read as a tag. Two-byte characters are stepped over as the
// renderer steps over them.
std::string PlainTextMarkup(const std::string& text);

// Chooses a character size, pitch, row space and left margin that fit a short text into a
// box of width x height and writes them into the style; may shorten the text in place (ending
// it in ".."). Margins and size of 0 let the function choose. Returns the start point for
// DrawMarkupText, x in the low and y in the high 32 bits.
std::uint64_t FitTextInBox(int width, int height, char* text, TextStyle* style, int marginX,
                           int marginY, int fixedSize);
inline int FitPointX(std::uint64_t point) { return static_cast<std::int32_t>(point & 0xFFFFFFFFu); }
inline int FitPointY(std::uint64_t point) { return static_cast<std::int32_t>(point >> 32); }
