// Decoding speed of .pps pictures per codec and pixel kind, beside memcpy (raw planes), memset
// (run-length runs) and bare zlib uncompress (codec 5) of the same bytes; a PNG through our
// picture layer beside stb_image alone on the same file; pack registration and name look-ups.
#include "engine/resources/ImageDecode.h"
#include "engine/resources/PpsDecoder.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "platform/image/ImageDecoder.h"
#include "tests/fixtures/ImageWriter.h"
#include "tests/fixtures/PackWriter.h"
#include "tests/fixtures/PpsWriter.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kFrames = 4;

// Sprite-like pixels: transparent margins, flat areas and shaded detail.
std::vector<BYTE> SpritePixels(std::size_t pixels, int bytesPerPixel, unsigned seed) {
    // The generator is seeded by the caller, so the same arguments give the same bytes on every
    // run and timings stay comparable.
    std::mt19937 rng(seed);
    std::vector<BYTE> v(pixels * bytesPerPixel);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::size_t x = i % kSide, y = (i / kSide) % kSide;
        // Columns 40 to 215 from row 30 down are drawn; everything else is zero in all channels.
        const bool margin = x < 40 || x > 215 || y < 30;
        // Works in tiles of 32 by 32 pixels: at x=64, y=32 the sum 2+1 divides by 3, so the tile
        // is flat; at x=96 the sum is 4 and it is shaded.
        const bool flat = (x / 32 + y / 32) % 3 == 0;
        for (int c = 0; c < bytesPerPixel; ++c) {
            // Flat channels are 60, 100, 140 and 180. Shaded ones form a gradient with noise of 0
            // to 3, cut to a byte: x=100, y=50, c=1 gives 150 to 153.
            BYTE value = margin ? 0 : flat ? static_cast<BYTE>(60 + c * 40) : static_cast<BYTE>(x + y * c + rng() % 4);
            // The last byte of two-byte and four-byte pixels is alpha, either 0 or 255, and
            // replaces the value computed above.
            if (bytesPerPixel == 4 && c == 3) value = margin ? 0 : 255;
            if (bytesPerPixel == 2 && c == 1) value = margin ? 0 : 255;
            // Indices must stay below the 64 palette entries that Picture writes; a shaded 100
            // becomes 36.
            if (bytesPerPixel <= 2 && c == 0 && !margin) value = static_cast<BYTE>(value % 64);
            v[i * bytesPerPixel + c] = value;
        }
    }
    return v;
}

// Builds an encoded picture of kFrames frames. Kinds 0 and 1 use a palette, kinds 1 and 3 carry
// alpha, and the kind also indexes kKinds, so both must keep the same order.
std::vector<BYTE> Picture(BYTE codec, int kind) {
    PpsPicture s;
    s.codec = codec;
    s.width = kSide;
    s.height = kSide;
    const bool palette = kind < 2;
    const int bpp = palette ? (kind == 1 ? 2 : 1) : 4;
    // Palette adds 4 and alpha adds 8: kind 1 gives 12, kind 2 gives 0 and kind 3 gives 8.
    s.flags = (palette ? 4 : 0) | (kind == 1 || kind == 3 ? 8 : 0);
    s.paletteCount = palette ? 64 : 0;
    if (palette) s.palette.assign(64 * 3, 9);
    for (int k = 0; k < kFrames; ++k) {
        PpsFrame f;
        // The seed changes with the frame, so frames share their margins and flat tiles and differ
        // only in the shaded noise.
        f.pixels = SpritePixels(static_cast<std::size_t>(kSide) * kSide, bpp, k + 1);
        // Kind 2 has no alpha, so the fourth byte is made 255 everywhere, including the margins
        // that SpritePixels left at 0.
        if (kind == 2)
            for (std::size_t i = 3; i < f.pixels.size(); i += 4) f.pixels[i] = 255;
        f.alphaPlane = kind == 3;
        f.zlib = true;
        s.frames.push_back(f);
    }
    return WritePps(s);
}

const char* const kKinds[] = {"index", "index+alpha", "colour", "colour+alpha"};

void BM_DecodePps(benchmark::State& state) {
    const BYTE codec = static_cast<BYTE>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<BYTE> bytes = Picture(codec, kind);
    DWORD decoded = 0;
    for (auto _ : state) {
        // Each pass decodes into a fresh image and frees it, so allocation and release are part of
        // the measured time.
        ImageRes image{};
        decoded = DecodePps(bytes.data(), bytes.size(), image);
        benchmark::DoNotOptimize(image.pixels);
        FreeImageContents(image);
    }
    // Checked once after the loop, using the last result, so that a failed decode is reported as
    // an error instead of a speed.
    if (decoded == 0) state.SkipWithError("picture did not decode");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * decoded);
    state.SetLabel(std::string("codec ") + std::to_string(codec) + " " + kKinds[kind]);
}
// Five codecs by four kinds make 20 runs.
BENCHMARK(BM_DecodePps)->ArgsProduct({{1, 3, 4, 5, 6}, {0, 1, 2, 3}});

