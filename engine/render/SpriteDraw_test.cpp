/*
 * Checks sprite drawing on tiny pictures and targets held in memory, comparing exact pixel values.
 * A Picture owns the bytes its image record points to, a Target starts filled with one known
 * colour, and Geometry places the sprite by its centre; pixels that still hold the fill after
 * DrawSprite show where nothing was drawn. The scalers, the clip rectangle and the point list are
 * called directly against hand-worked results. Picture and Target hold pointers into their own
 * vectors, so they must outlive the draw.
 */
#include "engine/render/SpriteDraw.h"

#include "engine/resources/TestResourcePlatform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A picture with its pixels and palette kept alive by the fixture.
struct Picture {
    std::vector<BYTE> pixels;
    std::vector<BYTE> palette;
    ImageRes image{};

    // The pixel vector gets its full size before image.pixels takes its address; resizing it later
    // could leave that pointer dangling, and a copied Picture would still point at the first one's
    // pixels. bpp is not checked against the flags, so the caller must pass a matching pair.
    Picture(int w, int h, int frames, int bpp, DWORD flags) : pixels(std::size_t(w) * h * frames * bpp) {
        image.id = 77;
        image.width = WORD(w);
        image.height = WORD(h);
        image.frameCount = WORD(frames);
        image.flags = flags;
        image.key = kNoTransparentIndex;
        image.pixels = pixels.data();
        image.pixelBytes = DWORD(pixels.size());
        if (flags & (kImageGlobalPalette | kImageLocalPalette)) {
            palette.resize(768);
            for (int i = 0; i < 256; ++i) {
                palette[i * 3] = BYTE(i);        // red
                palette[i * 3 + 1] = BYTE(255 - i);
                palette[i * 3 + 2] = 7;
            }
            image.palette = palette.data();
        }
    }
    DWORD* argb() { return reinterpret_cast<DWORD*>(pixels.data()); }
};

struct Target {
    std::vector<DWORD> pixels;
    PixelBuffer buffer{};
    Target(int w, int h, DWORD fill) : pixels(std::size_t(w) * h, fill) { buffer = {pixels.data(), w, h}; }
};

// cx and cy are the sprite's centre. The tests expect odd sizes to be halved upwards: height 3
// centred on 2 starts at row 0. View and world position are equal, which means no scroll, and
// radius stays 0, so DrawSprite computes it.
SpriteGeometry Geometry(int cx, int cy, int w, int h, double angle = 0.0, DWORD flags = 0) {
    SpriteGeometry g{};
    g.angle = angle;
    g.viewX = cx;
    g.viewY = cy;
    g.x = cx;
    g.y = cy;
    g.width = w;
    g.height = h;
    g.drawFlags = flags;
    return g;
}

TEST(DrawSprite, FramesStackAndTheRectangleIsCutToThePicture) {
    // 4 frames of 1x20: picture height 80; a rectangle at y = 70 of height 20 keeps 10 rows.
    Picture pic(1, 20, 4, 4, 0);
    for (int y = 0; y < 80; ++y) pic.argb()[y] = 0xFF000000u | DWORD(y);
    Target t(1, 20, 0xDEADBEEF);
    SpriteGeometry g = Geometry(1, 10, 1, 20);
    DrawSprite(t.buffer, g, pic.image, 0, 70, 1, 20, 1.0, kNoBackColor);
    for (int y = 0; y < 20; ++y) EXPECT_EQ(t.pixels[y], y < 10 ? 0xFF000000u | DWORD(70 + y) : 0xDEADBEEFu) << y;
}

TEST(DrawSprite, AlphaPictureWithACutRectangleSmallerThanTheGeometryDrawsNothing) {
    // The same cut as in the test above leaves 1x10 source pixels for a 1x20 geometry. With
    // kImageAlpha set the whole draw is expected to be dropped, so no green may show even in the
    // first ten rows.
    Picture pic(1, 20, 4, 4, kImageAlpha);
    for (int y = 0; y < 80; ++y) pic.argb()[y] = 0xFF00FF00u;
    Target t(1, 20, 0xFF000000u);
    SpriteGeometry g = Geometry(1, 10, 1, 20);
    DrawSprite(t.buffer, g, pic.image, 0, 70, 1, 20, 1.0, kNoBackColor);
    for (DWORD p : t.pixels) EXPECT_EQ(p, 0xFF000000u);
}

