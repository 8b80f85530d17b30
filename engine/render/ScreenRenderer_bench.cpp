// Frames of the screen renderer and layer updates, beside memcpy of a frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "engine/base/EngineGeometry.h"
#include "engine/resources/testing/FakeServices.h"
#include "engine/render/ScreenRenderer.h"

namespace {

// The renderer and the presenter's target share this size, so EnsureSurface finds no difference
// and does not rebuild the buffers during a measurement.
constexpr int kW = 800, kH = 600;

// Copies the presented rectangles into a frame, as the DIB section receives them.
class CopyPresenter : public IFramePresenter {
public:
    // Sized once for kW by kH. Present steps through it with the width it is given, so that must
    // be the same size.
    std::vector<DWORD> frame = std::vector<DWORD>(std::size_t(kW) * kH);
    int DeviceBits(void*) override { return 32; }
    bool TargetSize(void*, int* w, int* h) override {
        *w = kW;
        *h = kH;
        return true;
    }
    void CreateSurface(void*, int, int) override {}
    bool CaptureTarget(void*, DWORD*, int, int) override { return false; }
    void Present(void*, const DWORD* pixels, int w, int h, const std::vector<RECT>* rects) override {
        const std::vector<RECT> all = {{0, 0, w, h}};
        // A null list stands for the whole frame, as the renderer passes it in full redraw mode.
        for (const RECT& r : rects ? *rects : all) {
            const LONG l = std::max<LONG>(r.left, 0), t = std::max<LONG>(r.top, 0);
            const LONG rr = std::min<LONG>(r.right, w), b = std::min<LONG>(r.bottom, h);
            for (LONG y = t; y < b; ++y)
                std::memcpy(&frame[std::size_t(y) * w + l], pixels + std::size_t(y) * w + l, std::size_t(rr - l) * 4);
        }
    }
    void Release() override {}
};

// Keeps a sprite's records together, because the payload points to the picture beside it. A Sprite
// must therefore not be moved once it is set up.
struct Sprite {
    SpriteGeometry g{};
    ResourcePayload payload{};
    PictureRecord picture{};
    DWORD key = 0;
};

// The renderer is declared after the resources and the presenter because it takes their addresses;
// it is also destroyed before them.
struct FrameScene {
    FakeResourceManager resources;
    CopyPresenter presenter;
    CScreenRenderer renderer{&resources, &presenter};
    // A deque leaves existing elements in place when it grows at the end, so the addresses given
    // to the renderer stay valid. A growing vector would move them.
    std::deque<Sprite> sprites;

