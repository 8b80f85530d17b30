#include "platform/image/GifDecoder.h"

#include "platform/image/ImageDecoder.h"
#include "tests/fixtures/ImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Black, red, green, blue.
const std::vector<BYTE> kColours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

GifFrames DecodeGif(const std::vector<BYTE>& bytes, std::size_t budget = kImagePixelBudget) {
    GifFrames out;
    std::string error;
    EXPECT_TRUE(DecodeGifFrames(bytes.data(), bytes.size(), budget, out, error)) << error;
    return out;
}

// One letter a pixel of frame k: K, R, G, B for the opaque colours above, '.' for clear.
std::string Letters(const GifFrames& g, int k) {
    std::string s;
    const std::size_t pixels = static_cast<std::size_t>(g.width) * g.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const BYTE* p = g.rgba.data() + (k * pixels + i) * 4;
        if (p[3] == 0) s += '.';
        else if (p[0] == 255) s += 'R';
        else if (p[1] == 255) s += 'G';
        else if (p[2] == 255) s += 'B';
        else s += 'K';
    }
    return s;
}

GifFrame Frame(int x, int width, std::vector<BYTE> indexes, int dispose) {
    GifFrame f;
    f.x = x;
    f.width = width;
    f.height = 1;
    f.indexes = std::move(indexes);
    f.dispose = dispose;
    return f;
}

} // namespace

// A well-known 10 x 10 sample whose codes use the table, the code one past it and widen to 6 bits.
TEST(GifDecoder, DecodesTableCodes) {
    const std::vector<BYTE> sample = {
        'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0x91, 0, 0,
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0,
        0x21, 0xF9, 4, 0, 0, 0, 0, 0,
        0x2C, 0, 0, 0, 0, 10, 0, 10, 0, 0,
        2, 22, 0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75, 0xEC, 0x95, 0xFA,
        0xA8, 0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C, 0x01, 0, 0x3B};
    const char* rows[] = {"RRRRRBBBBB", "RRRRRBBBBB", "RRRRRBBBBB", "RRRWWWWBBB", "RRRWWWWBBB",
                          "BBBWWWWRRR", "BBBWWWWRRR", "BBBBBRRRRR", "BBBBBRRRRR", "BBBBBRRRRR"};
    GifFrames g = DecodeGif(sample);
    ASSERT_EQ(g.frameCount, 1);
    ASSERT_EQ(g.width, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const BYTE* p = g.rgba.data() + (y * 10 + x) * 4;
            const char c = rows[y][x];
            const BYTE want[3] = {static_cast<BYTE>(c != 'B' ? 255 : 0), static_cast<BYTE>(c == 'W' ? 255 : 0),
                                  static_cast<BYTE>(c != 'R' ? 255 : 0)};
            EXPECT_EQ(p[0], want[0]) << x << "," << y;
            EXPECT_EQ(p[1], want[1]) << x << "," << y;
            EXPECT_EQ(p[2], want[2]) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
}

// Each frame's disposal is done before the next frame is drawn: 1 keeps it, 2 clears its
// rectangle, 3 puts back what was under it. A "previous" disposal on the fourth frame or later
// made the decoder we used before read freed memory.
TEST(GifDecoder, DisposesEachFrameBeforeTheNext) {
    const std::vector<GifFrame> frames = {
        Frame(0, 4, {1, 1, 1, 1}, 1), Frame(1, 2, {2, 2}, 3), Frame(2, 2, {3, 3}, 2),
        Frame(0, 1, {0}, 3),          Frame(3, 1, {2}, 0),    Frame(1, 1, {3}, 3),
        Frame(0, 1, {2}, 0)};
    const char* want[] = {"RRRR", "RGGR", "RRBB", "KR..", "RR.G", "RB.G", "GR.G"};
    GifFrames g = DecodeGif(WriteGif(4, 1, kColours, -1, frames));
    ASSERT_EQ(g.frameCount, 7);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Letters(g, k), want[k]) << "frame " << k;
}

