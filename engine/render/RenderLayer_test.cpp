/*
 * Drives a render layer through its public calls and checks four results: draw order, hit-test
 * answers, focus fallback and the merged dirty rectangles. Small builders make views and sprites,
 * and most tests go through a fixture that sets the view before adding items and owns the
 * geometries the layer points to. Reading the dirty list also empties it, so tests read it once to
 * discard the records of their setup and again to see what a single change produced. The last test
 * runs random operations on the layer and on a plain list model side by side and compares the two.
 */
#include "engine/render/RenderLayer.h"

#include "engine/base/EngineGeometry.h"
#include "engine/resources/ImageRes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <random>

namespace {

// With a view of 100 x 100 centred on (50, 50), world and screen coordinates coincide, so tests
// can use the same numbers for both.
ViewRect View(int w, int h, int cx, int cy) {
    ViewRect v{};
    v.halfWidth = w / 2;
    v.halfHeight = h / 2;
    v.width = w;
    v.height = h;
    v.centerX = cx;
    v.centerY = cy;
    v.worldWidth = w;
    v.worldHeight = h;
    return v;
}

// (x, y) is the centre, not a corner: with the half size (4 + 1) / 2 = 2, a 4 x 4 sprite at (20,
// 20) covers 18 to 22. The radius has to fit the size, so it is derived here instead of being left
// to the caller.
SpriteGeometry Sprite(int x, int y, int w, int h, int z = 1, double angle = 0.0) {
    SpriteGeometry g{};
    g.angle = angle;
    g.x = x;
    g.y = y;
    g.z = z;
    g.width = w;
    g.height = h;
    g.radius = static_cast<int>(SpriteRadius(w, h));
    return g;
}

// A layer over a 100 x 100 unscrolled view, with storage for the owners' geometries.
struct Fixture {
    CRenderLayer layer;
    // The layer keeps a pointer to each owner's geometry. A deque leaves its elements in place on
    // push_back, where a vector could move them and leave those pointers dangling.
    std::deque<SpriteGeometry> geometries;
    ResourcePayload payload{};
    Fixture() {
        payload.typeCode = kKindPicture;
        layer.SetView(View(100, 100, 50, 50));
        layer.SetBounds({0, 0, 100, 100});
    }
    // Stores a copy of g and gives the layer the address of that copy, so a test changes an item
    // through geometries, not through the sprite it passed in. The items of one fixture share a
    // single payload.
    DWORD Add(const SpriteGeometry& g, DWORD owner, double opacity = 1.0, int shown = 1, bool withPayload = true) {
        geometries.push_back(g);
        return layer.AddItem("", owner, 0, &geometries.back(), opacity, shown, withPayload ? &payload : nullptr);
    }
    // Drains the layer: a second call returns just the records made since the first.
    std::vector<RECT> Dirty() {
        std::vector<RECT> list;
        layer.MergeDirtyRects(list);
        return list;
    }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An item that can't be drawn still leaves a record. The two sprites share no edge coordinate, so
// their rectangles can't merge and the count stays at two.
TEST(RenderLayer, ItemsWithoutPayloadOrOpacityAreNeverDrawnButMarkDirty) {
    Fixture f;
    f.Add(Sprite(10, 10, 4, 4), 1, 0.0);
    f.Add(Sprite(20, 20, 4, 4), 2, 1.0, 1, false);
    EXPECT_TRUE(f.layer.DrawOrderKeys().empty());
    EXPECT_EQ(f.Dirty().size(), 2u);
}

// The two orders break a tie differently. Drawing sorts by owner, so owner 3 comes before owner 9
// and ends up beneath it, while the hit goes to the item added first, here owner 9.
TEST(RenderLayer, EqualZOrderDrawsTheHigherOwnerOnTopButHitsTheFirstAdded) {
    Fixture f;
    const DWORD a = f.Add(Sprite(50, 50, 20, 20, 5), 9);
    const DWORD b = f.Add(Sprite(50, 50, 20, 20, 5), 3);
    f.layer.SetPickable(a, 1);
    f.layer.SetPickable(b, 1);
    EXPECT_EQ(f.layer.DrawOrderKeys(), (std::vector<DWORD>{b, a}));
    EXPECT_EQ(f.layer.HitTest(50, 50), 9u);
}

// Drawing compares z as signed and hit testing as unsigned: -1 sorts before 1000 in the draw
// order, but as a DWORD it is 4294967295 and beats 1000 for the hit. A result of 0 means nothing
// was hit.
TEST(RenderLayer, HitTestIsStrictUnsignedAndSkipsZOrderZero) {
    Fixture f;
    const DWORD zero = f.Add(Sprite(20, 20, 10, 10, 0), 1);
    const DWORD neg = f.Add(Sprite(60, 60, 10, 10, -1), 2);
    const DWORD pos = f.Add(Sprite(60, 60, 10, 10, 1000), 3);
    for (DWORD k : {zero, neg, pos}) f.layer.SetPickable(k, 1);
    EXPECT_EQ(f.layer.HitTest(20, 20), 0u);  // z 0 is drawn but never hit
    EXPECT_EQ(f.layer.HitTest(60, 60), 2u);  // -1 counts as a very large z-order
    // Strict interior: an even width of 10 about x = 60 hits 56 to 64 only.
    EXPECT_EQ(f.layer.HitTest(55, 60), 0u);
    EXPECT_EQ(f.layer.HitTest(56, 60), 2u);
    EXPECT_EQ(f.layer.HitTest(64, 60), 2u);
    EXPECT_EQ(f.layer.HitTest(65, 60), 0u);
    EXPECT_EQ(f.layer.DrawOrderKeys().front(), neg);  // drawn at the bottom
}

// Pixel-accurate hits read the pixel of the picture's current frame under the point: its alpha
// byte for 32-bit pixels, index and alpha for 2-byte pixels, the index alone for 1-byte pixels.
TEST(RenderLayer, PixelHitsReadTheCurrentFramePixelOfEachKind) {
    struct Kind {
        const char* name;
        DWORD flags;
        std::vector<BYTE> hit, miss;
    };
    // The image's key index is 7, so a pixel of index 7 is a miss even with alpha 255. In the
    // first two kinds hit and miss differ in the alpha byte alone.
    const Kind kinds[] = {
        {"colour", 0, {9, 9, 9, 1}, {9, 9, 9, 0}},
        {"index and alpha", kImageLocalPalette | kImageAlpha, {3, 1}, {3, 0}},
        {"index and alpha, key index", kImageLocalPalette | kImageAlpha, {3, 1}, {7, 255}},
        {"index", kImageLocalPalette, {3}, {7}},
    };
    for (const Kind& kind : kinds) {
        for (bool rotated : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (rotated ? ", turned 180" : ""));
            // A 4 x 4 picture of two frames, all "miss" but for a "hit" at (1, 1) of frame 1;
            // frame 0 holds the opposite pattern, so reading the wrong frame shows.
            const std::size_t bpp = kind.hit.size();
            std::vector<BYTE> pixels(4 * 4 * 2 * bpp);
            for (std::size_t i = 0; i < 32; ++i) {
                // Pixel (1, 1) is index 4 * 1 + 1 = 5 in frame 0 and 16 + 5 = 21 in frame 1. The
                // comparison below flips the pattern between frames: 21 is a hit and 17 a miss,
                // while 5 is a miss and 4 a hit.
                const bool target = i == 4 * 1 + 1 || i == 16 + 4 * 1 + 1;
                const std::vector<BYTE>& v = (target == (i >= 16)) ? kind.hit : kind.miss;
                std::copy(v.begin(), v.end(), pixels.begin() + i * bpp);
            }
            ImageRes image{};
            image.width = 4;
            image.height = 4;
            image.frameCount = 2;
            image.flags = kind.flags;
            image.key = 7;
            image.pixels = pixels.data();
            image.pixelBytes = static_cast<DWORD>(pixels.size());
            PictureRecord picture{};
            picture.imageId = 1;
            // The frame number may exceed the frame count and wraps: 3 % 2 = 1.
            picture.frame = 3;  // frame 1 of 2
            auto lookUp = [&image](DWORD id) { return id == 1 ? &image : nullptr; };
            Fixture f;
            f.layer.SetImageLookup(lookUp);
            f.payload.record = &picture;
            SpriteGeometry g = Sprite(50, 50, 4, 4, 1, rotated ? 180.0 : 0.0);
            g.drawFlags |= kDrawPixelHit;
            f.layer.SetPickable(f.Add(g, 1), 1);
            // (x - 50 + 2, y - 50 + 2) is the pixel; turned by 180 the point mirrors about (50, 50).
            const int at = rotated ? 51 : 49, other = rotated ? 49 : 51;
            EXPECT_EQ(f.layer.HitTest(at, at), 1u);
            EXPECT_EQ(f.layer.HitTest(other, other), 0u);
            EXPECT_EQ(f.layer.HitTest(at, other), 0u);
            // The same picture under a wider geometry: columns past the picture are never hit.
            Fixture wide;
            wide.layer.SetImageLookup(lookUp);
            wide.payload.record = &picture;
            SpriteGeometry w = Sprite(50, 50, 12, 4, 1);
            w.drawFlags |= kDrawPixelHit;
            picture.frame = 0;  // frame 0's "hit" pixels are everywhere but (1, 1)
            wide.layer.SetPickable(wide.Add(w, 1), 1);
            // The wide sprite starts at 50 - 6 = 44, so x = 47 is column 3 and x = 48 is column 4.
            // Without a column check, (4, 2) would read index 2 * 4 + 4 = 12, the first pixel of
            // the next row, which is a hit in frame 0.
            EXPECT_EQ(wide.layer.HitTest(47, 50), 1u);  // pixel (3, 2)
            EXPECT_EQ(wide.layer.HitTest(48, 50), 0u);  // pixel (4, 2) lies outside the picture
            EXPECT_EQ(wide.layer.HitTest(55, 50), 0u);
        }
    }
}

// The focused item's z-order is the lowest that can be hit, itself included: 20 while the dialog
// has the focus, 10 once it falls back to the panel. The point (65, 65) lies only in the low item,
// which spans 30 to 70, so it shows whether that limit is in force.
TEST(RenderLayer, FocusStackLimitsHitsAndFallsBackWhenTheFocusIsHidden) {
    Fixture f;
    const DWORD low = f.Add(Sprite(50, 50, 40, 40, 5), 1);
    const DWORD panel = f.Add(Sprite(50, 50, 20, 20, 10), 2);
    const DWORD dialog = f.Add(Sprite(80, 80, 10, 10, 20), 3);
    for (DWORD k : {low, panel, dialog}) f.layer.SetPickable(k, 1);
    f.layer.SetFocus(panel);
    f.layer.SetFocus(dialog);
    EXPECT_EQ(f.layer.GetFocusOwner(), 3u);
    EXPECT_EQ(f.layer.HitTest(50, 50), 0u);  // below the dialog's z-order
    EXPECT_EQ(f.layer.HitTest(80, 80), 3u);
    f.layer.UpdateItem(dialog, 0, 0, 1.0);  // hiding the focus item
    EXPECT_EQ(f.layer.GetFocusOwner(), 2u);
    EXPECT_EQ(f.layer.HitTest(50, 50), 2u);
    EXPECT_EQ(f.layer.HitTest(65, 65), 0u);  // the low item stays below the panel's threshold
    // Key 0 clears the focus and with it the limit, so the low item can be hit again.
    f.layer.SetFocus(0);
    EXPECT_EQ(f.layer.HitTest(65, 65), 1u);
    // Making an unknown key pickable fails, but taking it out of the set succeeds even though it
    // was never in it.
    EXPECT_EQ(f.layer.SetPickable(999, 1), 0);
    EXPECT_EQ(f.layer.SetPickable(999, 0), 1);
}

TEST(RenderLayer, MovingMarksOldAndNewAreasAndLeavingTheViewOnlyTheOld) {
    Fixture f;
    const DWORD k = f.Add(Sprite(20, 20, 4, 4), 1);
    // Discards the record made by the add, so that the next read holds the move alone.
    f.Dirty();
    f.geometries[0].x = 40;
    f.geometries[0].y = 40;
    // The live geometry already has the new position. The old area can still be marked because the
    // layer keeps its own snapshot from the previous add or update. Mode 2 leaves the shown state
    // as it was.
    f.layer.UpdateItemGeometry(k, 0, 2, 1.0, &f.geometries[0]);
    const auto moved = f.Dirty();
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_TRUE(Same(moved[0], RECT{18, 18, 22, 22}));
    EXPECT_TRUE(Same(moved[1], RECT{38, 38, 42, 42}));
    // At x = 500 the sprite is outside the 100 wide view, so there is no new area to mark.
    f.geometries[0].x = 500;
    f.layer.UpdateItemGeometry(k, 0, 2, 1.0, &f.geometries[0]);
    const auto out = f.Dirty();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(Same(out[0], RECT{38, 38, 42, 42}));
    EXPECT_TRUE(f.layer.DrawOrderKeys().empty());
    EXPECT_EQ(f.geometries[0].drawFlags & kDrawInView, 0u);
}

TEST(RenderLayer, MergeRules) {
    CRenderLayer layer;
    layer.SetView(View(1000, 1000, 500, 500));
    // Works back from the wanted edges to a record: left 10 and right 20 give width 10 and viewX
    // 10 + 5 = 15. It fills viewX and viewY, the screen position, because the records go straight
    // to the layer without passing through an item.
    auto rectRecord = [](int l, int t, int r, int b) {
        SpriteGeometry g{};
        g.width = r - l;
        g.height = b - t;
        g.viewX = l + (g.width + 1) / 2;
        g.viewY = t + (g.height + 1) / 2;
        return g;
    };
    // Merging takes the union, so the first case also covers the gap between 20 and 500. In the
    // last case the third record has the left and right edges of the first, 0 and 10, but by then
    // that entry has grown to right 110 and no longer matches.
    struct Case {
        const char* what;
        std::vector<RECT> records;
        std::vector<RECT> expected;
    } cases[] = {
        {"same left and right merge far apart", {{10, 10, 20, 20}, {10, 500, 20, 510}}, {{10, 10, 20, 510}}},
        {"same top and bottom merge", {{10, 10, 20, 20}, {300, 10, 310, 20}}, {{10, 10, 310, 20}}},
        {"overlap without shared edges stays apart", {{10, 10, 20, 20}, {15, 15, 25, 25}},
         {{10, 10, 20, 20}, {15, 15, 25, 25}}},
        {"containing replaces", {{10, 10, 20, 20}, {0, 0, 30, 30}}, {{0, 0, 30, 30}}},
        {"contained is dropped", {{0, 0, 30, 30}, {10, 10, 20, 20}}, {{0, 0, 30, 30}}},
        {"a merged rectangle is not compared again",
         {{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 50, 10, 60}},
         {{0, 0, 110, 10}, {0, 50, 10, 60}}},
    };
    // One layer serves all the cases, so each depends on the merge before it having emptied the
    // records; the check at the end of the loop body guards that.
    for (const Case& c : cases) {
        for (const RECT& r : c.records) layer.AddDirtyRecord(rectRecord(r.left, r.top, r.right, r.bottom));
        std::vector<RECT> list;
        layer.MergeDirtyRects(list);
        ASSERT_EQ(list.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(Same(list[i], c.expected[i])) << c.what;
        EXPECT_EQ(layer.HasDirtyRecords(), 0);
    }
}

TEST(RenderLayer, RotatedSpriteWhoseClipLiesInsideItIsInView) {
    Fixture f;
    SpriteGeometry g = Sprite(50, 50, 60, 60, 1, 30.0);
    g.drawFlags = kDrawClip;
    // No edge of the clip crosses an edge of the sprite, and no sprite corner lies in the clip, so
    // a test of crossings alone would miss this overlap.
    g.clip = {45, 45, 55, 55};  // wholly inside the turned sprite
    f.Add(g, 1);
    EXPECT_EQ(f.layer.DrawOrderKeys().size(), 1u);
    SpriteGeometry away = Sprite(50, 50, 20, 20, 1, 30.0);
    away.drawFlags = kDrawClip;
    // This clip is inside the view but beyond the sprite's reach of about 14 from (50, 50), so the
    // item is rejected for not touching its own clip.
    away.clip = {90, 90, 95, 95};
    f.Add(away, 2);
    EXPECT_EQ(f.layer.DrawOrderKeys().size(), 1u);
}

// Such coordinates overflow 32-bit arithmetic: 100000 squared is already 10^10, and subtracting a
// half size of 25 from INT32_MIN + 5 wraps. A wrapped result could make a far sprite seem to be in
// view.
TEST(RenderLayer, ParkedRotatedSpritesAreOutOfView) {
    Fixture f;
    f.Add(Sprite(-100000, -100000, 50, 50, 1, 45.0), 1);
    f.Add(Sprite(INT32_MIN + 5, INT32_MAX - 5, 50, 50, 1, 45.0), 2);
    EXPECT_TRUE(f.layer.DrawOrderKeys().empty());
}

TEST(RenderLayer, MovingTheViewRedrawsEverythingInViewAndDropsOlderRecords) {
    Fixture f;
    f.Add(Sprite(10, 10, 4, 4), 1);
    f.Add(Sprite(90, 90, 4, 4), 2, 1.0, 0);  // hidden: still marked
    f.Add(Sprite(500, 500, 4, 4), 3);
    f.layer.AddDirtyRecord(Sprite(300, 300, 2, 2));
    // Moving the centre from 50 to 52 shifts everything 2 to the left on screen: the sprite at x =
    // 10 lands at 8 and covers 6 to 10. The records from the adds and the one at (300, 300) are
    // gone, which leaves one for each of the two items in view.
    f.layer.SetViewCenter(View(100, 100, 52, 50));
    const auto list = f.Dirty();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(Same(list[0], RECT{6, 8, 10, 12}));
    EXPECT_TRUE(Same(list[1], RECT{86, 88, 90, 92}));
}

// The draw order and hit tests against a naive model: a list kept sorted by walking from the
// front, and a scan of every item for hits.
TEST(RenderLayer, RandomOperationsMatchANaiveModel) {
    struct Model {
        DWORD key, owner;
        int shown;
        double opacity;
        bool pickable;
    };
    // The fixed seed makes a failing round and operation repeatable.
    std::mt19937 rng(42);
    for (int round = 0; round < 20; ++round) {
        Fixture f;
        std::map<DWORD, Model> model;
        std::map<DWORD, std::size_t> slot;
        std::list<DWORD> order;
        // The edges are not symmetric: a sprite whose right edge is exactly 0 counts as in view,
        // one whose left edge is exactly 100 does not.
        auto inView = [&](const SpriteGeometry& g) {
            return !(g.x + (g.width + 1) / 2 < 0 || g.x - (g.width + 1) / 2 >= 100 ||
                     g.y + (g.height + 1) / 2 < 0 || g.y - (g.height + 1) / 2 >= 100);
        };
        auto drawn = [&](DWORD k) {
            const Model& m = model[k];
            return m.shown && m.opacity > 0.0 && inView(f.geometries[slot[k]]);
        };
        // Reads the model and the geometry as they stand, so both must be updated before the call.
        // The walk passes entries of equal z and owner, which puts the item behind its equals.
        auto insert = [&](DWORD k) {
            if (!drawn(k)) return;
            const auto& g = f.geometries[slot[k]];
            auto it = order.begin();
            for (; it != order.end(); ++it) {
                const auto& e = f.geometries[slot[*it]];
                if (e.z > g.z || (e.z == g.z && model[*it].owner > model[k].owner)) break;
            }
            order.insert(it, k);
        };
        for (int op = 0; op < 300; ++op) {
            const int what = rng() % 5;
            if (what == 0 || model.empty()) {
                SpriteGeometry g = Sprite(int(rng() % 140) - 20, int(rng() % 140) - 20, 1 + rng() % 30, 1 + rng() % 30,
                                          int(rng() % 7) - 1);
                const DWORD owner = 1 + rng() % 20;
                const double opacity = rng() % 5 == 0 ? 0.0 : 1.0;
                const int shown = rng() % 4 != 0;
                f.geometries.push_back(g);
                const DWORD key = f.layer.AddItem("", owner, 0, &f.geometries.back(), opacity, shown, &f.payload);
                slot[key] = f.geometries.size() - 1;
                model[key] = {key, owner, shown, opacity, false};
                insert(key);
                continue;
            }
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            const DWORD key = it->first;
            // An update takes the item out and inserts it afresh, so it moves behind its equals
            // even if nothing changed. Operation 4 only alters pickability and must leave the
            // order alone.
            if (what != 4) order.remove(key);
            if (what == 1) {
                SpriteGeometry& g = f.geometries[slot[key]];
                g.x = int(rng() % 140) - 20;
                g.z = int(rng() % 7) - 1;
                const int mode = rng() % 3;
                if (mode < 2) it->second.shown = mode;
                f.layer.UpdateItemGeometry(key, 0, mode, it->second.opacity, &g);
                insert(key);
            } else if (what == 2) {
                const int mode = rng() % 3;
                if (mode < 2) it->second.shown = mode;
                it->second.opacity = rng() % 2 ? 1.0 : 0.0;
                f.layer.UpdateItem(key, 0, mode, it->second.opacity);
                insert(key);
            } else if (what == 3) {
                f.layer.RemoveItem(key);
                model.erase(it);
            } else {
                it->second.pickable = true;
                f.layer.SetPickable(key, 1);
            }
            ASSERT_EQ(f.layer.DrawOrderKeys(), std::vector<DWORD>(order.begin(), order.end())) << round << "/" << op;
        }
        for (int probe = 0; probe < 50; ++probe) {
            const int x = rng() % 100, y = rng() % 100;
            // Starting from z 0 with a strict comparison means z 0 never wins. The map runs in key
            // order, which is the order of adding, so the first added keeps a tie. Opacity is not
            // looked at: an item of opacity 0 is not drawn but can still be hit.
            DWORD best = 0, bestZ = 0;
            for (const auto& e : model) {
                if (!e.second.pickable || !e.second.shown) continue;
                const auto& g = f.geometries[slot[e.first]];
                if (!inView(g)) continue;
                const int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
                if (!(g.x - hw < x && x < g.x + hw && g.y - hh < y && y < g.y + hh)) continue;
                if (DWORD(g.z) > bestZ) {
                    best = e.second.owner;
                    bestZ = DWORD(g.z);
                }
            }
            EXPECT_EQ(f.layer.HitTest(x, y), best) << x << "," << y;
        }
    }
}

}  // namespace
