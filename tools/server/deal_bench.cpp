// Simulated deals per second on the server alone (three simulated players, no messages kept),
// next to the deal itself (shuffle, deal and the deal-time hand search) in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "tools/server/DealTable.h"

namespace lc {
namespace {

CDealTable::Options Simulated() {
    CDealTable::Options o;
    for (bool& s : o.simulated) s = true;
    return o;
}

// A played deal from start to round result.
void BM_SimulatedDeal(benchmark::State& state) {
    CDealTable table(Simulated());
    for (auto _ : state) {
        table.Start(0);
        benchmark::DoNotOptimize(table.LastResult().winner);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["moves/deal"] = benchmark::Counter(static_cast<double>(table.Steps()) / static_cast<double>(table.Deals()));
}
BENCHMARK(BM_SimulatedDeal);

// Baseline: the start of a deal only, through the table logic's start check.
void BM_DealOnly(benchmark::State& state) {
    CTableRandom rng(1);
    CLongCardLogic logic(&rng);
    for (int c = 0; c < kChairs; ++c) {
        auto u = std::make_unique<CTableUser>();
        u->userId = 100 + c;
        logic.AddUser(std::move(u));
        logic.SeatPlayer(c, 100 + c);
    }
    int params[kGameParams] = {};
    params[10] = 1;
    params[11] = -2147483647 - 1;
    params[12] = params[13] = params[14] = 2147483647;
    for (auto _ : state) {
        logic.Reset(0);
        int chair = -1;
        benchmark::DoNotOptimize(logic.CheckStart(chair, params));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DealOnly);

}  // namespace
}  // namespace lc
BENCHMARK_MAIN();
