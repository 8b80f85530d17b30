/*
 * Draws small scenes into an in-memory target and checks the pixels, dirty rectangles, view
 * numbers and hit tests that come out. A Scene joins fake resources, a presenter and the renderer,
 * and its entities own the records whose addresses the renderer is given. A test changes a record,
 * calls an update or an invalidate, then calls Render; the presenter copies what it is handed into
 * its screen, which the assertions read. The last test draws random changes both through dirty
 * rectangles and in full, and compares the two pictures.
 */
#include "engine/render/ScreenRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>

#include "engine/base/EngineGeometry.h"
#include "engine/resources/testing/FakeServices.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// A target that keeps what was presented, as a window would.
class ScreenPresenter : public IFramePresenter {
public:
    int width = 0, height = 0;
    std::vector<DWORD> screen;
    int presents = 0;
    bool lastWasFull = false;

    int DeviceBits(void*) override { return 32; }
    bool TargetSize(void*, int* w, int* h) override {
        *w = width;
        *h = height;
        return true;
    }
    // The fill is neither black nor a colour the tests expect, so a pixel that no present has
    // reached shows up in a comparison.
    void CreateSurface(void*, int w, int h) override { screen.assign(std::size_t(w) * h, 0x12345678u); }
    // Fails unless the surface holds exactly w x h pixels. The top byte is cleared on the way out,
    // so the initial fill reads back as 0x00345678.
    bool CaptureTarget(void*, DWORD* pixels, int w, int h) override {
        if (screen.size() != std::size_t(w) * h) return false;
        for (std::size_t i = 0; i < screen.size(); ++i) pixels[i] = screen[i] & 0xFFFFFFu;
        return true;
    }
    // A null list stands for the whole picture. With a list, pixels outside its rectangles keep
    // the earlier frame, so an area the renderer forgot to mark stays visibly stale.
    void Present(void*, const DWORD* pixels, int w, int h, const std::vector<RECT>* rects) override {
        ++presents;
        lastWasFull = rects == nullptr;
        const std::vector<RECT> all = {{0, 0, w, h}};
        for (const RECT& r : rects ? *rects : all) {
            // Right and bottom are exclusive, and each rectangle is cut to the picture, so one
            // reaching past an edge cannot index outside the screen.
            for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h); ++y)
                for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w); ++x)
                    screen[std::size_t(y) * w + x] = pixels[std::size_t(y) * w + x];
        }
    }
    void Release() override {}
};

// Drops the top byte of each pixel, so two pictures that differ only there give the same PNG. px
// must hold w * h pixels: the loop runs over px, while the buffer is sized from w and h.
void WritePng(const std::string& name, const std::vector<DWORD>& px, int w, int h) {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
        rgb[i * 3] = (px[i] >> 16) & 255;
        rgb[i * 3 + 1] = (px[i] >> 8) & 255;
        rgb[i * 3 + 2] = px[i] & 255;
    }
    stbi_write_png(name.c_str(), w, h, 3, rgb.data(), w * 3);
}

// Entities as the engine core keeps them: geometry, payload and picture record at fixed places.
struct Entity {
    SpriteGeometry geometry{};
    ResourcePayload payload{};
    // payload.record points at this member or at copy, inside the same entity, so an entity must
    // stay at its address once it has been added to the renderer.
    PictureRecord picture{};
    CopyRecord copy{};
    int layer = 1;
    // The key AddLayerItem returned; later calls name the item by layer and key together.
    DWORD key = 0;
};

struct Scene {
    FakeResourceManager resources;
    ScreenPresenter presenter;
    // Takes the addresses of the two members above, which therefore have to be declared before it
    // and are destroyed after it.
    CScreenRenderer renderer{&resources, &presenter};
    // A deque, because emplace_back leaves existing elements where they are. A vector could move
    // them and break both the renderer's pointers and the references Picture returns.
    std::deque<Entity> entities;