    explicit FrameScene(int count) {
        renderer.InitScreen(nullptr, kW, kH);
        // With flags 0 there is no cached background, so frames fill their dirty rectangles with
        // the colour directly.
        renderer.SetBackgroundColor(RGB(20, 60, 30), 0);
        ImageRes* im = resources.AddImage(1, nullptr, 48, 48, 1);
        im->flags = kImageAlpha;
        // The fixed seed gives the same scene in every run, so timings can be compared.
        std::mt19937 rng(3);
        DWORD* p = reinterpret_cast<DWORD*>(im->pixels);
        for (int i = 0; i < 48 * 48; ++i) {
            const int x = i % 48 - 24, y = i / 48 - 24;
            const int d2 = x * x + y * y;
            // Makes a disc: opaque inside radius 20, half transparent out to 24, clear beyond. The
            // centre pixel has d2 0 and is opaque, while the corner at -24, -24 has 1152 and is
            // clear. The ring gives the blending real work.
            p[i] = (rng() & 0xFFFFFF) | (d2 < 400 ? 0xFF000000u : d2 < 576 ? 0x80000000u : 0u);
        }
        for (int i = 0; i < count; ++i) {
            sprites.emplace_back();
            Sprite& s = sprites.back();
            s.g.x = rng() % kW;
            s.g.y = rng() % kH;
            s.g.z = rng() % 10;
            s.g.width = s.g.height = 48;
            s.g.radius = static_cast<int>(SpriteRadius(48, 48));
            s.picture = {1, 0, 0, 48, 48, kEngineNoColor, 0};
            s.payload.typeCode = kKindPicture;
            s.payload.record = &s.picture;
            // Sprites alternate between layers 1 and 2, the even indexes going to layer 1. Owners
            // start at 1 because 0 means no owner in a hit test.
            s.key = renderer.AddLayerItem(1 + i % 2, "", DWORD(i + 1), 0, &s.g, 1.0, 1, &s.payload);
        }
        // This first frame uses up the records left by the setup, so they do not burden the first
        // measured one.
        renderer.Render(0, nullptr);
    }
};

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<DWORD> a(std::size_t(kW) * kH, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        // Together with the memory clobber, this keeps the compiler from dropping a copy whose
        // result is never read.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

void BM_FullFrame200Sprites(benchmark::State& state) {
    FrameScene scene(200);
    DWORD t = 1;
    for (auto _ : state) {
        // Without a new record Render would return -1 at once and the loop would time nothing.
        // Full redraw stays off, so the frame goes through the dirty path with one rectangle
        // covering the screen.
        scene.renderer.InvalidateAll();
        benchmark::DoNotOptimize(scene.renderer.Render(t++, nullptr));
    }
}

void BM_OneSmallMover(benchmark::State& state) {
    FrameScene scene(200);
    Sprite& mover = scene.sprites[0];
    DWORD t = 1;
    for (auto _ : state) {
        // Walks x from 100 to 149 and then jumps back to 100, so the position differs from the
        // frame before.
        mover.g.x = 100 + (t % 50);
        // Layer 1 is right here because sprite 0 was added to it; its key belongs to that layer.
        scene.renderer.UpdateLayerItemGeometry(1, mover.key, 2, 0, 1.0, &mover.g);
        benchmark::DoNotOptimize(scene.renderer.Render(t++, nullptr));
    }
}

// Layer updates: a fraction of the items move each round; the dirty records are consumed as a
// frame would. Reported per moved item. With `covered` the frame list already holds the whole
// screen (every record merges at once), which isolates the cost of the updates themselves; without
// it the records merge among themselves by the merge rule, whose cost grows with their number.
void RunLayerUpdates(benchmark::State& state, bool covered) {
    const int count = static_cast<int>(state.range(0));
    const int percent = static_cast<int>(state.range(1));
    CRenderLayer layer;
    ViewRect v = {400, 300, 800, 600, 400, 300, 800, 600};
    layer.SetView(v);
    std::deque<SpriteGeometry> geoms;
    ResourcePayload payload{};
    payload.typeCode = kKindPicture;
    std::mt19937 rng(8);
    std::vector<DWORD> keys;
    for (int i = 0; i < count; ++i) {
        SpriteGeometry g{};
        g.x = rng() % 800;
        g.y = rng() % 600;
        g.z = rng() % 50;
        g.width = g.height = 32;
        geoms.push_back(g);
        keys.push_back(layer.AddItem("", DWORD(i + 1), 0, &geoms.back(), 1.0, 1, &payload));
    }
    // At least one item moves even where the integer division gives 0; 100 items at 10 percent
    // give 10.
    const int movers = std::max(1, count * percent / 100);
    std::vector<RECT> rects;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < movers; ++i) {
            // 7919 shares no factor with the item counts used below, so a round does not pick an
            // item twice. With 100 items round 0 takes 0, 19, 38, 57 and so on, and each later
            // round starts one further.
            SpriteGeometry& g = geoms[(i * 7919 + round) % count];
            g.x = (g.x + 3) % 800;
            // Changing z alters the item's place in the draw order, so updates include the cost of
            // reordering and not just of moving.
            g.z = (g.z + 1) % 50;
            layer.UpdateItemGeometry(keys[(i * 7919 + round) % count], 0, 2, 1.0, &g);
        }
        rects.clear();
        if (covered) rects.push_back({0, 0, 800, 600});
        // Consumes the round's records; otherwise they would pile up and later rounds would cost
        // more.
        layer.MergeDirtyRects(rects);
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * movers);
}

void BM_LayerUpdates(benchmark::State& state) { RunLayerUpdates(state, true); }
void BM_LayerUpdatesAndMerge(benchmark::State& state) { RunLayerUpdates(state, false); }

// The same updates on a std::multiset keyed as the draw order, the anchor of the layer numbers.
void BM_MultisetUpdates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int percent = static_cast<int>(state.range(1));
    struct Key {
        int z;
        DWORD owner;
        // The owner breaks ties between equal z values, and owners are unique here, so the order
        // is fully determined.
        bool operator<(const Key& o) const { return z != o.z ? z < o.z : owner < o.owner; }
    };
    std::multiset<Key> order;
    std::vector<std::multiset<Key>::iterator> at;
    std::mt19937 rng(8);
    for (int i = 0; i < count; ++i) at.push_back(order.insert({int(rng() % 50), DWORD(i + 1)}));
    const int movers = std::max(1, count * percent / 100);
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < movers; ++i) {
            const int k = (i * 7919 + round) % count;
            Key key = *at[k];
            // Set elements cannot be changed in place, so the key is copied, erased and inserted
            // again. The erased iterator is dead and must be replaced; the iterators of the other
            // items stay valid.
            order.erase(at[k]);
            key.z = (key.z + 1) % 50;
            at[k] = order.insert(key);
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * movers);
}

BENCHMARK(BM_FrameMemcpy)->MinTime(0.05)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame200Sprites)->MinTime(0.1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneSmallMover)->MinTime(0.1)->Unit(benchmark::kMicrosecond);
// The first list is the item count and the second the percentage moved per round, giving six runs.
// The multiset benchmark uses the same pairs, so results can be compared line by line.
BENCHMARK(BM_LayerUpdates)->ArgsProduct({{100, 1000, 5000}, {10, 100}})->MinTime(0.05);
BENCHMARK(BM_LayerUpdatesAndMerge)->ArgsProduct({{100, 1000, 5000}, {10, 100}})->MinTime(0.05);
BENCHMARK(BM_MultisetUpdates)->ArgsProduct({{100, 1000, 5000}, {10, 100}})->MinTime(0.05);

}  // namespace
