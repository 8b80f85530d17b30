/*
 * Checks the pps decoder from single run-length packets up to whole structures. PaletteSpec and
 * ColourSpec describe a picture with repeatable random pixels, WritePps turns it into bytes, and
 * Decode runs DecodePps on them and collects the outcome in a Decoded. The refusal tests damage
 * otherwise valid bytes at offsets that follow the layout: 32 header bytes, the palette part, then
 * a 20-byte frame header and the frame's data.
 */
#include "engine/resources/PpsDecoder.h"

#include "tests/fixtures/PpsWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// distinct limits the value a run starts from, not the result: about one byte in four is replaced
// by one from the full range. std::mt19937 gives the same sequence for a seed on every platform,
// so a failure can be repeated.
std::vector<BYTE> RandomPixels(std::size_t n, unsigned seed, int distinct) {
    // Runs and noise, so the run-length codes use both packet kinds.
    std::mt19937 rng(seed);
    std::vector<BYTE> v(n);
    for (std::size_t i = 0; i < n;) {
        std::size_t run = rng() % 3 == 0 ? 1 + rng() % 200 : 1;
        BYTE value = static_cast<BYTE>(rng() % distinct);
        for (std::size_t k = 0; k < run && i < n; ++k) v[i++] = rng() % 4 == 0 ? static_cast<BYTE>(rng()) : value;
    }
    return v;
}

// Owns what DecodePps allocated and frees it even when a failed ASSERT returns early. The copy
// constructor is deleted because two copies would free the same buffers.
struct Decoded {
    DWORD result = 0;
    ImageRes image{};
    std::string paletteName;
    std::string error;
    Decoded() = default;
    Decoded(const Decoded&) = delete;
    ~Decoded() { FreeImageContents(image); }
};

void Decode(const std::vector<BYTE>& bytes, Decoded& d) {
    d.result = DecodePps(bytes.data(), bytes.size(), d.image, &d.paletteName, &d.error);
}

// Palette bytes are i * 5, at most 47 * 5 = 235, so none wraps and a test can compute the value it
// expects. Flag 8 asks for (index, alpha) pairs, which take 2 bytes per pixel.
PpsPicture PaletteSpec(BYTE codec, DWORD flags, WORD w, WORD h, int frames, unsigned seed) {
    PpsPicture s;
    s.codec = codec;
    s.flags = flags;
    s.width = w;
    s.height = h;
    s.paletteCount = 16;
    for (int i = 0; i < 16 * 3; ++i) s.palette.push_back(static_cast<BYTE>(i * 5));
    s.paletteName = "pal";
    const std::size_t bpp = (flags & 8) ? 2 : 1;
    for (int k = 0; k < frames; ++k) {
        PpsFrame f;
        f.pixels = RandomPixels(static_cast<std::size_t>(w) * h * bpp, seed + k, 16);
        f.delay = 40 + k;
        s.frames.push_back(f);
    }
    return s;
}

PpsPicture ColourSpec(BYTE codec, bool alphaPlane, WORD w, WORD h, int frames, unsigned seed) {
    PpsPicture s;
    s.codec = codec;
    s.flags = alphaPlane ? 8 : 0;
    s.width = w;
    s.height = h;
    for (int k = 0; k < frames; ++k) {
        PpsFrame f;
        f.pixels = RandomPixels(static_cast<std::size_t>(w) * h * 4, seed + k, 6);
        // The decoder writes 255 where a colour frame has no alpha plane, so the source must hold
        // 255 there for the bytes to compare equal.
        if (!alphaPlane)
            for (std::size_t i = 3; i < f.pixels.size(); i += 4) f.pixels[i] = 255;
        f.alphaPlane = alphaPlane;
        // Alternates to give codec 6 both forms of its first plane in one picture; codecs 3 to 5
        // decode without looking at the zlib flag.
        f.zlib = k % 2 == 0;
        s.frames.push_back(f);
    }
    return s;
}

std::vector<BYTE> Concat(const PpsPicture& s) {
    std::vector<BYTE> all;
    for (const PpsFrame& f : s.frames) all.insert(all.end(), f.pixels.begin(), f.pixels.end());
    return all;
}

} // namespace