    // The presenter gets its size before InitScreen, so TargetSize already answers w x h if it is
    // asked during the set-up.
    Scene(int w, int h) {
        presenter.width = w;
        presenter.height = h;
        renderer.InitScreen(nullptr, w, h);
    }
    // Fills the image with noise that depends only on the seed. About a quarter of the pixels get
    // alpha 0, a quarter 0x80 and half 0xFF, so blending, skipping and plain copying can all occur
    // in one picture.
    ImageRes* Image(DWORD id, int w, int h, DWORD flags, std::uint32_t seed) {
        ImageRes* im = resources.AddImage(id, nullptr, w, h, 1);
        im->flags = flags;
        std::mt19937 rng(seed);
        DWORD* p = reinterpret_cast<DWORD*>(im->pixels);
        for (int i = 0; i < w * h; ++i) {
            const DWORD c = rng() & 0xFFFFFF;
            const unsigned kind = rng() % 4;
            p[i] = c | (kind == 0 ? 0u : kind == 1 ? 0x80000000u : 0xFF000000u);
        }
        return im;
    }
    // x and y are the centre of the picture: 4 x 4 at (6, 6) covers columns and rows 4 to 7. Add
    // the image first, because its size is read here and stored in the picture record.
    Entity& Picture(int layer, DWORD owner, DWORD imageId, int x, int y, int w, int h, int z, double angle = 0.0) {
        entities.emplace_back();
        Entity& e = entities.back();
        e.layer = layer;
        e.geometry.x = x;
        e.geometry.y = y;
        e.geometry.z = z;
        e.geometry.width = w;
        e.geometry.height = h;
        e.geometry.angle = angle;
        e.geometry.radius = static_cast<int>(SpriteRadius(w, h));
        // A null lookup leaves the source size at 0 x 0, so an entity can be built for an id
        // without an image.
        const ImageRes* im = static_cast<const ImageRes*>(resources.GetResourceData(imageId));
        e.picture = {imageId, 0, 0, im ? im->width : 0, im ? im->height : 0, kEngineNoColor, 0};
        e.payload.typeCode = kKindPicture;
        e.payload.record = &e.picture;
        e.key = renderer.AddLayerItem(layer, "", owner, 0, &e.geometry, 1.0, 1, &e.payload);
        return e;
    }
    // Call this after changing the geometry. The radius is worked out again from the present width
    // and height, as a stale one would no longer match the new size. The defaults pass opacity
    // 1.0, replacing one set earlier through UpdateLayerItem.
    void Update(Entity& e, int shown = 2, double opacity = 1.0) {
        e.geometry.radius = static_cast<int>(SpriteRadius(e.geometry.width, e.geometry.height));
        renderer.UpdateLayerItemGeometry(e.layer, e.key, shown, 0, opacity, &e.geometry);
    }
};

TEST(ScreenRenderer, CleanFrameLeavesTheTargetAlone) {
    Scene s(40, 30);
    s.renderer.InvalidateAll();  // as the engine core does after the screen set-up
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    // The count is taken after the first frame, so the test proves that the second Render not only
    // returns -1 but also presents nothing.
    const int presents = s.presenter.presents;
    EXPECT_EQ(s.renderer.Render(2, nullptr), -1);
    EXPECT_EQ(s.presenter.presents, presents);
}