TEST(GifDecoder, TransparentIndexAndFramesPastTheEdgeDrawNothing) {
    // Index 3 is transparent; the frame reaches one column and one row past the 3 x 2 screen.
    GifFrame f;
    f.x = 1;
    f.y = 1;
    f.width = 3;
    f.height = 2;
    f.indexes = {1, 3, 2, 2, 2, 2};
    GifFrames g = DecodeGif(WriteGif(3, 2, kColours, 3, {f}));
    EXPECT_EQ(Letters(g, 0), "....R.");
}

TEST(GifDecoder, InterlacedRowsComeInFourPasses) {
    GifFrame f;
    f.width = 1;
    f.height = 10;
    f.interlaced = true;
    f.indexes = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}; // each row's own number, in stream order
    std::vector<BYTE> palette(16 * 3);
    for (int i = 0; i < 16; ++i) palette[i * 3] = static_cast<BYTE>(i * 10);
    GifFrames g = DecodeGif(WriteGif(1, 10, palette, -1, {f}));
    for (int y = 0; y < 10; ++y) EXPECT_EQ(g.rgba[y * 4], y * 10) << "row " << y;
}

// Noise of 256 colours fills the 4096-code table many times over: the writer either clears it
// or keeps it full, and both read back exactly.
TEST(GifDecoder, FullCodeTableClearedOrKept) {
    std::vector<BYTE> palette(256 * 3);
    for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = static_cast<BYTE>(i), palette[i * 3 + 2] = 7;
    std::vector<BYTE> noise(120 * 90);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        noise[i] = static_cast<BYTE>(i % 3 ? seed >> 16 : noise[i - 1 + (i == 0)]); // runs and noise
    }
    for (bool defer : {false, true}) {
        GifFrame f;
        f.indexes = noise;
        f.deferClear = defer;
        std::vector<BYTE> bytes = WriteGif(120, 90, palette, -1, {f});
        ASSERT_GT(bytes.size(), 9000u); // far more codes than the table holds
        DecodedImage d;
        std::string error;
        ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kFormatGif, d, error)) << error;
        EXPECT_EQ(d.indexes, noise) << (defer ? "kept" : "cleared");
    }
}

TEST(GifDecoder, DamageEndsThePictureAfterItsFirstFrame) {
    const std::vector<BYTE> badCode = {2, 1, 0x3C, 0}; // clear, then 7 with an empty table
    GifFrame good = Frame(0, 4, {1, 2, 3, 0}, 0);
    GifFrame bad = good;
    bad.rawData = badCode;
    std::vector<BYTE> twoFrames = WriteGif(4, 1, kColours, -1, {good, good});

    GifFrames g = DecodeGif(WriteGif(4, 1, kColours, -1, {good, bad, good}));
    EXPECT_EQ(g.frameCount, 1);
    EXPECT_EQ(Letters(g, 0), "RGBK");

    // The data ends inside the second frame's codes: what was decoded stays.
    std::vector<BYTE> cut(twoFrames.begin(), twoFrames.end() - 4);
    g = DecodeGif(cut);
    ASSERT_EQ(g.frameCount, 2);
    EXPECT_EQ(Letters(g, 1).substr(0, 2), "RG");

    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::size_t budget;
    } cases[] = {
        {"bad code in the first frame", WriteGif(4, 1, kColours, -1, {bad, good}), kImagePixelBudget},
        {"no frame", WriteGif(4, 1, kColours, -1, {}), kImagePixelBudget},
        {"not a GIF", {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}, kImagePixelBudget},
        {"no size", WriteGif(0, 4, kColours, -1, {good}), kImagePixelBudget},
        {"frames pass the budget", twoFrames, 7},
        {"cut inside the palette", std::vector<BYTE>(twoFrames.begin(), twoFrames.begin() + 20), kImagePixelBudget},
    };
    for (const Case& c : cases) {
        GifFrames out;
        std::string error;
        EXPECT_FALSE(DecodeGifFrames(c.bytes.data(), c.bytes.size(), c.budget, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out.frameCount, 0) << c.what;
        EXPECT_TRUE(out.rgba.empty()) << c.what;
    }
}