TEST(ScaleNearest, ColumnsFollowTheTenBitStep) {
    const DWORD row[4] = {10, 11, 12, 13};
    // Scaling 2 columns to 3 gives a step of 2 * 1024 / 3 = 682; the positions 0, 682 and 1364
    // shifted right by 10 are columns 0, 0 and 1. Below, 4 columns to 2 is a step of 2048, which
    // takes columns 0 and 2.
    std::unique_ptr<DWORD[]> up(ScaleNearest(row, 4, 1, 0, 0, 2, 1, 3, 1));
    ASSERT_TRUE(up);
    EXPECT_EQ(up[0], 10u);
    EXPECT_EQ(up[1], 10u);
    EXPECT_EQ(up[2], 11u);
    std::unique_ptr<DWORD[]> down(ScaleNearest(row, 4, 1, 0, 0, 4, 1, 2, 1));
    ASSERT_TRUE(down);
    EXPECT_EQ(down[0], 10u);
    EXPECT_EQ(down[1], 12u);
    const BYTE ia[8] = {1, 101, 2, 102, 3, 103, 4, 104};
    std::unique_ptr<BYTE[]> idx(ScaleIndexed(ia, 4, 1, 0, 0, 4, 1, 2, 1, kImageAlpha));
    ASSERT_TRUE(idx);
    EXPECT_EQ(std::vector<BYTE>(idx.get(), idx.get() + 4), (std::vector<BYTE>{1, 101, 3, 103}));
}

