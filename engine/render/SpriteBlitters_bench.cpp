// Pixel rates of the blitter classes beside memcpy of the same bytes, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/render/SpriteBlitters.h"
#include "engine/render/SpriteDraw.h"

namespace {

struct Size {
    int w, h;
};
// The benchmarks pick an entry by state.range(0). Their DenseRange(0, 2) covers exactly these
// three, so a further size also needs a wider range there.
const Size kSizes[] = {{32, 32}, {256, 256}, {1024, 768}};

// Sprite-like pixels: a quarter clear, half opaque, a quarter partly transparent (edges).
std::vector<DWORD> RandomPixels(std::size_t n, bool mixedAlpha) {
    // The fixed seed gives the same pixels on each run. Two calls with the same n also draw the
    // same colours and differ only in the alpha that mixedAlpha decides.
    std::mt19937 rng(5);
    std::vector<DWORD> v(n);
    for (auto& p : v) {
        p = rng();
        // Two bits of the green channel choose the alpha: 0 makes the pixel clear, 1 keeps its
        // random alpha, 2 and 3 make it opaque. Without mixedAlpha each pixel becomes opaque.
        const unsigned kind = (p >> 8) & 3;
        if (!mixedAlpha || kind >= 2) p |= 0xFF000000u;
        else if (kind == 0) p &= 0x00FFFFFFu;
    }
    return v;
}

void SetRate(benchmark::State& state, int w, int h) {
    // Counts destination pixels, at four bytes each, whatever the source format, so that the rates
    // of all members can be set beside those of memcpy.
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h * 4);
}

// An opaque 32-bit picture that owns its pixels. The image points into the vector, so it is valid
// only as long as that buffer lives and the vector is not resized.
struct FakePicture {
    std::vector<DWORD> pixels;
    ImageRes image{};
    FakePicture(int w, int h) : pixels(RandomPixels(std::size_t(w) * h, false)) {
        image.width = WORD(w);
        image.height = WORD(h);
        image.frameCount = 1;
        image.pixels = reinterpret_cast<BYTE*>(pixels.data());
        image.pixelBytes = DWORD(pixels.size() * 4);
    }
};

void BM_Memcpy(benchmark::State& state) {
    const Size sz = kSizes[state.range(0)];
    const auto src = RandomPixels(std::size_t(sz.w) * sz.h, false);
    std::vector<DWORD> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        // Together with ClobberMemory this keeps the compiler from dropping writes to a buffer
        // that is never read afterwards.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, sz.w, sz.h);
}