// The low two bits are the type and the rest the count: 0x0C is type 0, count 3; 0x05 is type 1,
// count 1; 0x02 0x01 is type 2, count 64. An empty run still uses up its value byte, so in the
// sixth row the next packet starts at 0x04.
TEST(PpsRle, BytePackets) {
    struct Case {
        std::vector<BYTE> part;
        std::size_t planeSize;
        bool ok;
        std::vector<BYTE> expected;
    } cases[] = {
        {{0x0C, 0x41}, 3, true, {0x41, 0x41, 0x41}},
        {{0x05, 0x01}, 1, true, {0x01}},
        {{0x02, 0x01, 0x07}, 64, true, std::vector<BYTE>(64, 0x07)},
        {{0x07, 0x01, 0xAA}, 64, false, {}},                 // type 3: 65 literals into 64
        {{0x0D, 0x01, 0x02, 0x03}, 3, true, {1, 2, 3}},      // three literals
        {{0x00, 0x09, 0x04, 0x05}, 1, true, {5}},            // an empty run, then one
        {{0x02}, 64, false, {}},                             // count byte missing
        {{0x0C}, 3, false, {}},                              // value missing
        {{0x0D, 0x01, 0x02}, 3, false, {}},                  // literals pass the part
        {{0x10, 0x41}, 3, false, {}},                        // run of 4 passes the plane
    };
    for (const Case& c : cases) {
        // 0xEE occurs in no expected result, so a byte the decoder failed to write shows up.
        std::vector<BYTE> plane(c.planeSize, 0xEE);
        bool ok = DecodeByteRle(c.part.data(), plane.data(), c.part.size(), plane.size());
        ASSERT_EQ(ok, c.ok) << testing::PrintToString(c.part);
        if (ok) {
            plane.resize(c.expected.size());
            EXPECT_EQ(plane, c.expected) << testing::PrintToString(c.part);
        }
    }
}

// Counts are in triples: 0x09 is type 1 with count 2 and copies 6 bytes, while 0x08 repeats one
// triple twice and needs 6 bytes where the plane has 3.
TEST(PpsRle, TriplePackets) {
    struct Case {
        std::vector<BYTE> part;
        std::size_t planeSize;
        bool ok;
        std::vector<BYTE> expected;
    } cases[] = {
        {{0x04, 0x10, 0x20, 0x30}, 3, true, {0x10, 0x20, 0x30}},
        {{0x09, 1, 2, 3, 4, 5, 6}, 6, true, {1, 2, 3, 4, 5, 6}},
        {{0x02, 0x01, 9, 8, 7}, 192, true, {}},              // 64 triples, checked below
        {{0x04, 0x10, 0x20}, 3, false, {}},                  // triple cut short
        {{0x08, 0x10, 0x20, 0x30}, 3, false, {}},            // two triples into one
    };
    for (const Case& c : cases) {
        std::vector<BYTE> plane(c.planeSize, 0);
        bool ok = DecodeTripleRle(c.part.data(), plane.data(), c.part.size(), plane.size());
        ASSERT_EQ(ok, c.ok) << testing::PrintToString(c.part);
        if (!ok) continue;
        // An empty expectation marks the long run, which is checked by the first and third byte of
        // each triple.
        if (c.expected.empty()) {
            for (std::size_t i = 0; i < plane.size(); i += 3) {
                EXPECT_EQ(plane[i], 9);
                EXPECT_EQ(plane[i + 2], 7);
            }
        } else {
            EXPECT_EQ(plane, c.expected);
        }
    }
}

TEST(PpsDecode, RefusesBytesWithoutTheLetters) {
    std::vector<BYTE> bytes = WritePps(PaletteSpec(3, 4, 4, 4, 1, 1));
    bytes[1] = 'q';
    Decoded d;
    // Preset values show that a refusal writes nothing to the record.
    d.image.id = 77;
    d.image.width = 5;
    Decode(bytes, d);
    EXPECT_EQ(d.result, 0u);
    EXPECT_EQ(d.image.id, 77u);
    EXPECT_EQ(d.image.width, 5);
    EXPECT_EQ(d.image.pixels, nullptr);
}

