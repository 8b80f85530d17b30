// Fuzzes the blitters, DrawSprite and a layer with arguments read from the input: buffers are
// allocated to their exact sizes, so any read or write outside them is caught by the sanitizers;
// the fast forms must agree with the reference form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/render/RenderLayer.h"
#include "engine/render/SpriteDraw.h"

namespace {

// Hands out the fuzzer's bytes as values. Once they run out u8 returns 0, so a short input is
// still a complete test case, but a loop that should stop at the end must look at n itself.
struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint32_t u8() { return n ? (--n, *p++) : 0; }
    std::int32_t i32() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= u8() << (8 * k);
        return static_cast<std::int32_t>(v);
    }
    // Mostly small values, sometimes anything.
    int coord() { return u8() < 230 ? int(u8()) - 64 : i32(); }
    // The first ten byte values pick special cases, the rest run from (10 - 128) * 3.7 = -436.6 up
    // to 469.9. Angles and opacities both come from here, so an opacity often lies outside 0 to 1.
    double real() {
        static const double specials[] = {0.0, 1.0, 0.5, -0.1, 1.2, 90.0, 180.0, -33.3, 1e9, -1e9};
        const std::uint32_t k = u8();
        return k < 10 ? specials[k] : (int(k) - 128) * 3.7;
    }
};

void Blit(Input& in) {
    const blit::Member member = static_cast<blit::Member>(in.u8() % blit::kMemberCount);
    const int dstW = 1 + in.u8() % 48, dstH = 1 + in.u8() % 48;
    const int srcW = 1 + in.u8() % 40, srcH = 1 + in.u8() % 40;
    const int bpp = blit::SourceBytesPerPixel(member);
    std::vector<BYTE> src(std::size_t(srcW) * srcH * bpp);
    for (auto& b : src) b = BYTE(in.u8());
    std::vector<BYTE> palette(768);
    // Seeds every 37th byte, which costs 21 input bytes instead of 768; the rest stay 0.
    for (std::size_t i = 0; i < palette.size(); i += 37) palette[i] = BYTE(in.u8());
    blit::Args a;
    a.dstRow = dstW;
    a.dstHeight = dstH;
    a.dstX = in.coord();
    a.dstY = in.coord();
    // Braced values are read left to right, but nothing sorts them, so right may be less than
    // left.
    a.clip = {in.coord(), in.coord(), in.coord(), in.coord()};
    a.src = src.data();
    a.srcRow = srcW;
    a.srcHeight = srcH;
    a.srcX = in.coord();
    a.srcY = in.coord();
    a.width = in.u8() < 240 ? int(in.u8()) % 64 : in.i32();
    a.height = in.u8() < 240 ? int(in.u8()) % 64 : in.i32();
    a.transparent = in.u8() < 128 ? in.u8() : kNoTransparentIndex;
    a.palette = palette.data();
    a.angle = in.real();
    a.opacity = in.real();
    a.back = in.u8() < 128 ? kNoBackColor : DWORD(in.i32());
    std::vector<DWORD> start(std::size_t(dstW) * dstH);
    for (auto& p : start) p = DWORD(in.u8()) * 0x01010101u;
    // Both forms start from the same background and the same arguments apart from dst, so a
    // difference comes from the implementation; abort is what the fuzzer reports as a crash.
    std::vector<DWORD> ref = start, fast = start;
    a.dst = ref.data();
    blit::Draw(member, a, blit::Impl::Reference);
    a.dst = fast.data();
    blit::Draw(member, a, blit::Impl::Simd);
    if (ref != fast) std::abort();
}

