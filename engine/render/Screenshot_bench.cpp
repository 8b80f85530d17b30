// The screenshot writer beside stb_image_write's own call on an 800 x 600 frame:
//   build/host/engine/render/render_media_bench
// Goal: the writer costs at most 10% more time than the plain call.
#include "engine/render/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;

const std::vector<BYTE>& Frame() {
    static const std::vector<BYTE> frame = [] {
        std::vector<BYTE> rgb(kWidth * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                BYTE* p = &rgb[(y * kWidth + x) * 3];
                p[0] = static_cast<BYTE>(x / 4);
                p[1] = static_cast<BYTE>(y / 3);
                p[2] = static_cast<BYTE>((x ^ y) & 0xFF);
            }
        return rgb;
    }();
    return frame;
}

std::string Path(const char* name) { return std::string("/tmp/") + name + std::to_string(::getpid()) + ".jpg"; }

// The plain call, on the frame as the writer gets it (bottom row first, flipped on writing).
void BM_StbWriteJpg(benchmark::State& state) {
    const std::string path = Path("lc_bench_stb");
    stbi_flip_vertically_on_write(1);
    for (auto _ : state) benchmark::DoNotOptimize(stbi_write_jpg(path.c_str(), kWidth, kHeight, 3, Frame().data(), 75));
    stbi_flip_vertically_on_write(0);
    std::remove(path.c_str());
}
BENCHMARK(BM_StbWriteJpg)->Unit(benchmark::kMillisecond);

void BM_SaveRgbAsJpeg(benchmark::State& state) {
    const std::string path = Path("lc_bench_shot");
    for (auto _ : state) benchmark::DoNotOptimize(SaveRgbAsJpeg(path, Frame().data(), kWidth, kHeight, 75));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveRgbAsJpeg)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