TEST(PpsDecode, LocalPaletteWithoutTransparencyGetsKey256) {
    PpsPicture s = PaletteSpec(3, 4, 8, 6, 1, 2);
    // The stored key is dropped because flag 1 is absent; its replacement, 256, lies outside the
    // range of an index byte.
    s.key = 3;
    Decoded d;
    Decode(WritePps(s), d);
    ASSERT_EQ(d.result, 48u) << d.error;
    EXPECT_EQ(d.image.key, 256u);
    EXPECT_EQ(d.image.flags, 4u);
    EXPECT_EQ(d.image.paletteCount, 16);
    EXPECT_EQ(d.image.palette[15 * 3 + 2], 47 * 5);
    EXPECT_EQ(d.image.palette[255 * 3], 0); // padded to 256 entries
    EXPECT_EQ(std::vector<BYTE>(d.image.pixels, d.image.pixels + 48), s.frames[0].pixels);
}

TEST(PpsDecode, KeepsEveryEntryOfALongLocalPalette) {
    for (int count : {257, 300, 1000}) {
        PpsPicture s = PaletteSpec(5, 4 | 1, 16, 16, 1, 9);
        s.key = 255;
        s.paletteCount = static_cast<WORD>(count);
        s.palette.clear();
        // As a byte, i * 7 alone repeats every 256 steps. Adding i / 256 shifts each block, so
        // data taken from the wrong block does not match.
        for (int i = 0; i < count * 3; ++i) s.palette.push_back(static_cast<BYTE>(i * 7 + i / 256));
        for (std::size_t i = 0; i < s.frames[0].pixels.size(); ++i) s.frames[0].pixels[i] = static_cast<BYTE>(i);
        Decoded d;
        Decode(WritePps(s), d);
        ASSERT_EQ(d.result, 256u) << count << ": " << d.error;
        EXPECT_EQ(d.image.paletteCount, count);
        EXPECT_EQ(d.image.key, 255u);
        EXPECT_EQ(std::vector<BYTE>(d.image.palette, d.image.palette + count * 3), s.palette) << count;
        EXPECT_EQ(std::vector<BYTE>(d.image.pixels, d.image.pixels + 256), s.frames[0].pixels) << count;
    }
}

// Clearing flag 4 leaves 2 | 1 = 3. The palette stays null because DecodePps only reports its
// name; CResourceManager::LoadPpsImage binds the colours.
TEST(PpsDecode, GlobalPaletteKeepsKeyAndNamesThePalette) {
    PpsPicture s = PaletteSpec(4, 2 | 1 | 4, 8, 6, 1, 3); // flags 2 and 4 together: 2 wins
    s.key = 9;
    s.paletteName = "common";
    Decoded d;
    Decode(WritePps(s), d);
    ASSERT_NE(d.result, 0u) << d.error;
    EXPECT_EQ(d.image.key, 9u);
    EXPECT_EQ(d.image.flags, 3u);
    EXPECT_EQ(d.image.palette, nullptr);
    EXPECT_EQ(d.paletteName, "common");
}

TEST(PpsDecode, DelaysAndHotSpot) {
    PpsPicture s = PaletteSpec(3, 4 | 0x10 | 0x20, 4, 4, 2, 4);
    // The high word goes to hotSpot[0] and the low word to hotSpot[1], hence 10 and 5.
    s.hotSpot = 0x000A0005; // bytes 05 00 0A 00
    Decoded d;
    Decode(WritePps(s), d);
    ASSERT_NE(d.result, 0u) << d.error;
    ASSERT_NE(d.image.delays, nullptr);
    EXPECT_EQ(d.image.delays[0], 40u);
    EXPECT_EQ(d.image.delays[1], 41u);
    EXPECT_EQ(d.image.hotSpot[0], 10);
    EXPECT_EQ(d.image.hotSpot[1], 5);

    Decoded plain;
    Decode(WritePps(PaletteSpec(3, 4, 4, 4, 2, 4)), plain);
    ASSERT_NE(plain.result, 0u);
    EXPECT_EQ(plain.image.delays, nullptr);
    EXPECT_EQ(plain.image.frameCount, 2);
}