void Sprite(Input& in) {
    const int w = 1 + in.u8() % 24, h = 1 + in.u8() % 24, frames = 1 + in.u8() % 3;
    const DWORD flags = in.u8() & 0x0F;
    ImageRes image{};
    image.width = WORD(w);
    image.height = WORD(h);
    image.frameCount = WORD(frames);
    image.flags = flags;
    image.key = in.u8();
    std::vector<BYTE> pixels(std::size_t(w) * h * frames * image.BytesPerPixel());
    for (auto& b : pixels) b = BYTE(in.u8());
    std::vector<BYTE> palette(768, 9);
    image.pixels = pixels.data();
    image.pixelBytes = DWORD(pixels.size());
    image.palette = in.u8() < 200 ? palette.data() : nullptr;
    SpriteGeometry g{};
    g.angle = in.u8() < 128 ? 0.0 : in.real();
    g.viewX = in.coord();
    g.viewY = in.coord();
    g.x = in.coord();
    g.y = in.coord();
    g.width = in.u8() < 240 ? int(in.u8()) % 64 : in.i32();
    g.height = in.u8() < 240 ? int(in.u8()) % 64 : in.i32();
    // Keeps bits 0x02, 0x08 and 0x20; kDrawInvert is decided by a byte of its own.
    g.drawFlags = in.u8() & 0x2A;
    if (in.u8() & 1) g.drawFlags |= kDrawInvert;
    g.clip = {in.coord(), in.coord(), in.coord(), in.coord()};
    std::vector<DWORD> target(32 * 32);
    DrawSprite(PixelBuffer{target.data(), 32, 32}, g, image, in.coord(), in.coord(), in.coord(), in.coord(), in.real(),
               in.u8() < 128 ? kNoBackColor : DWORD(in.i32()));
}

void Layer(Input& in) {
    CRenderLayer layer;
    ViewRect v = {50, 40, 100, 80, in.coord(), in.coord(), 100, 80};
    layer.SetView(v);
    // The layer is given pointers to these. A deque's push_back leaves earlier elements where they
    // are; a vector could move them and make those pointers stale.
    std::deque<SpriteGeometry> geometries;
    ResourcePayload payload{};
    payload.typeCode = kKindCanvas;
    std::vector<DWORD> keys;
    for (int op = 0; op < 64 && in.n; ++op) {
        const std::uint32_t what = in.u8() % 6;
        // Removed keys stay in the list, so later operations are also tried with keys already
        // taken out; before the first AddItem a raw byte serves as the key.
        const DWORD key = keys.empty() ? in.u8() : keys[in.u8() % keys.size()];
        if (what == 0) {
            SpriteGeometry g{};
            g.angle = in.u8() < 128 ? 0.0 : in.real();
            g.x = in.coord();
            g.y = in.coord();
            g.z = in.coord();
            g.width = in.coord();
            g.height = in.coord();
            g.radius = in.coord();
            g.drawFlags = in.u8() & 0x6;
            g.clip = {in.coord(), in.coord(), in.coord(), in.coord()};
            geometries.push_back(g);
            keys.push_back(layer.AddItem("", in.u8(), 0, &geometries.back(), in.real(), in.u8() & 1, &payload));
        } else if (what == 1 && !geometries.empty()) {
            // Picked independently of the key, so an item can be handed a geometry that was added
            // for another one.
            SpriteGeometry& g = geometries[in.u8() % geometries.size()];
            g.x = in.coord();
            g.angle = in.real();
            layer.UpdateItemGeometry(key, 0, int(in.u8() % 3), in.real(), &g);
        } else if (what == 2) {
            layer.UpdateItem(key, 0, int(in.u8() % 3), in.real());
        } else if (what == 3) {
            layer.RemoveItem(key);
        } else if (what == 4) {
            layer.SetPickable(key, 1);
            if (in.u8() & 1) layer.SetFocus(key);
            layer.HitTest(in.coord(), in.coord());
        } else {
            // Operation 5 ends up here, and so does 1 while there is no geometry yet. The merged
            // rectangles feed the draw list, which is cleared again afterwards.
            std::vector<RECT> rects;
            layer.MergeDirtyRects(rects);
            layer.BuildDirtyDrawList(rects);
            layer.ClearDrawList();
        }
    }
}

}  // namespace

// The first byte picks the test, the rest feeds it. An empty input reads as 0 and runs Blit with
// 1x1 buffers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    switch (in.u8() % 3) {
    case 0: Blit(in); break;
    case 1: Sprite(in); break;
    default: Layer(in); break;
    }
    return 0;
}
