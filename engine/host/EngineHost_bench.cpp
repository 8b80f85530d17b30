// The core's frame step (Apply pass, message drain, frame drawing) over 200 alpha sprites and
// 10 text canvases at 800 x 600, beside the bare renderer drawing the same moves.
//   build/host/engine/host/engine_host_bench
#include "engine/core/EntityKinds.h"
#include "engine/host/GameBaseSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A benchmark builds its own Table, so a run starts from the same sprite positions and frame count
// whatever ran before it.
struct Table {
    CGameBaseSystem core;
    std::vector<CCanvasResource*> sprites;
    int frame = 0;

    Table() {
        core.LoadDefaultSettings();
        core.InitSystem();
        core.InitScreen(nullptr, 800, 600);
        core.SetBackgroundColor(0x2D5A1E);
        for (int i = 0; i < 200; ++i) {
            // The strides scatter the centres inside the screen: sprite 1 sits at 77, 93, and x
            // stays within 40 to 759, so a sprite 48 wide does not cross a side edge.
            CCanvasResource* s = core.CreateCanvas(4, 40 + (i * 37) % 720, 40 + (i * 53) % 520, 48, 64, 0x3060C0 + i);
            s->SetAlpha(0.6);
            core.ShowEntity(s, 1);
            sprites.push_back(s);
        }
        for (int i = 0; i < 10; ++i) {
            CCanvasResource* text = core.CreateCanvas(4, 400, 30 + i * 55, 300, 30, 0x000000);
            text->SetTextColor(0xFFFFFF);
            text->DrawText(0, 0, "长牌一局三人对坐出牌吃碰胡了");
            core.ShowEntity(text, 1);
        }
        core.DrawFrame();
    }
    ~Table() { core.CleanUpSystem(); }
    // A frame's worth of change: a tenth of the sprites move, as a deal moves its tiles.
    void Move() {
        ++frame;
        // Frame 1 takes sprites 1, 11 and so on up to 191, which is 20 of the 200; ten frames
        // touch each sprite once.
        for (std::size_t i = frame % 10; i < sprites.size(); i += 10) {
            CCanvasResource* s = sprites[i];
            // The remainder wraps x back into 40 to 759: 100 becomes 147, and 713 becomes 40.
            s->MoveTo(40 + (s->GetX() + 7) % 720, s->GetY());
            s->UpdateResourceObject();
        }
    }
};

void BM_Core_FrameStep(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.Move();
        table.core.Entities().RunApplies();
        table.core.ProcessEngineMessages();
        benchmark::DoNotOptimize(table.core.DrawFrame());
    }
}
BENCHMARK(BM_Core_FrameStep)->Unit(benchmark::kMillisecond);

// Render is called directly, without the Apply pass, the message drain or DrawFrame's own work, so
// the gap to BM_Core_FrameStep is what the core adds.
void BM_BareRenderer_SameScene(benchmark::State& state) {
    Table table;
    IScreenRenderer* renderer = table.core.GetScreenRenderer();
    for (auto _ : state) {
        table.Move();
        benchmark::DoNotOptimize(renderer->Render(0, nullptr));
    }
}
BENCHMARK(BM_BareRenderer_SameScene)->Unit(benchmark::kMillisecond);

// Nothing is moved here, so this times the step when the benchmark changes nothing.
void BM_Core_IdleFrameStep(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.core.Entities().RunApplies();
        table.core.ProcessEngineMessages();
        benchmark::DoNotOptimize(table.core.DrawFrame());
    }
}
BENCHMARK(BM_Core_IdleFrameStep);

}  // namespace

BENCHMARK_MAIN();
