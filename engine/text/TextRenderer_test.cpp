#include "engine/text/TextRenderer.h"

#include "engine/text/testing/BoxGlyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kInk = 0x00123456;

struct Renderer {
    CBoxGlyphRasterizer* glyphs;
    CTextRenderer text;

    Renderer() : Renderer(std::make_unique<CBoxGlyphRasterizer>()) {}
    explicit Renderer(std::unique_ptr<CBoxGlyphRasterizer> r) : glyphs(r.get()), text(std::move(r)) {
        text.Create();
        text.SelectFont(20, 400, "宋体", 0, 0);
        TextStyle s{};
        text.GetStyle(&s);
        s.wrap = 1;
        s.color = kInk;
        text.SetStyle(s);
    }
    void Style(void (*change)(TextStyle&)) {
        TextStyle s{};
        text.GetStyle(&s);
        change(s);
        text.SetStyle(s);
    }
    std::pair<int, int> Measure(const std::string& markup) {
        int w = -1, b = -1;
        text.MeasureText(0, 0, markup.c_str(), &w, &b);
        return {w, b};
    }
};

struct Canvas {
    int width, height;
    std::vector<DWORD> pixels;
    Canvas(int w, int h, DWORD fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    DWORD At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void Draw(CTextRenderer& r, const std::string& markup, int x = 0, int y = 0) {
        r.DrawMarkupText(pixels.data(), width, height, x, y, markup.c_str());
    }
    // Columns [x0, x1) of row y that hold ink.
    int InkIn(int y, int x0, int x1) const {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += At(x, y) != 0;
        return n;
    }
};

// The ARGB pixel of a COLORREF drawn at full coverage onto a transparent pixel.
DWORD Argb(COLORREF c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

TEST(TextRenderer, MeasuresMarkupAsTheLayoutSeesIt) {
    const std::string tag255 = "pitch=0" + std::string(248, ';');
    struct Case {
        std::string markup;
        int width, bottom;
    } cases[] = {
        {"abc", 30, 20},
        {"abc<break>d", 30, 40},
        {"abc<BREAK>d", 30, 40},              // keys are case-insensitive
        {"<break>a", 10, 21},                 // an empty first line of height 1
        {"<break;break;>a", 10, 21},          // all pairs act before the line ends
        {"长牌", 40, 20},                      // two-byte characters advance by the height
        {"<>", 20, 20},                       // not a tag: two characters
        {"a<b", 30, 20},                      // no closing bracket
        {"<color=255>a", 10, 20},
        {"<color= 255>a", 10, 20},            // blanks after "=" are skipped
        {"<color =255>a", 130, 20},           // a blank before "=" belongs to the key: text
        {"<bogus=1;color=255>a", 200, 20},    // a refused first pair: the tag is text
        {"<color=255;bogus=1>a", 10, 20},     // a refused later pair only ends the tag
        {"<;>a", 40, 20},                     // an empty first key is refused
        {"<rgb=1,2>a", 100, 20},
        {"<rgb=1,2,3,4>a", 140, 20},
        {"<rgb=1,2,3;>a", 10, 20},
        {"<script:Start(1)>a", 10, 20},
        {"<//:a note>a", 10, 20},
        {"<//>a", 10, 20},
        {"<// note>a", 100, 20},              // the slashes must stand before the colon
        {"<" + tag255 + ">a", 10, 20},        // 255 bytes between the brackets: a tag
        {"<" + tag255 + ";>a", 2590, 20},     // 256 bytes: text
        {"<pitch=5>abc", 40, 20},             // a pitch before every character but the first
        {"<pitch=5>长牌", 50, 20},             // twice the pitch before a two-byte character
        {"<rightmargin=7>ab", 27, 20},
        {"<size=40>a<size=10>b", 25, 40},     // the line is as tall as its tallest font
        {"a\r\nb", 40, 20},                   // line breaks are ordinary characters
    };
    for (const Case& c : cases) {
        Renderer r;
        EXPECT_EQ(r.Measure(c.markup), std::make_pair(c.width, c.bottom)) << c.markup;
    }
}

TEST(TextRenderer, BreakAddsTheRowSpace) {
    Renderer r;
    r.Style([](TextStyle& s) { s.rowSpace = 6; });
    EXPECT_EQ(r.Measure("abc<break>d"), std::make_pair(30, 46));
}

TEST(TextRenderer, ColourKeysDrawAndRestore) {
    struct Case {
        const char* markup;
        COLORREF first, second;  // of the characters at x 0 and x 10
    } cases[] = {
        {"<color=255>ab", 0x0000FF, 0x0000FF},
        {"<c=16711680>ab", 0xFF0000, 0xFF0000},
        {"<rgb=0,0,255;>ab", 0xFF0000, 0xFF0000},
        {"<rgb=257,1,0>ab", 0x000101, 0x000101},  // each part cut to 8 bits
        {"<c=255>a</color>b", 0x0000FF, kInk},
        {"<c=255><c=65280>a</color>b", 0x00FF00, 0x0000FF},
    };
    for (const auto& c : cases) {
        Renderer r;
        Canvas canvas(100, 30);
        canvas.Draw(r.text, c.markup);
        EXPECT_EQ(canvas.At(2, 5), Argb(c.first)) << c.markup;
        EXPECT_EQ(canvas.At(12, 5), Argb(c.second)) << c.markup;
    }
}

TEST(TextRenderer, PlainTextMarkupDrawsEveryCharacterInTheDefaultColour) {
    struct Case {
        std::string text, drawn;
    } cases[] = {
        {"<c=255>甲", "＜c=255>甲"},
        {"<script:Start(1)>", "＜script:Start(1)>"},
        {"<//:x>乙<break>", "＜//:x>乙＜break>"},
        {"a<<b>", "a＜＜b>"},
        {"\x81<c=255>", "\x81<c=255>"},  // a lead byte takes the next byte, as the renderer does
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        Renderer r;
        Canvas canvas(600, 30);
        const std::string markup = PlainTextMarkup(c.text);
        canvas.Draw(r.text, markup);
        EXPECT_EQ(r.glyphs->rendered, c.drawn) << c.text;
        EXPECT_EQ(canvas.At(2, 5), Argb(kInk)) << c.text;
        r.glyphs->rendered.clear();
        canvas.Draw(r.text, c.text);
        if (c.drawn != c.text) {
            EXPECT_NE(r.glyphs->rendered, c.drawn) << "already plain: " << c.text;
        }
    }
}

TEST(TextRenderer, FontKeysRebuildTheFont) {
    struct Case {
        const char* markup;
        int height, weight, italic, underline;
        const char* face;
    } cases[] = {
        {"<bold><italic>a", 20, 700, 1, 0, "宋体"},
        {"<italic><bold>a", 20, 700, 0, 0, "宋体"},  // weight keys turn italic off
        {"<bold=300>a", 20, 300, 0, 0, "宋体"},
        {"<underline><italic>a", 20, 400, 1, 1, "宋体"},
        {"<italic><size=30>a", 30, 400, 0, 0, "宋体"},
        {"<size=30></size>a", 20, 400, 0, 0, "宋体"},
        {"<size=900>a", 300, 400, 0, 0, "宋体"},      // capped at the buffer's side
        {"<fontname=\"Simple Face\">a", 20, 400, 0, 0, "simple face"},
        {"<fontname=黑体></fontname>a", 20, 400, 0, 0, "宋体"},
    };
    for (const auto& c : cases) {
        Renderer r;
        Canvas canvas(400, 400);
        canvas.Draw(r.text, c.markup);
        const auto& f = r.glyphs->font;
        EXPECT_EQ(f.height, c.height) << c.markup;
        EXPECT_EQ(f.weight, c.weight) << c.markup;
        EXPECT_EQ(f.italic, c.italic) << c.markup;
        EXPECT_EQ(f.underline, c.underline) << c.markup;
        EXPECT_EQ(f.face, c.face) << c.markup;
    }
}

TEST(TextRenderer, FontIsMadeOnlyWhenItChanges) {
    Renderer r;
    const std::size_t before = r.glyphs->fonts.size();
    r.text.SelectFont(20, 400, "宋体", 0, 0);
    EXPECT_EQ(r.glyphs->fonts.size(), before);
    r.text.SelectFont(20, 700, "宋体", 0, 0);
    EXPECT_EQ(r.glyphs->fonts.size(), before + 1);
}

TEST(TextRenderer, GlyphsOfOneLineShareItsBottom) {
    Renderer r;
    Canvas canvas(100, 40);
    canvas.Draw(r.text, "<size=10>a<size=20>b");
    // "a" is 5 wide and 10 high, standing on the line bottom at y 20.
    EXPECT_EQ(canvas.At(2, 9), 0u);
    EXPECT_NE(canvas.At(2, 10), 0u);
    EXPECT_NE(canvas.At(2, 19), 0u);
    EXPECT_NE(canvas.At(6, 0), 0u);
    EXPECT_EQ(canvas.At(2, 20), 0u);
    // The next line starts with the height in force at the end of this one.
    Renderer wrapped;
    Canvas narrow(20, 80);
    narrow.Draw(wrapped.text, "<size=10>a<size=20>bc");
    EXPECT_NE(narrow.At(2, 20), 0u);
    EXPECT_NE(narrow.At(2, 39), 0u);
}

TEST(TextRenderer, BlendsCoverageInTheDrawColour) {
    struct Case {
        DWORD target, coverage;
        DWORD expected;
    } cases[] = {
        {0x00000000, 0xFF, 0xFFFF0000},  // transparent: the colour with alpha = coverage
        {0x00000000, 0x80, 0x80FF0000},
        {0xFF000000, 0xFF, 0xFFFE0000},  // opaque at full coverage: 255 becomes 254
        {0x40000000, 0x80, 0x807F0000},
        {0xFF0000FF, 0x80, 0xFF7F007E},
    };
    for (const auto& c : cases) {
        auto glyphs = std::make_unique<CBoxGlyphRasterizer>();
        glyphs->coverage = c.coverage;
        Renderer r(std::move(glyphs));
        r.text.SetColor(0x0000FF);
        Canvas canvas(20, 20, c.target);
        canvas.Draw(r.text, "a");
        EXPECT_EQ(canvas.At(3, 3), c.expected) << std::hex << c.target << " " << c.coverage;
        EXPECT_EQ(canvas.At(15, 3), c.target);  // untouched beyond the advance
    }
}

TEST(TextRenderer, WrapOffStopsAtTheFirstCharacterThatDoesNotFit) {
    Renderer r;
    r.Style([](TextStyle& s) { s.wrap = 0; });
    Canvas canvas(25, 60);
    canvas.Draw(r.text, "a<c=255>aa<break>a");
    EXPECT_EQ(canvas.InkIn(5, 0, 25), 20);
    EXPECT_EQ(canvas.InkIn(25, 0, 25), 0);
    EXPECT_EQ(canvas.At(12, 5), Argb(0x0000FF));
    TextStyle after{};
    r.text.GetStyle(&after);
    EXPECT_EQ(after.color, kInk);  // an early end restores the style the call began with
    EXPECT_EQ(r.glyphs->rendered, "aa");
}

TEST(TextRenderer, WrapOnContinuesUntilTheTargetIsFull) {
    Renderer r;
    r.Style([](TextStyle& s) { s.rowSpace = 2; });
    Canvas canvas(25, 50);
    canvas.Draw(r.text, "aaaaaaa");
    EXPECT_EQ(canvas.InkIn(5, 0, 25), 20);
    EXPECT_EQ(canvas.InkIn(21, 0, 25), 0);   // the row space
    EXPECT_EQ(canvas.InkIn(22, 0, 25), 20);  // the second line
    EXPECT_EQ(r.glyphs->rendered, "aaaa");   // a third line would pass the target's height
}

TEST(TextRenderer, TextThatNeverFitsEnds) {
    // Without an end the first two would wrap forever: a character that no empty line can take
    // (a negative row space keeps the line top from ever passing the target).
    struct Case {
        const char* markup;
        const char* rendered;
    } cases[] = {
        {"<rightmargin=10000000>a", ""},
        {"<rowspace=-99;rightmargin=95>aaaa", ""},
        {"<pitch=2147483647>aaa", ""},  // the gap counts even before a line's first character
        {"<pitch=-1000000000>长长长", "长"},
    };
    for (const auto& c : cases) {
        Renderer r;
        Canvas canvas(100, 100);
        canvas.Draw(r.text, c.markup);
        EXPECT_EQ(r.glyphs->rendered, c.rendered) << c.markup;
    }
    Renderer r;
    EXPECT_EQ(r.Measure("<rightmargin=10000000>a"), std::make_pair(0, 0));
    EXPECT_EQ(r.Measure("<rowspace=-99;rightmargin=9999995>a<break>a"), std::make_pair(0, 0));
}

TEST(TextRenderer, LeftMarginKeysMoveTheLineStart) {
    Renderer r;
    Canvas canvas(100, 60);
    canvas.Draw(r.text, "<leftmargin=30>ab<break>c");
    EXPECT_EQ(canvas.At(28, 5), 0u);
    EXPECT_NE(canvas.At(32, 5), 0u);
    EXPECT_NE(canvas.At(32, 25), 0u);  // the next line starts at the margin
    // Measuring walks each line once: the margin counts from the next line.
    Renderer fresh;
    EXPECT_EQ(fresh.Measure("<leftmargin=30>ab<break>c"), std::make_pair(40, 40));
}

TEST(TextRenderer, NothingDrawnWhenTheFirstLineOrTheFontIsTooBig) {
    Renderer r;
    Canvas canvas(100, 15);
    canvas.Draw(r.text, "abc");
    EXPECT_EQ(r.glyphs->rendered, "");
    Renderer big;
    TextStyle s{};
    big.text.GetStyle(&s);
    s.height = 300;
    big.text.SetStyle(s);
    Canvas large(400, 400);
    large.Draw(big.text, "abc");
    EXPECT_EQ(big.glyphs->rendered, "");
}

TEST(TextRenderer, BlanksAreRasterisedOnlyWhenUnderlined) {
    Renderer r;
    Canvas canvas(100, 30);
    canvas.Draw(r.text, "a b<underline> c");
    EXPECT_EQ(r.glyphs->rendered, "ab c");
}

#ifndef _WIN32
TEST(TextRenderer, WithoutABufferNothingIsDrawn) {
    auto glyphs = std::make_unique<CBoxGlyphRasterizer>();
    glyphs->failCreate = true;
    CTextRenderer r(std::move(glyphs));
    EXPECT_EQ(r.Create(), 0);
    Canvas canvas(100, 30);
    canvas.Draw(r, "abc");
    EXPECT_EQ(canvas.InkIn(5, 0, 100), 0);
}
#endif

// ---- FitTextInBox ----------------------------------------------------------------------------

TEST(FitTextInBox, ChoosesSizePitchAndStart) {
    struct Case {
        int w, h;
        const char* text;
        int height, pitch, rowSpace, leftMargin, x, y;
    } cases[] = {
        {100, 40, "abcd", 26, 7, 0, 13, 13, 7},
        {100, 60, "长牌长牌", 20, 15, 8, 15, 15, 6},   // two lines
        {100, 40, "长牌长", 24, 1, 0, 12, 12, 8},        // an odd count: one line
        {100, 40, "a", 26, 0, 0, 43, 43, 7},
    };
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        TextStyle s{};
        const std::uint64_t p = FitTextInBox(c.w, c.h, text, &s, 0, 0, 0);
        EXPECT_EQ(s.height, c.height) << c.text;
        EXPECT_EQ(s.pitch, c.pitch) << c.text;
        EXPECT_EQ(s.rowSpace, c.rowSpace) << c.text;
        EXPECT_EQ(s.leftMargin, c.leftMargin) << c.text;
        EXPECT_EQ(FitPointX(p), c.x) << c.text;
        EXPECT_EQ(FitPointY(p), c.y) << c.text;
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FitTextInBox, TwoLinesDrawAsLaidOut) {
    char text[] = "长牌长牌";
    Renderer r;
    TextStyle s{};
    r.text.GetStyle(&s);
    const std::uint64_t p = FitTextInBox(100, 60, text, &s, 0, 0, 0);
    r.text.SetStyle(s);
    Canvas canvas(100, 60);
    canvas.Draw(r.text, text, FitPointX(p), FitPointY(p));
    EXPECT_EQ(canvas.InkIn(10, 0, 100), 40);
    EXPECT_NE(canvas.At(15, 10), 0u);
    EXPECT_EQ(canvas.At(14, 10), 0u);
    EXPECT_NE(canvas.At(65, 10), 0u);
    EXPECT_EQ(canvas.At(64, 10), 0u);
    EXPECT_EQ(canvas.InkIn(33, 0, 100), 0);
    EXPECT_EQ(canvas.InkIn(34, 0, 100), 40);
}

TEST(FitTextInBox, ShortensWithTwoDotsOnCharacterBoundaries) {
    struct Case {
        int w, h;
        const char* text;
        int fixed;
        const char* shortened;
    } cases[] = {
        {60, 20, "abcdefghijklmnop", 0, "abcdef.."},
        {60, 20, "长牌长牌长牌长牌", 0, "长牌长.."},
        // "丂" is 0x81 0x40: its trail byte is below 0x80 and must not be split.
        {60, 20, "ab丂丂丂丂丂丂", 0, "ab丂丂.."},
        {100, 40, "abcdefgh", 40, "ab.."},
        {40, 40, "abcd", 40, "a"},
        {10, 40, "ab", 40, ""},
    };
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        TextStyle s{};
        FitTextInBox(c.w, c.h, text, &s, 0, 0, c.fixed);
        EXPECT_STREQ(text, c.shortened) << c.text;
    }
}

TEST(FitTextInBox, MarginsWiderThanTheBoxKeepSaneNumbers) {
    char text[] = "abcdefghij";
    TextStyle s{};
    const std::uint64_t p = FitTextInBox(20, 40, text, &s, 30, 0, 0);
    EXPECT_STREQ(text, "ab..");
    EXPECT_EQ(s.pitch, 0);
    EXPECT_EQ(FitPointX(p), 10);
}

// ---- The platform's glyphs -------------------------------------------------------------------

TEST(PlatformGlyphs, DrawInkInsideTheCharacterCell) {
    CTextRenderer r;
    ASSERT_EQ(r.Create(), 1);
    r.SelectFont(20, 400, "宋体", 0, 0);
    TextStyle s{};
    r.GetStyle(&s);
    s.wrap = 1;
    s.color = 0xFFFFFF;
    r.SetStyle(s);
    Canvas canvas(100, 30);
    canvas.Draw(r, "长 牌");
    EXPECT_GT(canvas.InkIn(10, 0, 20), 0);
    EXPECT_EQ(canvas.InkIn(10, 20, 30), 0);  // the blank
    int ink = 0;
    for (int y = 0; y < 30; ++y) ink += canvas.InkIn(y, 30, 50);
    EXPECT_GT(ink, 40);
    for (int y = 20; y < 30; ++y) EXPECT_EQ(canvas.InkIn(y, 0, 100), 0) << y;
    for (int y = 0; y < 30; ++y) EXPECT_EQ(canvas.InkIn(y, 50, 100), 0) << y;
}

}  // namespace