TEST(ScreenRenderer, InvalidateRectMarksExactlyTheGivenRectangle) {
    Scene s(40, 30);
    // Uses up whatever the set-up marked, so that each case below finds its own rectangle alone in
    // the frame's list.
    s.renderer.Render(1, nullptr);
    const struct {
        RECT r;
    } cases[] = {{{10, 0, 15, 4}}, {{10, 0, 16, 4}}, {{0, 0, 1, 1}}, {{3, 7, 8, 12}}};
    // The rectangles have widths 5, 6, 1 and 5 and start at even and odd columns, so rounding an
    // edge to a wider step would fail at least one of them.
    for (const auto& c : cases) {
        s.renderer.InvalidateRect(c.r.left, c.r.top, c.r.right, c.r.bottom);
        EXPECT_EQ(s.renderer.GetChangedFlag(), 1);
        ASSERT_EQ(s.renderer.Render(2, nullptr), 0);
        ASSERT_EQ(s.renderer.GetFrameDirtyRects().size(), 1u);
        const RECT got = s.renderer.GetFrameDirtyRects()[0];
        EXPECT_EQ(got.left, c.r.left);
        EXPECT_EQ(got.right, c.r.right);
        EXPECT_EQ(got.top, c.r.top);
        EXPECT_EQ(got.bottom, c.r.bottom);
    }
}

// The background calls answer 999999 when accepted and 0 when refused.
TEST(ScreenRenderer, ViewClampsToTheWorldAndBackgroundsResetIt) {
    Scene s(40, 30);
    ViewRect v;
    s.renderer.ScrollView(15, -7);
    s.renderer.GetViewRect(&v);
    EXPECT_EQ(v.centerX, 20);  // the world is the screen: nothing moves
    EXPECT_EQ(v.centerY, 15);
    s.resources.AddImage(5, nullptr, 8, 8, 1);
    EXPECT_EQ(s.renderer.SetBackgroundImage(5, 2, 2, 100, 100, 0), 999999);  // cut to the image
    EXPECT_EQ(s.renderer.SetBackgroundImage(5, 9, 0, 4, 4, 0), 0);            // starts outside
    EXPECT_EQ(s.renderer.SetBackgroundImage(99, 0, 0, 4, 4, 0), 0);           // no such image
    EXPECT_EQ(s.renderer.SetBackgroundImage(5, -3, -3, 4, 4, 0), 999999);     // negative: cut, not read
    // The accepted backgrounds came from an 8 x 8 image, yet the world keeps the screen's width of
    // 40 and the centre stays at 40 / 2 = 20.
    s.renderer.GetViewRect(&v);
    EXPECT_EQ(v.worldWidth, 40);
    EXPECT_EQ(v.centerX, 20);
    EXPECT_EQ(s.renderer.SetBackgroundColor(RGB(1, 2, 3), 0), 999999);
}

// With 41 columns, a fill that wrote pixels in pairs would leave the last one at the presenter's
// initial value. RGB() keeps red in its low byte while the screen keeps it above green and blue,
// so 0x10, 0x20, 0x30 must arrive as 0xFF102030.
TEST(ScreenRenderer, ColourBackgroundFillsEveryColumnOfAnOddScreen) {
    Scene s(41, 3);
    s.renderer.SetBackgroundColor(RGB(0x10, 0x20, 0x30), 0);
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    for (DWORD p : s.presenter.screen) EXPECT_EQ(p, 0xFF102030u);
}

// A target of another size gets a surface of its size before the frame is drawn; the frame's
// rectangles of the old size are cut to it.
TEST(ScreenRenderer, SurfaceFollowsTheTargetSize) {
    Scene s(40, 30);
    s.renderer.SetBackgroundColor(RGB(1, 2, 3), 0);
    ImageRes* im = s.resources.AddImage(1, nullptr, 4, 4, 1);
    std::fill_n(reinterpret_cast<DWORD*>(im->pixels), 16, 0xFFA0B0C0u);
    s.Picture(4, 7, 1, 6, 6, 4, 4, 1);
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    // Only the presenter learns the new size. No resize call is made, so Render has to find it by
    // asking the target.
    s.presenter.width = 24;
    s.presenter.height = 16;
    s.renderer.InvalidateAll();  // still the old size
    ASSERT_EQ(s.renderer.Render(2, nullptr), 0);
    ASSERT_EQ(s.renderer.WorkBuffer().width, 24);
    ASSERT_EQ(s.renderer.WorkBuffer().height, 16);
    ViewRect v;
    s.renderer.GetViewRect(&v);
    EXPECT_EQ(v.width, 24);
    EXPECT_EQ(v.halfHeight, 8);
    ASSERT_EQ(s.presenter.screen.size(), 24u * 16);
    // The picture keeps its world position in the smaller surface: centred on (6, 6) with size 4 x
    // 4, it runs from 6 - 2 = 4 up to, but not including, 8.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(s.presenter.screen[std::size_t(y) * 24 + x],
                      (x >= 4 && x < 8 && y >= 4 && y < 8) ? 0xFFA0B0C0u : 0xFF010203u)
                << x << "," << y;
}

