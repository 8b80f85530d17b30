// The mixer beside a plain copy of its output:
//   build/host/platform/audio/audio_bench
// Goal: mixing three playbacks of a 44.1 kHz stereo sample moves at least a quarter of memcpy's
// bytes a second (compare the bytes_per_second of BM_MixThreePlaybacks and BM_MemcpyFromSample:
// both read a ten-second sample as it plays; BM_MemcpyOutput copies one small buffer that stays
// in the cache). BM_MixThreeSourcesByPath shows the sum alone through each instruction set.
#include "platform/audio/SoundMixer.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr std::size_t kFrames = 4096;

DecodedSound TenSeconds() {
    DecodedSound s;
    s.channels = 2;
    s.rate = 44100;
    s.samples.resize(44100 * 2 * 10);
    for (std::size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = static_cast<std::int16_t>((i * 2654435761u) >> 17);
    return s;
}

void BM_MemcpyOutput(benchmark::State& state) {
    std::vector<std::int16_t> from(kFrames * 2, 7), to(kFrames * 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(std::int16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * to.size() * sizeof(std::int16_t)));
}
BENCHMARK(BM_MemcpyOutput);

// The output's bytes copied from the sample at the place a playback has reached, moving on as it
// does.
void BM_MemcpyFromSample(benchmark::State& state) {
    const DecodedSound sound = TenSeconds();
    std::vector<std::int16_t> to(kFrames * 2);
    std::size_t position = 0;
    for (auto _ : state) {
        if (position + to.size() > sound.samples.size()) position = 0;
        std::memcpy(to.data(), sound.samples.data() + position, to.size() * sizeof(std::int16_t));
        position += to.size();
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * to.size() * sizeof(std::int16_t)));
}
BENCHMARK(BM_MemcpyFromSample);

void BM_MixThreePlaybacks(benchmark::State& state) {
    CSoundMixer mixer;
    const std::uint32_t sample = mixer.AddSample(TenSeconds(), 3, kSampleOverPosition);
    std::vector<std::int16_t> out(kFrames * 2);
    for (auto _ : state) {
        while (mixer.PlayingCount() < 3) mixer.Play(mixer.GetChannel(sample), true, 200);
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(std::int16_t)));
}
BENCHMARK(BM_MixThreePlaybacks);

// The sum alone through each path (0 scalar, 1 SSE2, 2 AVX2), over three sources moving on
// through the sample as the playbacks do.
void BM_MixThreeSourcesByPath(benchmark::State& state) {
    const MixPath path = static_cast<MixPath>(state.range(0));
    if (!MixPathAvailable(path)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const DecodedSound sound = TenSeconds();
    std::vector<std::int16_t> out(kFrames * 2);
    std::size_t position = 0;
    for (auto _ : state) {
        if (position + out.size() > sound.samples.size()) position = 0;
        const MixSource sources[3] = {{sound.samples.data() + position, out.size(), 200},
                                      {sound.samples.data() + position, out.size(), 200},
                                      {sound.samples.data() + position, out.size(), 200}};
        MixSourcesBy(path, out.data(), out.size(), sources, 3);
        position += out.size();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(std::int16_t)));
}
BENCHMARK(BM_MixThreeSourcesByPath)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