// One member over a whole destination of the sprite's size, through the chosen form.
void RunMember(benchmark::State& state, blit::Member member, blit::Impl impl, double opacity, double angle) {
    const Size sz = kSizes[state.range(0)];
    const std::size_t n = std::size_t(sz.w) * sz.h;
    const auto src32 = RandomPixels(n, true);
    // Two bytes per pixel are enough for index and alpha pairs; members with one byte per pixel
    // read just the first half.
    std::vector<BYTE> src8(n * 2);
    std::mt19937 rng(9);
    for (auto& b : src8) b = BYTE(rng());
    std::vector<BYTE> pal(768);
    for (auto& b : pal) b = BYTE(rng());
    const auto start = RandomPixels(n, false);
    // Filled once and not restored between iterations, so from the second iteration on the member
    // draws over its own earlier result.
    std::vector<DWORD> dst = start;
    blit::Args a;
    a.dst = dst.data();
    a.dstRow = sz.w;
    a.dstHeight = sz.h;
    a.clip = {0, 0, sz.w, sz.h};
    a.src = blit::SourceBytesPerPixel(member) == 4 ? static_cast<const void*>(src32.data())
                                                   : static_cast<const void*>(src8.data());
    a.srcRow = sz.w;
    a.srcHeight = sz.h;
    a.width = sz.w;
    a.height = sz.h;
    a.palette = pal.data();
    a.opacity = opacity;
    a.angle = angle;
    // The index bytes are random, so roughly one pixel in 256 is skipped by members that check the
    // key.
    a.transparent = 3;
    for (auto _ : state) {
        blit::Draw(member, a, impl);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // The rate counts the whole w by h destination, also for turned members, which may leave part
    // of it untouched.
    SetRate(state, sz.w, sz.h);
}

// Alpha over with a sprite-shaped source: an opaque disc with a soft rim and a clear outside.
void BM_AlphaOverSprite(benchmark::State& state) {
    const Size sz = kSizes[state.range(0)];
    std::vector<DWORD> src(std::size_t(sz.w) * sz.h);
    std::mt19937 rng(4);
    const double rx = sz.w / 2.0, ry = sz.h / 2.0;
    for (int y = 0; y < sz.h; ++y)
        for (int x = 0; x < sz.w; ++x) {
            // d is the squared distance from the centre, scaled so that the ellipse touching the
            // sides has d = 1. The corner (0, 0) has dx = dy = -1 and d = 2, so it is clear.
            const double dx = (x - rx) / rx, dy = (y - ry) / ry, d = dx * dx + dy * dy;
            // About 63% of the area comes out opaque, 16% is rim and 21% is clear, which gives the
            // rows long runs of alike pixels.
            const DWORD alpha = d < 0.8 ? 255 : d < 1.0 ? 128 : 0;
            src[std::size_t(y) * sz.w + x] = (rng() & 0xFFFFFF) | (alpha << 24);
        }
    std::vector<DWORD> dst = RandomPixels(src.size(), false);
    blit::Args a;
    a.dst = dst.data();
    a.dstRow = a.srcRow = a.width = sz.w;
    a.dstHeight = a.srcHeight = a.height = sz.h;
    a.clip = {0, 0, sz.w, sz.h};
    a.src = src.data();
    for (auto _ : state) {
        blit::Draw(blit::Member::ArgbAlpha, a, blit::DefaultImpl());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, sz.w, sz.h);
}
BENCHMARK(BM_AlphaOverSprite)->DenseRange(0, 2)->MinTime(0.05);

void BM_OpaqueRowCopy(benchmark::State& state) {
    // Whole rows, one memcpy each.
    const Size sz = kSizes[state.range(0)];
    const auto src = RandomPixels(std::size_t(sz.w) * sz.h, false);
    std::vector<DWORD> dst(src.size());
    for (auto _ : state) {
        for (int y = 0; y < sz.h; ++y)
            std::memcpy(dst.data() + std::size_t(y) * sz.w, src.data() + std::size_t(y) * sz.w, std::size_t(sz.w) * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, sz.w, sz.h);
}

// Defines one benchmark function and registers it for the three sizes. The name must be unique in
// the file, and the semicolon comes from the place of use.
#define LC_MEMBER_BENCH(name, member, impl, opacity, angle)                                    \
    void BM_##name(benchmark::State& state) { RunMember(state, member, impl, opacity, angle); } \
    BENCHMARK(BM_##name)->DenseRange(0, 2)->MinTime(0.05)

BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->MinTime(0.05);
BENCHMARK(BM_OpaqueRowCopy)->DenseRange(0, 2)->MinTime(0.05);

// The opaque copy of DrawSprite: an opaque 32-bit picture at full opacity.
void BM_OpaqueSprite(benchmark::State& state) {
    const Size sz = kSizes[state.range(0)];
    FakePicture pic(sz.w, sz.h);
    std::vector<DWORD> dst(std::size_t(sz.w) * sz.h);
    const PixelBuffer target = {dst.data(), sz.w, sz.h};
    SpriteGeometry g{};
    g.viewX = (sz.w + 1) / 2;
    g.viewY = (sz.h + 1) / 2;
    g.width = sz.w;
    g.height = sz.h;
    for (auto _ : state) {
        DrawSprite(target, g, pic.image, 0, 0, sz.w, sz.h, 1.0, kNoBackColor);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, sz.w, sz.h);
}
BENCHMARK(BM_OpaqueSprite)->DenseRange(0, 2)->MinTime(0.05);
// The pairs below that differ only in the form show what the default form gains over the scalar or
// reference one on the same pixels.
LC_MEMBER_BENCH(KeyedCopy, blit::Member::ArgbKeyed, blit::DefaultImpl(), 1.0, 0.0);
LC_MEMBER_BENCH(KeyedCopyScalar, blit::Member::ArgbKeyed, blit::Impl::Scalar, 1.0, 0.0);
LC_MEMBER_BENCH(AlphaOver, blit::Member::ArgbAlpha, blit::DefaultImpl(), 1.0, 0.0);
LC_MEMBER_BENCH(AlphaOverScalar, blit::Member::ArgbAlpha, blit::Impl::Scalar, 1.0, 0.0);
LC_MEMBER_BENCH(AlphaOverReference, blit::Member::ArgbAlpha, blit::Impl::Reference, 1.0, 0.0);
// Opacity 0.5 makes each source alpha get scaled first, a step that the runs at 1.0 do without.
LC_MEMBER_BENCH(AlphaHalf, blit::Member::ArgbAlpha, blit::DefaultImpl(), 0.5, 0.0);
LC_MEMBER_BENCH(IndexAlpha, blit::Member::IndexAlpha, blit::DefaultImpl(), 1.0, 0.0);
LC_MEMBER_BENCH(Indexed, blit::Member::Indexed, blit::DefaultImpl(), 1.0, 0.0);
LC_MEMBER_BENCH(AlphaRotated, blit::Member::ArgbAlphaRotated, blit::DefaultImpl(), 1.0, 30.0);
LC_MEMBER_BENCH(KeyedRotated, blit::Member::ArgbKeyedRotated, blit::DefaultImpl(), 1.0, 30.0);
LC_MEMBER_BENCH(ArgbSmooth, blit::Member::ArgbSmooth, blit::DefaultImpl(), 1.0, 30.0);
LC_MEMBER_BENCH(IndexAlphaSmooth, blit::Member::IndexAlphaSmooth, blit::DefaultImpl(), 1.0, 30.0);

}  // namespace

BENCHMARK_MAIN();