TEST(ScreenRenderer, LayerFourWinsHitTestsAndBadLayersAreRefused) {
    Scene s(100, 100);
    s.Image(1, 10, 10, kImageAlpha, 1);
    // Both items cover (50, 50). This one has z 100 against 1 for the item in layer 4, so the
    // expected owner 40 shows that the layer is weighed before z.
    Entity& world = s.Picture(2, 20, 1, 50, 50, 10, 10, 100);
    Entity& control = s.Picture(4, 40, 1, 50, 50, 10, 10, 1);
    s.renderer.SetLayerItemPickable(2, world.key, 1);
    s.renderer.SetLayerItemPickable(4, control.key, 1);
    EXPECT_EQ(s.renderer.HitTest(50, 50), 40u);
    SpriteGeometry g{};
    ResourcePayload p{};
    // Key 0 means that nothing was added. Layers 5 and -1 lie just outside the range, and asking
    // for an owner in layer 7 gives 0 as well.
    EXPECT_EQ(s.renderer.AddLayerItem(5, "", 1, 0, &g, 1.0, 1, &p), 0u);
    EXPECT_EQ(s.renderer.AddLayerItem(-1, "", 1, 0, &g, 1.0, 1, &p), 0u);
    EXPECT_EQ(s.renderer.GetLayerItemOwner(7, 1), 0u);
}

// Only one pixel is marked, yet the frame's list becomes a single rectangle reaching column 20 and
// the presenter receives a null list.
TEST(ScreenRenderer, FullRedrawPresentsTheWholePicture) {
    Scene s(20, 20);
    s.renderer.SetFullRedraw(1);
    s.renderer.InvalidateRect(1, 1, 2, 2);
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    EXPECT_TRUE(s.presenter.lastWasFull);
    ASSERT_EQ(s.renderer.GetFrameDirtyRects().size(), 1u);
    EXPECT_EQ(s.renderer.GetFrameDirtyRects()[0].right, 20);
}

TEST(ScreenRenderer, CopiesDrawTheirSourceOnceAndNeverRecurse) {
    Scene s(40, 40);
    s.renderer.SetBackgroundColor(0, 0);
    ImageRes* im = s.Image(1, 4, 4, 0, 3);
    // Replaces the noise with opaque red, so the copy's pixel has one exact expected value.
    std::fill(reinterpret_cast<DWORD*>(im->pixels), reinterpret_cast<DWORD*>(im->pixels) + 16, 0xFFAA0000u);
    Entity& src = s.Picture(1, 1, 1, 5, 5, 4, 4, 1);
    // A copy of the source, a copy of that copy, and a copy of itself.
    auto addCopy = [&](int x, DWORD targetKey, bool self) -> Entity& {
        s.entities.emplace_back();
        Entity& e = s.entities.back();
        e.geometry.x = x;
        e.geometry.y = 20;
        e.geometry.width = e.geometry.height = 4;
        e.geometry.z = 1;
        e.payload.typeCode = kKindCopy;
        e.payload.record = &e.copy;
        e.copy = {targetKey, 1};
        e.key = s.renderer.AddLayerItem(1, "", 9, 0, &e.geometry, 1.0, 1, &e.payload);
        // The item's key exists only after AddLayerItem, so the copy is turned on itself
        // afterwards, through the record its payload points at.
        if (self) e.copy.layerItemKey = e.key;
        return e;
    };
    Entity& c1 = addCopy(10, src.key, false);
    addCopy(20, c1.key, false);
    addCopy(30, 0, true);
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    const auto& px = s.presenter.screen;
    // Each copy is 4 x 4 and centred on row 20, so these three pixels lie inside the copies. Black
    // means that the copy there drew nothing over the background.
    EXPECT_EQ(px[20 * 40 + 10], 0xFFAA0000u);  // the copy
    EXPECT_EQ(px[20 * 40 + 20], 0xFF000000u);  // a copy of a copy draws nothing
    EXPECT_EQ(px[20 * 40 + 30], 0xFF000000u);
}