// Kinds 0 to 3 are palette, palette with alpha, colour, and colour with alpha. Three frames put
// the later ones at non-zero offsets in the pixel buffer. Codec 2 is left out because its frames
// come back blank, not equal to the source.
TEST(PpsDecode, RoundTripsEveryCodecAndPixelKind) {
    for (BYTE codec : {1, 3, 4, 5, 6}) {
        for (int kind = 0; kind < 4; ++kind) {
            PpsPicture s = kind < 2 ? PaletteSpec(codec, 4 | (kind == 1 ? 8 : 0), 37, 23, 3, codec * 10 + kind)
                                 : ColourSpec(codec, kind == 3, 37, 23, 3, codec * 10 + kind);
            Decoded d;
            Decode(WritePps(s), d);
            ASSERT_NE(d.result, 0u) << "codec " << int(codec) << " kind " << kind << ": " << d.error;
            std::vector<BYTE> expected = Concat(s);
            ASSERT_EQ(d.image.pixelBytes, expected.size());
            EXPECT_TRUE(std::memcmp(d.image.pixels, expected.data(), expected.size()) == 0)
                << "codec " << int(codec) << " kind " << kind;
            EXPECT_EQ(d.image.frameCount, 3);
        }
    }
}

TEST(PpsDecode, LongRunsUseTwoCountBytes) {
    PpsPicture s = PaletteSpec(3, 4, 200, 100, 1, 5);
    s.frames[0].pixels.assign(20000, 7);
    std::vector<BYTE> bytes = WritePps(s);
    Decoded d;
    Decode(bytes, d);
    ASSERT_NE(d.result, 0u) << d.error;
    EXPECT_EQ(std::vector<BYTE>(d.image.pixels, d.image.pixels + 20000), s.frames[0].pixels);
    // Each packet is two head bytes and one value, so the pixels take 6 bytes, within the
    // allowance of 8.
    EXPECT_LT(bytes.size(), 32u + 48 + 20 + 8); // two packets of 16383 and 3617 units
}

TEST(PpsDecode, CodecTwoIsStoredUndecoded) {
    PpsPicture s = PaletteSpec(2, 4, 4, 4, 1, 6);
    Decoded d;
    Decode(WritePps(s), d);
    ASSERT_EQ(d.result, 16u) << d.error;
    EXPECT_EQ(std::vector<BYTE>(d.image.pixels, d.image.pixels + 16), std::vector<BYTE>(16, 0));
}

TEST(PpsDecode, RefusesMalformedStructures) {
    // Two 4 x 4 frames of 16 bytes each: the decoded size is 32, and the first frame header sits
    // at 32 + 48 = 80.
    const std::vector<BYTE> good = WritePps(PaletteSpec(3, 4 | 0x20, 4, 4, 2, 7));
    const std::size_t frame0 = 32 + 16 * 3;
    // Overwrites bytes of a copy without changing its length. Header offsets used below are 3 for
    // the codec, 8 for the frame count, 10 for the width and 20 for the decoded size; within a
    // frame header, 0 is the flags, 8 the part 1 size and 16 the decoded size.
    auto with = [&](std::size_t offset, std::vector<BYTE> patch) {
        std::vector<BYTE> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + offset);
        return b;
    };
    auto cut = [&](std::size_t n) { return std::vector<BYTE>(good.begin(), good.begin() + n); };
    PpsPicture unterminated = PaletteSpec(3, 2, 4, 4, 1, 7);
    std::vector<BYTE> noTerminator = WritePps(unterminated);
    std::memset(noTerminator.data() + 32, 'x', 32);
    PpsPicture bigPalette = PaletteSpec(3, 4, 4, 4, 1, 7);
    bigPalette.paletteCount = 300;
    bigPalette.palette.resize(300 * 3);
    const std::vector<BYTE> bigBytes = WritePps(bigPalette);
    // Ends one entry short of 300, which shows that entries beyond the first 256 must be present
    // too.
    const std::vector<BYTE> bigPaletteCut(bigBytes.begin(), bigBytes.begin() + 32 + 299 * 3);
    // One frame of 8192 x 8192 is exactly the budget of 64 Mi pixels, which is still allowed; the
    // second frame passes it. DecodePps makes that test before it allocates pixels, so no large
    // buffer is created.
    PpsPicture huge = PaletteSpec(2, 4, 8192, 8192, 1, 7);
    huge.frames[0].pixels.clear();
    std::vector<BYTE> hugeBytes = WritePps(huge);
    hugeBytes[20] = 0; hugeBytes[21] = 0; hugeBytes[22] = 0; hugeBytes[23] = 0x04; // 64 Mi bytes
    hugeBytes.push_back(0);
    hugeBytes[8] = 2; // two frames: 128 Mi pixels

    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"short header", cut(31)},
        {"codec 0", with(3, {0})},
        {"codec 7", with(3, {7})},
        {"no frames", with(8, {0, 0})},
        {"zero width", with(10, {0, 0})},
        {"decoded size off by one", with(20, {33})},
        {"palette cut", cut(32 + 20)},
        {"frame header cut", cut(frame0 + 10)},
        {"frame of 32-bit colour in a palette picture", with(frame0, {0})},
        {"alpha plane in a picture without alpha", with(frame0, {5})},
        {"frame size off", with(frame0 + 16, {17})},
        {"part 1 passes the end", with(frame0 + 8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"hot spot cut", cut(good.size() - 1)},
        {"unterminated palette name", noTerminator},
        {"long palette cut", bigPaletteCut},
        {"pixel budget", hugeBytes},
    };
    for (const Case& c : cases) {
        Decoded d;
        Decode(c.bytes, d);
        EXPECT_EQ(d.result, 0u) << c.what;
        EXPECT_FALSE(d.error.empty()) << c.what;
        EXPECT_EQ(d.image.pixels, nullptr) << c.what;
    }
    // The unpatched bytes must decode, or the refusals above would prove nothing about their
    // patches.
    Decoded ok;
    Decode(good, ok);
    EXPECT_NE(ok.result, 0u) << ok.error;
}