// The baselines move the same number of decoded bytes: all four frames of a 32-bit picture.
constexpr std::size_t kDecodedBytes = static_cast<std::size_t>(kSide) * kSide * 4 * kFrames;

void BM_Memcpy(benchmark::State& state) {
    std::vector<BYTE> from(kDecodedBytes, 1), to(kDecodedBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kDecodedBytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the memory is read, so that it cannot drop copies whose result
        // nobody uses.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodedBytes);
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
    std::vector<BYTE> to(kDecodedBytes);
    for (auto _ : state) {
        std::memset(to.data(), 7, kDecodedBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodedBytes);
}
BENCHMARK(BM_Memset);

void BM_ZlibUncompress(benchmark::State& state) {
    // The colour planes and alpha planes of the codec-5 colour+alpha picture, frame by frame.
    std::vector<std::vector<BYTE>> parts;
    std::vector<std::size_t> sizes;
    // Compression happens here, outside the timed loop. Parts alternate colour and alpha, two for
    // each frame, with the unpacked length at the same index in sizes.
    for (int k = 0; k < kFrames; ++k) {
        std::vector<BYTE> px = SpritePixels(static_cast<std::size_t>(kSide) * kSide, 4, k + 1);
        std::vector<BYTE> colour, alpha;
        for (std::size_t i = 0; i < px.size(); i += 4) {
            colour.insert(colour.end(), px.begin() + i, px.begin() + i + 3);
            alpha.push_back(px[i + 3]);
        }
        parts.push_back(DeflateBytes(colour.data(), colour.size()));
        // A frame has 196608 colour bytes and 65536 alpha bytes; over four frames that is 1048576,
        // equal to kDecodedBytes.
        sizes.push_back(colour.size());
        parts.push_back(DeflateBytes(alpha.data(), alpha.size()));
        sizes.push_back(alpha.size());
    }
    // Sized for a colour plane, the larger of the two kinds of part, and reused for both.
    std::vector<BYTE> out(kSide * kSide * 3);
    for (auto _ : state) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // uncompress takes the buffer's capacity in n and overwrites it with the length
            // written, so n is set anew for each part.
            uLongf n = static_cast<uLongf>(sizes[i]);
            uncompress(out.data(), &n, parts[i].data(), static_cast<uLong>(parts[i].size()));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDecodedBytes);
}
BENCHMARK(BM_ZlibUncompress);

// The fixed seed gives both PNG benchmarks the same file, so their times differ by the decoding
// path alone.
std::vector<BYTE> PngFile() {
    return WritePngRgba(kSide, kSide, SpritePixels(static_cast<std::size_t>(kSide) * kSide, 4, 9));
}

void BM_PngThroughLayer(benchmark::State& state) {
    const std::vector<BYTE> png = PngFile();
    for (auto _ : state) {
        ImageRes image{};
        image.key = kDefaultKeyColour;
        if (!DecodeImageFile(png.data(), png.size(), ".png", image)) state.SkipWithError("png did not decode");
        benchmark::DoNotOptimize(image.pixels);
        FreeImageContents(image);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_PngThroughLayer);

void BM_PngStbAlone(benchmark::State& state) {
    const std::vector<BYTE> png = PngFile();
    for (auto _ : state) {
        int w, h, comp;
        // The final 4 asks for four channels whatever the file holds, which matches the four bytes
        // per pixel counted below.
        stbi_uc* p = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_PngStbAlone);

void BM_PackRegistrationAndLookups(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    PackWriter w;
    std::vector<std::string> names;
    // Names and the pack are prepared before the timed loop, so building them does not count.
    for (int i = 0; i < entries; ++i) {
        names.push_back("r" + std::to_string(i) + ".text");
        w.Add(names.back(), ".txt", {'x'});
    }
    ResourcePlatformScope platform;
    InitLog("Game", LOG_LINE_END);
    platform.files.Put("bench.rqr", w.Build());
    for (auto _ : state) {
        // A new manager in each pass registers the pack from nothing; its destruction is timed as
        // well.
        CResourceManager manager;
        manager.LoadPack("bench.rqr", 0, 0);
        // Summing the ids gives the look-ups a result that is used, so they cannot be optimised
        // away.
        DWORD sum = 0;
        for (const std::string& n : names) sum += manager.FindIdByName(n);
        benchmark::DoNotOptimize(sum);
    }
    // An item is one entry, registered once and looked up once in each pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
}
// Two pack sizes a factor of ten apart show whether the cost per entry grows with the pack.
BENCHMARK(BM_PackRegistrationAndLookups)->Arg(500)->Arg(5000);

} // namespace

BENCHMARK_MAIN();
