// Speed of the win check, the deal-time hand search and a whole deal, next to a copy of one
// table block measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "game/rules/HandSearch.h"
#include "game/rules/LongCardLogic.h"
#include "game/rules/TableBlocks.h"
#include "game/rules/Tiles.h"

namespace lc {
namespace {

// Discards each line, so the search and the deal have a log writer to call while no output enters
// the timings.
struct NoLog : ILogWriter {
    void WriteLine(const char*) override {}
};

struct Hand {
    int counts[kKindCount];
    int unseen[kKindCount];
    int tile;
};

// Hands of 20 dealt tiles from seeded shuffles, with the next wall tile as the offered one.
std::vector<Hand> RandomHands(int n) {
    // The fixed seed repeats the same shuffles on every run, which keeps timings from different
    // runs comparable.
    CTableRandom rng(20240601u);
    std::vector<Hand> hands;
    int ids[kTileCount];
    // One shuffle serves three hands, ids at positions 0-19, 20-39 and 40-59, with positions 60,
    // 61 and 62 as their offered tiles. For n = 4096, 1365 shuffles give 4095 hands and the next
    // stops after one, hence the size test in the inner loop too.
    while (static_cast<int>(hands.size()) < n) {
        for (int i = 0; i < kTileCount; ++i) ids[i] = i;
        ShuffleTiles(ids, kTileCount, rng);
        for (int c = 0; c < 3 && static_cast<int>(hands.size()) < n; ++c) {
            Hand h = {};
            for (int t = 0; t < 20; ++t) ++h.counts[GetTileKind(ids[c * 20 + t])];
            // Five tiles of a kind less those in this hand, so a kind held twice leaves 3. Neither
            // the offered tile nor the other two hands are subtracted.
            for (int k = 0; k < kKindCount; ++k) h.unseen[k] = 5 - h.counts[k];
            h.tile = ids[60 + c];
            hands.push_back(h);
        }
    }
    return hands;
}

void BM_Baseline_CopyTableBlock(benchmark::State& state) {
    std::vector<std::uint8_t> a(TableBlock::kWireSize, 1), b(TableBlock::kWireSize);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        // Letting the pointer escape and then clobbering memory makes the compiler perform each
        // copy, although nothing reads the result.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_CopyTableBlock);

void BM_CheckWinRandomHands(benchmark::State& state) {
    const auto hands = RandomHands(4096);
    const int peng[kKindCount] = {};
    size_t i = 0;
    for (auto _ : state) {
        // The mask cycles through the hands without a division. It works because 4096 is a power
        // of two and must change together with the count passed to RandomHands.
        const Hand& h = hands[i++ & 4095];
        benchmark::DoNotOptimize(CheckWin(false, h.tile, h.counts, 0, 0, peng));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckWinRandomHands);

void BM_CheckWinNearWin(benchmark::State& state) {
    // Fives and fours with a pair that the tile completes, and mixed complementary hands.
    const int near[][kKindCount] = {
        {5, 0, 0, 0, 0, 4, 0, 2, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 4},
        {0, 0, 2, 2, 0, 0, 2, 2, 0, 1, 1, 1, 2, 2, 0, 0, 0, 2, 2, 0, 0},
        {2, 0, 0, 0, 2, 2, 2, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0, 0, 0, 0, 2},
    };
    // Entry j belongs to row j of near; the loop picks both with the same index.
    const int tiles[] = {7, 17, 20};
    const int peng[kKindCount] = {};
    size_t i = 0;
    for (auto _ : state) {
        const size_t j = i++ % 3;
        benchmark::DoNotOptimize(CheckWin(false, tiles[j], near[j], 1, 10, peng));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckWinNearWin);

// One evaluation per chair of random deals; the counters give the median and the worst of
// 10,000 hands in microseconds and search nodes.
void BM_EvaluateRandomDeals(benchmark::State& state) {
    const auto hands = RandomHands(10000);
    NoLog log;
    std::vector<double> micros;
    long worstNodes = 0;
    for (auto _ : state) {
        // Cleared per iteration, so the median and worst times describe the last pass only, while
        // worstNodes keeps the maximum over all passes.
        micros.clear();
        for (const Hand& h : hands) {
            HandSearchInput in = {};
            std::memcpy(in.hand, h.counts, sizeof in.hand);
            std::memcpy(in.unseen, h.unseen, sizeof in.unseen);
            // A new search per hand, built before the clock starts: its construction is left out
            // of the microsecond counters but is part of the time the benchmark itself reports.
            CHandSearch search(in.pengChance, &log);
            HandPotential out;
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(search.EvaluateHandPotential(in, out));
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            worstNodes = std::max(worstNodes, search.NodesVisited());
        }
    }
    std::sort(micros.begin(), micros.end());
    // Needs the sort above; with 10,000 samples this is element 5000, the upper of the two middle
    // ones.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.counters["worst_nodes"] = static_cast<double>(worstNodes);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(hands.size()));
}
// Three fixed passes make 30,000 evaluations.
BENCHMARK(BM_EvaluateRandomDeals)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EvaluateWorstBuiltHand(benchmark::State& state) {
    // The costliest hand a hill climb over hands and unseen counts found.
    const int hand[kKindCount] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 2, 2, 2, 2, 2, 0, 1, 0, 0};
    const int unseen[kKindCount] = {5, 2, 2, 4, 4, 3, 3, 0, 0, 5, 4, 2, 3, 3, 3, 3, 3, 0, 3, 0, 1};
    HandSearchInput in = {};
    std::memcpy(in.hand, hand, sizeof hand);
    std::memcpy(in.unseen, unseen, sizeof unseen);
    NoLog log;
    long nodes = 0;
    for (auto _ : state) {
        CHandSearch search(in.pengChance, &log);
        HandPotential out;
        benchmark::DoNotOptimize(search.EvaluateHandPotential(in, out));
        nodes = search.NodesVisited();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    // Reported beside the node count to show how near this hand comes to the search limit.
    state.counters["budget"] = static_cast<double>(kHandSearchNodeBudget);
}
BENCHMARK(BM_EvaluateWorstBuiltHand)->Unit(benchmark::kMicrosecond);

// A predictable clock: the first TickCount gives 12352 and each later one 7 more, wrapping as
// unsigned, while Seconds stays 0.
struct StepClock : ITableClock {
    std::uint32_t tick = 12345;
    std::uint32_t TickCount() override { return tick += 7; }
    long long Seconds() override { return 0; }
};

void BM_WholeDeal(benchmark::State& state) {
    // Declared before logic, which is given pointers to all three. The generator is not reseeded
    // in the loop, so its state runs on from deal to deal.
    CTableRandom rng(5);
    StepClock clock;
    NoLog log;
    CLongCardLogic logic(&rng, &clock, &log);
    long tries = 0, deals = 0;
    for (auto _ : state) {
        logic.Reset(0);
        benchmark::DoNotOptimize(logic.Deal());
        tries += logic.DealTries();
        ++deals;
    }
    // An average over all deals, since a single deal may take several shuffles.
    state.counters["shuffles_per_deal"] = static_cast<double>(tries) / static_cast<double>(deals);
}
BENCHMARK(BM_WholeDeal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lc

BENCHMARK_MAIN();