TEST(PpsDecode, RefusesCorruptZlibAndOverlongRuns) {
    PpsPicture s = ColourSpec(5, true, 16, 16, 1, 8);
    std::vector<BYTE> bytes = WritePps(s);
    bytes[32 + 20 + 4] ^= 0xFF; // inside part 1's deflate stream
    Decoded d;
    Decode(bytes, d);
    EXPECT_EQ(d.result, 0u);

    PpsPicture r = PaletteSpec(3, 4, 4, 4, 1, 9);
    r.frames[0].pixels.assign(16, 1);
    std::vector<BYTE> rle = WritePps(r);
    const std::size_t part = 32 + 48 + 20;
    // Pins the single packet the next line relies on: raising its count to 17 makes the run one
    // byte longer than the 16-byte plane.
    ASSERT_EQ(rle[part], (16 << 2) | 0); // one run of 16
    rle[part] = (17 << 2);
    Decoded over;
    Decode(rle, over);
    EXPECT_EQ(over.result, 0u);
}

// A zlib frame is bounded by its plane: a stream that inflates short leaves the rest of the frame
// zero, one that inflates long is refused.
TEST(PpsDecode, ZlibFramesShortOrLongerThanTheirPlane) {
    const std::vector<BYTE> whole = WritePps(PaletteSpec(5, 4, 4, 4, 1, 11));
    const std::size_t frameHeader = 32 + 16 * 3, data = frameHeader + 20;
    for (std::size_t inflated : {std::size_t(10), std::size_t(16), std::size_t(17)}) {
        SCOPED_TRACE(inflated);
        std::vector<BYTE> plain(inflated);
        // The values run from 1 to 15 and are never 0, so inflated bytes differ from the zero fill
        // after them.
        for (std::size_t i = 0; i < inflated; ++i) plain[i] = static_cast<BYTE>(1 + i % 15);
        const std::vector<BYTE> part = DeflateBytes(plain.data(), plain.size());
        std::vector<BYTE> bytes(whole.begin(), whole.begin() + data);
        const DWORD size = static_cast<DWORD>(part.size());
        // The part 1 size must describe the replaced data, since DecodePps takes exactly that many
        // bytes for the frame.
        std::memcpy(&bytes[frameHeader + 8], &size, 4);
        bytes.insert(bytes.end(), part.begin(), part.end());
        Decoded d;
        Decode(bytes, d);
        if (inflated > 16) {
            EXPECT_EQ(d.result, 0u);
            continue;
        }
        ASSERT_EQ(d.result, 16u) << d.error;
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(d.image.pixels[i], i < inflated ? plain[i] : 0) << i;
    }
}
