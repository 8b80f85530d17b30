/*
 * Draws on small memory bitmaps with the helpers and compares single pixels with the expected
 * colours. Each Canvas starts out white, so a pixel that should be left alone shows any stray
 * drawing. The last test checks text measuring by comparing sizes and the selected font instead of
 * pixels.
 */
#include "framework/common/Drawing.h"

#include <gtest/gtest.h>

namespace {

// A memory DC over a 24-bit picture that the test reads back pixel by pixel.
class Canvas {
public:
    Canvas(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc.CreateCompatibleDC(screen);
        // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap,
        // and one compatible with it would have no colours.
        bitmap.CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        dc.SelectObject(bitmap);
        const RECT all = {0, 0, width, height};
        dc.FillSolidRect(all, RGB(255, 255, 255));
    }
    COLORREF At(int x, int y) { return GetPixel(dc.m_hDC, x, y); }
    void Set(int x, int y, COLORREF c) { SetPixel(dc.m_hDC, x, y, c); }

    // Members are destroyed in reverse order, so dc, declared after the bitmap, goes first.
    CBitmap bitmap;  // outlives the DC it is selected into
    CDC dc;
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kKey = RGB(255, 0, 255);

TEST(Drawing, HorizontalLineLeavesItsEndOut) {
    Canvas c(10, 5);
    DrawHorizontalLine(&c.dc, kRed, 2, 7, 3);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(c.At(x, 3), x >= 2 && x < 7 ? kRed : RGB(255, 255, 255)) << x;
        // The row above must stay white, which shows that the line is one pixel thick on that
        // side.
        EXPECT_EQ(c.At(x, 2), RGB(255, 255, 255)) << x;
    }
}

TEST(Drawing, TransparentCopyLeavesTheKeyColourOut) {
    Canvas source(4, 1), target(6, 1);
    const COLORREF row[4] = {kRed, kKey, kBlue, kKey};
    for (int x = 0; x < 4; ++x) source.Set(x, 0, row[x]);
    const RECT all = {0, 0, 6, 1};
    target.dc.FillSolidRect(all, kGreen);
    DrawTransparent(&target.dc, 1, 0, 4, 1, &source.dc, 0, 0, kKey);
    // The copy starts at x = 1, so source pixels 0 to 3 land on 1 to 4. The key pixels fall on 2
    // and 4, where the green shows through; 0 and 5 lie outside the copy.
    const COLORREF expected[6] = {kGreen, kRed, kGreen, kBlue, kGreen, kGreen};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(target.At(x, 0), expected[x]) << x;
}

TEST(Drawing, TilesAreAlignedToTheOriginAndClipped) {
    Canvas tile(3, 2);
    const COLORREF colours[2][3] = {{RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)},
                                    {RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) tile.Set(x, y, colours[y][x]);
    tile.dc.RestoreSelections();  // the bitmap must not stay selected elsewhere
    // The first rectangle spans several tiles, the second starts at negative coordinates and the
    // third is a single pixel inside a tile. For the second, left = -2 gives sx = 1, so two
    // columns are drawn off the canvas and x = 0 begins a new tile.
    for (const RECT rect : {RECT{1, 1, 8, 6}, RECT{-2, -1, 5, 4}, RECT{4, 3, 5, 4}}) {
        Canvas c(10, 8);
        TileBitmap(&c.dc, rect, &tile.bitmap, kRed);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                // Tiles are aligned to the origin, so the colour depends only on x % 3 and y % 2,
                // not on where the rectangle starts. Pixel (4, 3) is colours[1][1] in every
                // rectangle that holds it.
                EXPECT_EQ(c.At(x, y), inside ? colours[y % 2][x % 3] : RGB(255, 255, 255)) << x << "," << y;
            }
    }
    Canvas c(4, 4);
    // A CBitmap without a GDI object takes the plain fill path, as a null pointer would.
    CBitmap none;
    TileBitmap(&c.dc, RECT{1, 1, 3, 3}, &none, kBlue);
    EXPECT_EQ(c.At(1, 1), kBlue);
    EXPECT_EQ(c.At(2, 2), kBlue);
    EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
}

TEST(Drawing, TextSizeWithAFontRestoresTheOldFont) {
    Canvas c(4, 4);
    CFont font;
    // A negative height asks for a character height of 24 rather than a cell height.
    ASSERT_TRUE(font.CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "SimSun"));
    const HGDIOBJ before = GetCurrentObject(c.dc.m_hDC, OBJ_FONT);
    const SIZE one = GetTextSizeWithFont(&c.dc, &font, "长");
    const SIZE three = GetTextSizeWithFont(&c.dc, &font, "长牌长");
    EXPECT_EQ(GetCurrentObject(c.dc.m_hDC, OBJ_FONT), before);
    EXPECT_GE(one.cy, 20);
    // Comparing widths avoids exact numbers, which depend on the installed font. Each of these
    // characters takes several bytes, so the test also needs the byte length passed on whole.
    EXPECT_GT(three.cx, 2 * one.cx);
}

}  // namespace
