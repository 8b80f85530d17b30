// A line of twenty Chinese characters measured and drawn by the text renderer, beside
// stb_truetype rasterising the same glyphs on its own (the floor under the renderer's cost).
#include "engine/text/TextRenderer.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// These are the same 19 characters, once as narrow text for the renderer and once as code points
// for stb. Both benchmarks report 19 items per iteration, so the two strings and both counts must
// change together.
const char kLine[] = "长牌一局三人对坐出牌吃碰胡了再来一把好";
const char32_t kCodepoints[] = U"长牌一局三人对坐出牌吃碰胡了再来一把好";
constexpr int kHeight = 20;

void BM_TextRenderer_MeasureAndDrawLine(benchmark::State& state) {
    CTextRenderer renderer;
    // Without a buffer the renderer draws nothing, so going on would time empty calls.
    if (!renderer.Create()) {
        state.SkipWithError("no font");
        return;
    }
    renderer.SelectFont(kHeight, 400, "宋体", 0, 0);
    // The line needs 19 * 20 = 380 by 20 pixels, so it fits without wrapping or being cut.
    std::vector<DWORD> canvas(800 * 40);
    for (auto _ : state) {
        int width = 0, bottom = 0;
        renderer.MeasureText(0, 0, kLine, &width, &bottom);
        renderer.DrawMarkupText(canvas.data(), 800, 40, 0, 0, kLine);
        benchmark::DoNotOptimize(canvas.data());
        benchmark::DoNotOptimize(width + bottom);
    }
    state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_TextRenderer_MeasureAndDrawLine);

void BM_Stb_RasteriseSameGlyphs(benchmark::State& state) {
    std::FILE* f = std::fopen("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "rb");
    if (!f) {
        state.SkipWithError("no font");
        return;
    }
    // At most 16 MiB is read, and the vector then shrinks to the bytes read. It must outlive font,
    // which keeps a pointer into it.
    std::vector<unsigned char> bytes(16 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    stbtt_fontinfo font{};
    stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0));
    // This maps the em square, not ascent to descent, to 20 pixels.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, kHeight);
    // A 40 by 40 buffer leaves room for boxes larger than the em; the stride below must match its
    // width.
    std::vector<unsigned char> glyph(kHeight * 2 * kHeight * 2);
    for (auto _ : state) {
        for (const char32_t* c = kCodepoints; *c; ++c) {
            const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(*c));
            int x0, y0, x1, y1;
            stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &x0, &y0, &x1, &y1);
            stbtt_MakeGlyphBitmap(&font, glyph.data(), x1 - x0, y1 - y0, kHeight * 2, scale, scale, index);
        }
        benchmark::DoNotOptimize(glyph.data());
    }
    state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_Stb_RasteriseSameGlyphs);

}  // namespace

BENCHMARK_MAIN();