TEST(ScreenRenderer, CanvasesPointsAndParticlesAreDrawn) {
    Scene s(40, 40);
    s.renderer.SetBackgroundColor(0, 0);
    std::vector<DWORD> canvasPixels(4 * 2, 0xFF00FF00u);
    // The payloads in this test point at records on the stack, and those lead on to pixels, points
    // and particles. All of them must live until Render returns.
    CanvasRecord canvas{};
    canvas.width = 4;
    canvas.height = 2;
    canvas.pixels = canvasPixels.data();
    canvas.backColor = kEngineNoColor;
    SpriteGeometry cg{};
    cg.x = 10;
    cg.y = 10;
    cg.width = 4;
    cg.height = 2;
    cg.z = 1;
    ResourcePayload cp{};
    cp.typeCode = kKindCanvas;
    cp.record = &canvas;
    s.renderer.AddLayerItem(3, "", 1, 0, &cg, 1.0, 1, &cp);

    PoolPoint second = {31, 32, 0, 0, 255, 255, nullptr};
    // The points form a linked list. The second is built first so that this one can point at it,
    // and the pool is given only the head.
    PoolPoint first = {30, 30, 255, 0, 0, 255, &second};
    ItemPoolRecord pool{};
    pool.firstPoint = &first;
    SpriteGeometry pg{};
    pg.x = 20;
    pg.y = 20;
    pg.width = pg.height = 40;
    ResourcePayload pp{};
    pp.typeCode = kKindItemPool;
    pp.record = &pool;
    s.renderer.AddLayerItem(1, "", 2, 0, &pg, 1.0, 1, &pp);

    DWORD particleImage[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Particle p2{};
    p2.originX = 5;
    p2.originY = 30;
    p2.opacity = 1.0;
    // Copied before next is set, so p2 still ends the list. The two particles differ only in
    // originX.
    Particle p1 = p2;
    p1.originX = 1;
    p1.next = &p2;
    ParticleRecord burst{};
    burst.width = burst.height = 2;
    burst.pixels = particleImage;
    burst.particles = &p1;
    burst.layer = 3;
    burst.imageFlags = kImageAlpha;
    SpriteGeometry bg{};
    bg.x = 20;
    bg.y = 20;
    bg.width = bg.height = 40;
    ResourcePayload bp{};
    bp.typeCode = kKindParticleBurst;
    bp.record = &burst;
    s.renderer.AddLayerItem(3, "", 3, 0, &bg, 1.0, 1, &bp);

    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    const auto& px = s.presenter.screen;
    // Opaque over opaque loses one step (255 -> 254).
    EXPECT_EQ(px[9 * 40 + 8], 0xFF00FE00u);  // canvas top-left at (10 - 2, 10 - 1)
    EXPECT_EQ(px[10 * 40 + 11], 0xFF00FE00u);
    // The canvas is 4 wide from column 8, so column 11 is its last and column 12 must still show
    // the background.
    EXPECT_EQ(px[10 * 40 + 12], 0xFF000000u);
    EXPECT_EQ(px[30 * 40 + 30], 0xFF0000FFu);  // points in world coordinates, blue first
    EXPECT_EQ(px[32 * 40 + 31], 0xFFFF0000u);
    EXPECT_EQ(px[29 * 40 + 0], 0xFFFEFEFEu);  // particle at (1 - 1, 30 - 1)
    // The second particle is 2 x 2 around (5, 30) and covers columns 4 and 5, so this pixel is
    // reached only by following next. Column 2, checked below, lies in the gap between the
    // particles.
    EXPECT_EQ(px[30 * 40 + 5], 0xFFFEFEFEu);
    EXPECT_EQ(px[29 * 40 + 2], 0xFF000000u);
}

TEST(ScreenRenderer, BackgroundModesAndTheCache) {
    // Flag 1 turns the background cache on. Both passes expect the same first picture and part
    // ways only once the image has changed.
    for (DWORD flags : {0u, 1u}) {
        Scene s(4, 4);
        ImageRes* im = s.resources.AddImage(5, nullptr, 2, 2, 1);
        const DWORD c[4] = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
        std::memcpy(im->pixels, c, sizeof c);
        ASSERT_EQ(s.renderer.SetBackgroundImage(5, 0, 0, 2, 2, flags), 999999);
        ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
        // The 2 x 2 image is stretched over 4 x 4, so each source pixel fills a 2 x 2 block: (3,
        // 1) reads c[0 * 2 + 1], the second colour.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(s.presenter.screen[y * 4 + x], c[(y / 2) * 2 + x / 2]) << flags << " " << x << "," << y;
        // With the cache the picture is kept: changing the image shows only after a redraw of the cache.
        std::fill(reinterpret_cast<DWORD*>(im->pixels), reinterpret_cast<DWORD*>(im->pixels) + 4, 0xFF0000AAu);
        // Marking the whole screen redraws it from the cache but does not refresh the cache, so
        // with flag 1 the old colour is still expected.
        s.renderer.InvalidateAll();
        ASSERT_EQ(s.renderer.Render(2, nullptr), 0);
        EXPECT_EQ(s.presenter.screen[0], flags ? c[0] : 0xFF0000AAu) << flags;
        s.renderer.ScrollView(0, 0);  // a view change redraws the cache
        s.renderer.InvalidateAll();
        ASSERT_EQ(s.renderer.Render(3, nullptr), 0);
        EXPECT_EQ(s.presenter.screen[0], 0xFF0000AAu) << flags;
    }
    Scene s(4, 4);
    s.renderer.SetBackgroundColor(RGB(9, 9, 9), 0);
    // The unknown mode is accepted with 999999 and shows only in the drawing. The expected pixels
    // are 0 in the top byte too, unlike the 0xFF000000 of a black background colour.
    EXPECT_EQ(s.renderer.SetBackgroundMode(3), 999999);
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    for (DWORD p : s.presenter.screen) EXPECT_EQ(p, 0u);  // an unknown mode draws black
}

// A window that grows after the scene set its picture keeps it; a new screen starts without one.
TEST(ScreenRenderer, AResizeKeepsTheBackgroundPictureAndANewScreenClearsIt) {
    for (DWORD flags : {0u, 1u}) {
        Scene s(4, 4);
        ImageRes* im = s.resources.AddImage(5, nullptr, 1, 1, 1);
        *reinterpret_cast<DWORD*>(im->pixels) = 0xFF123456u;
        ASSERT_EQ(s.renderer.SetBackgroundImage(5, 0, 0, 1, 1, flags), 999999);
        // The target grows first and the renderer is told afterwards. The 1 x 1 image is stretched
        // over the screen, so all 64 pixels must take its colour, including those added by the
        // resize.
        s.presenter.width = s.presenter.height = 8;
        s.renderer.ResizeScreen(nullptr, 8, 8);
        s.renderer.InvalidateAll();
        ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
        ASSERT_EQ(s.presenter.screen.size(), 64u);
        for (DWORD p : s.presenter.screen) EXPECT_EQ(p, 0xFF123456u) << flags;
        // The size is the same 8 x 8 as before, so it is the InitScreen call itself, not a change
        // of size, that drops the picture.
        s.renderer.InitScreen(nullptr, 8, 8);
        s.renderer.InvalidateAll();
        ASSERT_EQ(s.renderer.Render(2, nullptr), 0);
        for (DWORD p : s.presenter.screen) EXPECT_EQ(p & 0xFFFFFF, 0u) << flags;
    }
}

TEST(ScreenRenderer, DisplayModesAreStoredByCode) {
    Scene s(4, 4);
    EXPECT_EQ(s.renderer.SetDisplayMode(4096), 0);
    EXPECT_EQ(s.renderer.DisplayParameter(0), 1);
    EXPECT_EQ(s.renderer.DisplayParameter(1), 256);
    EXPECT_EQ(s.renderer.DisplayParameter(2), 8);
    s.renderer.SetDisplayMode(77);  // unknown: unchanged
    EXPECT_EQ(s.renderer.DisplayParameter(0), 1);
    s.renderer.SetDisplayMode(0);
    EXPECT_EQ(s.renderer.DisplayParameter(0), 0);
}

// Starts at -1, a value the test never passes as a time, so a stepper that was not called can be
// told from one that was.
int g_steppedTo = -1;
// The renderer takes a plain function pointer without a context argument, so the time it passes is
// left in a global for the test to read.
int StepForTest(SequenceState* state, DWORD now) {
    g_steppedTo = int(now);
    state->sourceX = 2;  // the second frame of the strip
    return 0;
}

TEST(ScreenRenderer, ImageReferencesStepThroughTheCoreAndPicturesWithoutIdDrawNothing) {
    Scene s(8, 8);
    s.renderer.SetBackgroundColor(0, 0);
    s.renderer.SetSequenceStepper(&StepForTest);
    ImageRes* strip = s.resources.AddImage(3, nullptr, 4, 2, 1);
    DWORD* px = reinterpret_cast<DWORD*>(strip->pixels);
    // The strip holds two frames of 2 x 2 side by side, red in columns 0 and 1 and green in
    // columns 2 and 3. The colour on screen tells which sourceX was used.
    for (int i = 0; i < 8; ++i) px[i] = (i % 4) < 2 ? 0xFF110000u : 0xFF00AA00u;
    SequenceState state{};
    state.imageId = 3;
    state.width = 2;
    state.height = 2;
    state.flags = kSequenceRendererSteps;
    Entity& e = s.Picture(3, 1, 0, 4, 4, 2, 2, 1);  // a picture of image id 0 first: nothing
    ASSERT_EQ(s.renderer.Render(1, nullptr), 0);
    EXPECT_EQ(s.presenter.screen[3 * 8 + 3], 0xFF000000u);
    // The payload is changed in place and the item is not added again, so this relies on the
    // renderer reading the payload through its pointer when it draws.
    e.payload.typeCode = kKindSequence;
    e.payload.record = &state;
    s.renderer.InvalidateAll();
    ASSERT_EQ(s.renderer.Render(42, nullptr), 0);
    EXPECT_EQ(g_steppedTo, 42);
    // (3, 3) is the top left pixel of a 2 x 2 picture centred on (4, 4). Without the step before
    // drawing it would show the red first frame.
    EXPECT_EQ(s.presenter.screen[3 * 8 + 3], 0xFF00AA00u);  // opaque picture copied
}

TEST(ScreenRenderer, FixedLayersConvertScreenPointsUnscrolled) {
    Scene s(40, 30);
    POINT p;
    s.renderer.ScreenToLayer(&p, 3, 5, 6);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    s.renderer.ScreenToLayer(&p, 9, 5, 6);  // no such layer: the point unchanged
    EXPECT_EQ(p.x, 5);
    s.renderer.LayerToScreen(&p, 1, 7, 8);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
}

// The picture presented with dirty rectangles equals, pixel for pixel, the same frame drawn in
// full, over random scenes and changes. On a mismatch both pictures are written as PNG files.
TEST(ScreenRenderer, DirtyFramesEqualFullFrames) {
    // The fixed seed lets the same build meet a failing round and step again on the next run.
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        const int w = 60 + rng() % 40, h = 50 + rng() % 40;
        Scene s(w, h);
        s.renderer.SetBackgroundColor(RGB(rng() & 255, rng() & 255, rng() & 255), 0);
        // One image for each way of drawing: with alpha, without flags and with the transparent
        // flag. Their sizes differ from most of the drawn sizes, so scaling is covered too.
        s.Image(1, 9, 7, kImageAlpha, rng());
        s.Image(2, 6, 11, 0, rng());
        s.Image(3, 5, 5, kImageTransparent, rng());
        for (int i = 0; i < 14; ++i) {
            // About one picture in three starts rotated; the others take the path for angle 0.
            const double angle = rng() % 3 == 0 ? double(rng() % 360) : 0.0;
            s.Picture(1 + rng() % 4, 1 + i, 1 + rng() % 3, rng() % w, rng() % h, 3 + rng() % 14, 3 + rng() % 14,
                      int(rng() % 5), angle);
        }
        for (int step = 0; step < 25; ++step) {
            for (int k = 0; k < 3; ++k) {
                Entity& e = s.entities[rng() % s.entities.size()];
                switch (rng() % 5) {
                // Moves by -10 to 10 on each axis, which can carry a picture partly or wholly off
                // the screen. Both the place it left and the one it reaches must be redrawn.
                case 0:
                    e.geometry.x += int(rng() % 21) - 10;
                    e.geometry.y += int(rng() % 21) - 10;
                    s.Update(e);
                    break;
                case 1:
                    e.geometry.angle = rng() % 2 ? double(rng() % 360) : 0.0;
                    s.Update(e);
                    break;
                case 2:
                    // Passes 0 or 1 as the shown value where the other cases pass 2, so later
                    // steps can bring the item back.
                    s.Update(e, int(rng() % 2));
                    break;
                case 3:
                    // The new z can change which picture lies on top without moving anything, and
                    // the new width, 2 to 16, makes Update work out another radius.
                    e.geometry.z = int(rng() % 5);
                    e.geometry.width = 2 + rng() % 15;
                    s.Update(e);
                    break;
                default:
                    // Sets opacity 0, 0.5 or 1 without passing the geometry, so the redraw has to
                    // rest on what the renderer already knows about the item.
                    s.renderer.UpdateLayerItem(e.layer, e.key, 2, 0, (rng() % 3) / 2.0);
                    break;
                }
            }
            // A nonzero result means that no frame was drawn, so there is nothing to compare.
            if (s.renderer.Render(DWORD(step), nullptr) != 0) continue;
            // Copied now because the full frame below is presented into the same screen. That
            // frame gets the same time value, so only the way of redrawing differs.
            const std::vector<DWORD> dirtyScreen = s.presenter.screen;
            s.renderer.SetFullRedraw(1);
            s.renderer.InvalidateAll();
            ASSERT_EQ(s.renderer.Render(DWORD(step), nullptr), 0);
            // Dirty rectangles are used again from the next step on. The full frame has been
            // presented as well, so that step starts from a complete picture and a mismatch comes
            // from its own changes.
            s.renderer.SetFullRedraw(0);
            const std::vector<DWORD> full(s.renderer.WorkBuffer().pixels,
                                          s.renderer.WorkBuffer().pixels + std::size_t(w) * h);
            if (dirtyScreen != full) {
                const std::string base = "render_dirty_" + std::to_string(round) + "_" + std::to_string(step);
                WritePng(base + "_dirty.png", dirtyScreen, w, h);
                WritePng(base + "_full.png", full, w, h);
                // FAIL leaves the test, so only the first mismatch writes its pair of files.
                FAIL() << "dirty frame differs from the full frame; see " << base << "_*.png";
            }
        }
    }
}

}  // namespace
