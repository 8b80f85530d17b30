// Cost per item of the entity system's hot paths, each next to a plain-container baseline doing
// the least the same work needs, at three sizes (a tenth, the target, ten times).
#include "engine/core/ApplySteps.h"
#include "engine/core/EngineClock.h"
#include "engine/core/EntitySystem.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <unordered_map>
#include <vector>

namespace {

// A renderer that stores nothing: keys only, so the benchmarks measure the engine's own work.
class NullRenderer : public IScreenRenderer {
public:
    void ReleaseGdi() override {}
    void InitScreen(void*, int, int) override {}
    void ResizeScreen(void*, int, int) override {}
    int Render(DWORD, void*) override { return -1; }
    int SetDisplayMode(int) override { return 0; }
    int SetBackgroundMode(int) override { return 0; }
    int SetBackgroundColor(COLORREF, DWORD) override { return 0; }
    int SetBackgroundImage(DWORD, int, int, int, int, DWORD) override { return 0; }
    void SetFullRedraw(int) override {}
    void SetViewCenter(int, int, int) override {}
    void ScrollView(int, int) override {}
    ViewRect* GetViewRect(ViewRect* out) override { return out; }
    void InvalidateAll() override {}
    void InvalidateRect(int, int, int, int) override {}
    int GetChangedFlag() const override { return 0; }
    void ClearChangedFlag() override {}
    const std::vector<RECT>& GetFrameDirtyRects() const override { return dirty_; }
    // Keys count up from 1, so each added item gets its own key and the first is not 0.
    DWORD AddLayerItem(int, const char*, DWORD, int, SpriteGeometry*, double, int, ResourcePayload*) override {
        return ++key_;
    }
    void UpdateLayerItem(int, DWORD, int, int, double) override {}
    // Reading g->x through DoNotOptimize keeps the compiler from discarding the geometry work. The
    // move baseline calls this same method, so both sides pay the same price here.
    void UpdateLayerItemGeometry(int, DWORD, int, int, double, SpriteGeometry* g) override {
        benchmark::DoNotOptimize(g->x);
    }
    void RemoveLayerItem(int, DWORD) override {}
    int SetLayerItemPickable(int, DWORD, int) override { return 1; }
    DWORD GetLayerItemOwner(int, DWORD) override { return 0; }
    POINT* ScreenToLayer(POINT* out, int, int, int) override { return out; }
    DWORD HitTest(int, int) override { return 0; }
    void SetFocusItem(DWORD) override {}
    void RemoveFocusItem(DWORD) override {}
    DWORD GetFocusItem() override { return 0; }

private:
    DWORD key_ = 0;
    std::vector<RECT> dirty_;
};

// Milliseconds shared by the benchmarks and moved only by the Apply loops. It is not reset between
// runs, so time carries on from one benchmark to the next.
DWORD g_now = 1000;
DWORD BenchClock() { return g_now; }

// The time source goes in before the system is built, so nothing the system times can come from
// the real clock. Setting it also forgets the last reading, and the system takes ownership of the
// renderer.
std::unique_ptr<CEntitySystem> NewSystem() {
    SetEngineTimeSource(BenchClock);
    auto system = std::make_unique<CEntitySystem>();
    system->SetRenderer(std::make_unique<NullRenderer>());
    return system;
}

// ---- Apply pass ----

void BM_ApplyPass(benchmark::State& state) {
    auto system = NewSystem();
    const int n = static_cast<int>(state.range(0));
    ApplyParams p;
    // An interval of 0 makes the record due on every pass, so no pass is spent merely skipping
    // records.
    InitApplyParams(&p, 0, 0, nullptr, 0);
    // WaitStep would need 4294967280 ms to pass, and the clock gains 1 ms a pass, so the number of
    // records stays at n.
    p.duration = 0xFFFFFFF0u;  // never finishes
    for (int i = 0; i < n; ++i) system->AddApply(0, p, WaitStep, 0, 0, 0, 2);
    // One pass outside the timed loop keeps first-call work, such as WaitStep storing its start
    // time, out of the measurement.
    system->RunApplies();
    for (auto _ : state) {
        ++g_now;
        system->RunApplies();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The least an Apply pass needs: the block, the callback and a pause flag, stored side by side in
// one vector with no lookup between them.
struct PlainRecord {
    ApplyParams params;
    ApplyStep step;
    int paused;
};

void BM_ApplyPassBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<PlainRecord> records(static_cast<std::size_t>(n));
    for (PlainRecord& r : records) {
        InitApplyParams(&r.params, 0, 0, nullptr, 0);
        // Same interval, duration and step as the measured run, so the difference between the two
        // is the system's own bookkeeping.
        r.params.duration = 0xFFFFFFF0u;
        r.step = WaitStep;
        r.paused = 0;
    }
    for (auto _ : state) {
        ++g_now;
        for (PlainRecord& r : records) {
            // The null entity and system are fine here because WaitStep reads neither.
            // DoNotOptimize keeps the result of the call alive.
            if (!r.paused && IsTickDue(&r.params, g_now)) benchmark::DoNotOptimize(r.step(nullptr, &r.params, nullptr, g_now));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Messages ----

void BM_PostAndDrain(benchmark::State& state) {
    auto system = NewSystem();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Codes start at 1 because the drain loop below stops at code 0; a message posted with 0
        // would end it early and leave the rest queued for the next iteration.
        for (int i = 1; i <= n; ++i) system->PostMessage(i, nullptr);
        for (EngineMessage m = system->PopEngineMessage(); m.code; m = system->PopEngineMessage()) benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The deque lives outside the timed loop and is emptied in each iteration, so every iteration
// starts with no messages, as in the measured run.
void BM_PostAndDrainBaseline(benchmark::State& state) {
    std::deque<EngineMessage> queue;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 1; i <= n; ++i) queue.push_back(EngineMessage{i, nullptr, 0});
        while (!queue.empty()) {
            // The front element is used before pop_front, which destroys it.
            benchmark::DoNotOptimize(queue.front());
            queue.pop_front();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Entities ----

void BM_CreateAttachDestroy(benchmark::State& state) {
    auto system = NewSystem();
    const int n = static_cast<int>(state.range(0));
    // Sized before timing starts, so the list's own allocation is not measured.
    std::vector<DWORD> ids(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            CResourceObject* e = system->CreateResourceObject(kKindNode, nullptr, i, i, 10, 10, 0, 0, 1, 1.0);
            e->AttachToLayer(system->GetRenderer(), 2);
            // Ids are kept rather than pointers because DestroyEntity takes an id. The system owns
            // the entity, so nothing is deleted here.
            ids[static_cast<std::size_t>(i)] = e->GetId();
        }
        // Destroys in creation order and removes everything this iteration made, so entities do
        // not pile up from one iteration to the next.
        for (DWORD id : ids) system->DestroyEntity(id);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One heap allocation, one map insert and one erase per item stand in for the entity's life. Ids
// keep rising across iterations, so each insert uses a new key.
void BM_CreateAttachDestroyBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<DWORD, std::unique_ptr<SpriteGeometry>> map;
    DWORD next = 0;
    std::vector<DWORD> ids(static_cast<std::size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            auto g = std::make_unique<SpriteGeometry>();
            g->x = i;
            ids[static_cast<std::size_t>(i)] = ++next;
            map.emplace(next, std::move(g));
        }
        for (DWORD id : ids) map.erase(id);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same number of lookups at every size, so a change in time between sizes comes from the size
// of the table.
constexpr int kLookups = 1000000;

void BM_FindObject(benchmark::State& state) {
    auto system = NewSystem();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) system->CreateResourceObject(kKindNode, nullptr, 0, 0, 1, 1, 0, 0, 1, 1.0);
    for (auto _ : state) {
        DWORD id = 1;
        for (int i = 0; i < kLookups; ++i) {
            benchmark::DoNotOptimize(system->FindObject(id));
            // Moves on by 1 to 8 ids, giving 1, 2, 4, 7, 11, 16 for large n, so the walk is not a
            // plain sequence. The sum can reach n + 7, and the next line brings it back to 1,
            // which keeps id within 1 to n.
            id = id % static_cast<DWORD>(n) + 1 + static_cast<DWORD>(i & 7);
            if (id > static_cast<DWORD>(n)) id = 1;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FindObjectBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<DWORD, std::unique_ptr<int>> map;
    // Keys 1 to n match the range of the walk, and the unique_ptr makes each value a separate heap
    // object, reached through the map as an owned entity would be.
    for (int i = 1; i <= n; ++i) map.emplace(static_cast<DWORD>(i), std::make_unique<int>(i));
    for (auto _ : state) {
        DWORD id = 1;
        for (int i = 0; i < kLookups; ++i) {
            auto it = map.find(id);
            benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second.get());
            // The same walk as in the measured run, so both look up ids in the same order.
            id = id % static_cast<DWORD>(n) + 1 + static_cast<DWORD>(i & 7);
            if (id > static_cast<DWORD>(n)) id = 1;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// ---- A node with children moved and updated ----

constexpr int kMoves = 10000;

// Only the parent is moved; the cost of interest is how that move reaches its attached children,
// which is why the child count is the benchmark's argument.
void BM_MoveNode(benchmark::State& state) {
    auto system = NewSystem();
    const int children = static_cast<int>(state.range(0));
    CResourceObject* node = system->CreateResourceObject(kKindNode, nullptr, 0, 0, 0, 0, 0, 0, 1, 1.0);
    node->AttachToLayer(system->GetRenderer(), 2);
    for (int i = 0; i < children; ++i) {
        CResourceObject* c = system->CreateResourceObject(kKindNode, nullptr, i, 0, 10, 10, 0, 0, 1, 1.0);
        c->AttachToLayer(system->GetRenderer(), 2);
        node->AddChildObject(c, 0x1C06F);
    }
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            // x gains 1 each time while y goes down and up in turn, so both coordinates change on
            // every move. With an even kMoves, y ends each iteration where it began.
            node->MoveBy(1, (i & 1) ? 1 : -1);
            node->UpdateResourceObject();
        }
    }
    // The node counts as an item beside its children: 4 children and 10000 moves make 50000 items
    // an iteration.
    state.SetItemsProcessed(state.iterations() * kMoves * (children + 1));
}

// A flat array with one geometry for the node and one per child. Each gets the same offset and one
// renderer call, with no tree to follow.
void BM_MoveNodeBaseline(benchmark::State& state) {
    const int children = static_cast<int>(state.range(0));
    std::vector<SpriteGeometry> nodes(static_cast<std::size_t>(children + 1));
    NullRenderer renderer;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            for (SpriteGeometry& g : nodes) {
                g.x += 1;
                g.y += (i & 1) ? 1 : -1;
                renderer.UpdateLayerItemGeometry(2, 1, 1, 0, 1.0, &g);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves * (children + 1));
}

}  // namespace

// Each benchmark and its baseline take the same arguments and unit, so their rows can be compared
// directly; change them in pairs.
BENCHMARK(BM_ApplyPass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyPassBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostAndDrain)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostAndDrainBaseline)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAttachDestroy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateAttachDestroyBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindObjectBaseline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveNode)->Arg(4)->Arg(45)->Arg(450)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveNodeBaseline)->Arg(4)->Arg(45)->Arg(450)->Unit(benchmark::kMillisecond);

// Supplies main, so this source builds into a program of its own that runs the benchmarks
// registered above.
BENCHMARK_MAIN();