TEST(ScaleNearest, RefusesBadSizesAndNeverReadsOutsideThePicture) {
    const DWORD px[4] = {1, 2, 3, 4};  // 2x2
    EXPECT_EQ(ScaleNearest(px, 2, 2, 0, 0, 2, 2, 0, 5), nullptr);
    EXPECT_EQ(ScaleNearest(px, 2, 2, 0, 0, 2, 2, -3, 5), nullptr);
    // 65536 * 65536 is 2 to the 32nd, which wraps to 0 in 32 bits, so the budget test has to
    // multiply in a wider type.
    EXPECT_EQ(ScaleNearest(px, 2, 2, 0, 0, 2, 2, 1 << 16, 1 << 16), nullptr);  // over the pixel budget
    // A rectangle starting at (-1, -1): the part outside the picture stays 0 (ASan checks the reads).
    std::unique_ptr<DWORD[]> out(ScaleNearest(px, 2, 2, -1, -1, 2, 2, 2, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(std::vector<DWORD>(out.get(), out.get() + 4), (std::vector<DWORD>{0, 0, 0, 1}));
}

TEST(DrawSprite, NegativeSourceOffsetsAreNeverRead) {
    Picture pic(2, 2, 1, 4, 0);
    for (int i = 0; i < 4; ++i) pic.argb()[i] = 0xFF000010u + i;
    Target t(4, 4, 0);
    // The 2x2 box centred on (2, 2) starts at (1, 1), and the source offset of -1 pushes picture
    // pixel (0, 0) one further to (2, 2), which is index 2 * 4 + 2 = 10.
    SpriteGeometry g = Geometry(2, 2, 2, 2);
    DrawSprite(t.buffer, g, pic.image, -1, -1, 2, 2, 1.0, kNoBackColor);
    // The rectangle's corner lands at (1, 1); only picture pixel (0, 0) lies in it, at its (1, 1).
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.pixels[i], i == 10 ? 0xFF000010u : 0u) << i;
}

TEST(DrawSprite, HugeScriptSizesDrawNothing) {
    Picture pic(2, 2, 1, 4, kImageAlpha);
    Target t(4, 4, 0x11111111u);
    // 2 to the 20th on both sides makes 2 to the 40th pixels, far beyond 32 bits; the call has to
    // give up before it writes anything, as with the zero width below.
    SpriteGeometry g = Geometry(2, 2, 1 << 20, 1 << 20);
    DrawSprite(t.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    SpriteGeometry zero = Geometry(2, 2, 0, 3);
    DrawSprite(t.buffer, zero, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    for (DWORD p : t.pixels) EXPECT_EQ(p, 0x11111111u);
}

// The member DrawSprite picks, seen through its output: the same call made straight to the
// member gives the same pixels.
TEST(DrawSprite, RoutesByFormatAngleAndFlags) {
    Picture idx(6, 4, 1, 1, kImageGlobalPalette);
    Picture argb(6, 4, 1, 4, kImageAlpha);
    for (std::size_t i = 0; i < idx.pixels.size(); ++i) idx.pixels[i] = BYTE(i * 37);
    for (int i = 0; i < 24; ++i) argb.argb()[i] = 0xFF000000u | DWORD(i * 0x10203);
    // The rows at 0.9 degrees show that the limit for turning depends on the format: the palette
    // picture still takes the unrotated member there, the alpha picture the rotated one.
    struct Row {
        const char* what;
        Picture* pic;
        double angle;
        blit::Member expected;
    } rows[] = {
        {"1-byte index at 0.9 degrees: unrotated", &idx, 0.9, blit::Member::Indexed},
        {"1-byte index at 20 degrees", &idx, 20.0, blit::Member::IndexedRotated},
        {"32-bit alpha at 0.9 degrees: rotated", &argb, 0.9, blit::Member::ArgbAlphaRotated},
        {"32-bit alpha at 0", &argb, 0.0, blit::Member::ArgbAlpha},
    };
    for (const Row& r : rows) {
        Target viaSprite(16, 16, 0xFF203040u), direct(16, 16, 0xFF203040u);
        SpriteGeometry g = Geometry(8, 8, 6, 4, r.angle);
        DrawSprite(viaSprite.buffer, g, r.pic->image, 0, 0, 6, 4, 1.0, kNoBackColor);
        // These arguments have to be built after DrawSprite: g.radius starts at 0 and is filled in
        // by that call through the geometry reference. At 0 degrees the corner is the centre less
        // half of 6x4, so (5, 6).
        blit::Args a;
        a.dst = direct.pixels.data();
        a.dstRow = a.dstHeight = 16;
        a.clip = {0, 0, 16, 16};
        a.src = r.pic->pixels.data();
        a.srcRow = 6;
        a.srcHeight = 4;
        a.width = 6;
        a.height = 4;
        a.palette = r.pic->image.palette;
        a.angle = r.angle;
        // Any angle other than 0.0 places the drawing at the turning square's corner.
        a.dstX = r.angle != 0.0 ? 8 - g.radius : 8 - 3;
        a.dstY = r.angle != 0.0 ? 8 - g.radius : 8 - 2;
        blit::Draw(r.expected, a, blit::Impl::Reference);
        EXPECT_EQ(viaSprite.pixels, direct.pixels) << r.what;
        // Guards against an empty pass: had both draws left the background alone, the comparison
        // above would hold too.
        EXPECT_NE(direct.pixels, Target(16, 16, 0xFF203040u).pixels) << r.what;
    }
}

TEST(DrawSprite, OpaqueCopyKeepsAlphaBytesAndTheTransparentFlagSkipsClearPixels) {
    Picture pic(2, 1, 1, 4, 0);
    pic.argb()[0] = 0x00112233u;
    pic.argb()[1] = 0x80445566u;
    Target t(2, 1, 0xFFFFFFFFu);
    SpriteGeometry g = Geometry(1, 1, 2, 1);
    DrawSprite(t.buffer, g, pic.image, 0, 0, 2, 1, 1.0, kNoBackColor);
    EXPECT_EQ(t.pixels, (std::vector<DWORD>{0x00112233u, 0x80445566u}));
    // The image is passed by value, so the new flags take effect at the next call. Now the pixel
    // with alpha 0 is skipped, while the one with alpha 0x80 is still copied whole, not blended.
    pic.image.flags = kImageTransparent;
    Target k(2, 1, 0xFFFFFFFFu);
    DrawSprite(k.buffer, g, pic.image, 0, 0, 2, 1, 1.0, kNoBackColor);
    EXPECT_EQ(k.pixels, (std::vector<DWORD>{0xFFFFFFFFu, 0x80445566u}));
}

// The opaque copy lands the same whether its rows run back to back (one run) or not.
TEST(DrawSprite, OpaqueCopyInEveryLayoutOfRows) {
    Picture pic(4, 3, 2, 4, 0);
    for (int i = 0; i < 4 * 3 * 2; ++i) pic.argb()[i] = 0x01000000u * DWORD(i) + DWORD(i + 1);
    struct Case {
        int targetW, targetH, left, top, sourceY;
    } cases[] = {
        {4, 3, 0, 0, 0},   // rows back to back in both
        {4, 3, 0, 0, 3},   // the second frame, back to back
        {7, 5, 2, 1, 0},   // a wider target
        {4, 3, 1, 0, 0},   // cut by the target's right edge
        {4, 3, -1, -1, 3}, // cut on the left and the top
    };
    for (const Case& c : cases) {
        Target t(c.targetW, c.targetH, 0xEEEEEEEEu);
        // Adding 2 turns the wanted corner into a centre: half of width 4 is 2, and half of height
        // 3 rounds up to 2.
        SpriteGeometry g = Geometry(c.left + 2, c.top + 2, 4, 3);
        DrawSprite(t.buffer, g, pic.image, 0, c.sourceY, 4, 3, 1.0, kNoBackColor);
        for (int y = 0; y < c.targetH; ++y)
            for (int x = 0; x < c.targetW; ++x) {
                const int sx = x - c.left, sy = y - c.top;
                // Maps the target pixel back to the frame stack. In the last case target (0, 0)
                // has sx = sy = 1 and sourceY = 3, so pixel (3 + 1) * 4 + 1 = 17 is expected.
                const DWORD want = sx >= 0 && sx < 4 && sy >= 0 && sy < 3 ? pic.argb()[(c.sourceY + sy) * 4 + sx]
                                                                          : 0xEEEEEEEEu;
                ASSERT_EQ(t.pixels[std::size_t(y) * c.targetW + x], want) << c.targetW << " " << c.left << " " << x
                                                                           << "," << y;
            }
    }
}

TEST(DrawSprite, InvertNeedsTheTransparentFlag) {
    Picture pic(2, 2, 1, 4, kImageAlpha);
    for (int i = 0; i < 4; ++i) pic.argb()[i] = i == 0 ? 0u : 0xFF000000u;
    SpriteGeometry g = Geometry(2, 2, 2, 2, 0.0, kDrawInvert);
    Target plain(4, 4, 0x00102030u);
    DrawSprite(plain.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    // Without flag 1: drawn normally (black over a clear target copies the black pixels).
    int black = 0;
    for (DWORD p : plain.pixels) black += p == 0xFF000000u;
    EXPECT_EQ(black, 3);
    pic.image.flags |= kImageTransparent;
    Target inv(4, 4, 0x00102030u);
    DrawSprite(inv.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    int inverted = 0;
    // The target's 0x10, 0x20 and 0x30 are subtracted from 0xFF, giving 0xEF, 0xDF and 0xCF, with
    // alpha set to 0xFF. The clear pixel leaves its target pixel out of the count.
    for (DWORD p : inv.pixels) inverted += p == 0xFFEFDFCFu;
    EXPECT_EQ(inverted, 3);
}

TEST(DrawSprite, StretchesAPictureOverTheWholeScreen) {
    Picture pic(2, 2, 1, 4, 0);
    const DWORD c[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    std::memcpy(pic.argb(), c, sizeof c);
    Target t(4, 4, 0);
    SpriteGeometry g = Geometry(2, 2, 4, 4);
    DrawSprite(t.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t.pixels[y * 4 + x], c[(y / 2) * 2 + x / 2]) << x << "," << y;
}

TEST(DrawSprite, PalettisedPictureWithoutPaletteDrawsNothing) {
    Picture pic(2, 2, 1, 1, kImageGlobalPalette);
    pic.image.palette = nullptr;
    Target t(4, 4, 0x01020304u);
    SpriteGeometry g = Geometry(2, 2, 2, 2);
    DrawSprite(t.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
    for (DWORD p : t.pixels) EXPECT_EQ(p, 0x01020304u);
}

// The missing-palette line is written once per picture, not once per frame.
TEST(DrawSprite, MissingPaletteIsLoggedOncePerPicture) {
    ResourcePlatformScope scope;
    static DWORD nextId = 0x5EED0000;  // fresh ids, also when the test repeats
    auto lines = [] {
        const std::string log = ResourcePlatformScope::Log(), line = "256color pic without rgbquad!";
        int n = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    Picture pic(2, 2, 1, 1, kImageGlobalPalette);
    pic.image.palette = nullptr;
    Target t(4, 4, 0);
    SpriteGeometry g = Geometry(2, 2, 2, 2);
    for (int picture = 1; picture <= 2; ++picture) {
        // The pixels stay the same and the id alone changes, so the once-only rule is expected to
        // go by id: three draws of the first add one line, three of the second one more.
        pic.image.id = nextId++;
        for (int frame = 0; frame < 3; ++frame) DrawSprite(t.buffer, g, pic.image, 0, 0, 2, 2, 1.0, kNoBackColor);
        EXPECT_EQ(lines(), picture);
    }
}

TEST(SpriteClipRect, MovesByTheScrollAndCutsToTheTarget) {
    Target t(100, 50, 0);
    SpriteGeometry g = Geometry(10, 10, 4, 4);
    g.x = 30;  // the view is scrolled by 20 to the right
    // Moving by x - viewX = 20 gives {15, 5, 110, 60}; the 100x50 target then cuts the right edge
    // to 100 and the bottom to 50.
    g.clip = {-5, 5, 90, 60};
    RECT r;
    SpriteClipRect(&r, t.buffer, g);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    g.clip = {200, 0, 300, 10};
    SpriteClipRect(&r, t.buffer, g);
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST(DrawPixelPoints, BlendsThePointsInsideTheArea) {
    PoolPoint p[5] = {};
    const struct {
        int x, y;
        BYTE b, g, r, a;
    } pts[5] = {{10, 10, 1, 2, 3, 255}, {11, 10, 255, 0, 0, 128}, {12, 10, 0, 0, 0, 0},
                {20, 10, 9, 9, 9, 255}, {9, 10, 9, 9, 9, 255}};
    for (int i = 0; i < 5; ++i) {
        p[i] = {pts[i].x, pts[i].y, pts[i].b, pts[i].g, pts[i].r, pts[i].a, i + 1 < 5 ? &p[i + 1] : nullptr};
    }
    Target t(4, 1, 0x00000000u);
    const RECT area = {10, 10, 30, 11};  // (20, 10) lies in the area but outside the target
    DrawPixelPoints(t.buffer, POINT{10, 10}, area, p, 1.0);
    // By the shift formula of the next check, 3 * 255 >> 8 would be 2, so the expected 3 needs a
    // fully opaque point to keep its exact colour.
    EXPECT_EQ(t.pixels[0], 0xFF030201u);
    EXPECT_EQ(t.pixels[1], 0xFF00007Fu);  // 255 * 128 >> 8
    EXPECT_EQ(t.pixels[2], 0xFF000000u);  // alpha 0 blends to the old colour, alpha 255
    // World x 13 has no point; (20, 10) would be column 10 of a target 4 wide, and (9, 10) lies
    // left of the area.
    EXPECT_EQ(t.pixels[3], 0x00000000u);
    Target half(4, 1, 0x00000000u);
    DrawPixelPoints(half.buffer, POINT{10, 10}, area, p, 0.5);
    // a = 127, k = 127 * 255 >> 8 = 126: 3 * 126 >> 8 = 1.
    EXPECT_EQ(half.pixels[0], 0xFF010000u);
}

}  // namespace
