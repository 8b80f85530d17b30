/*
 * Checks the palette search, the limits on names and counts, the parsing of palette blocks and the
 * ownership rules of FreeImageContents. MakePalette and QuadBlock build the inputs in memory, so
 * no files are needed. Rejected blocks are recognised by marker values that must survive the call.
 */
#include "engine/resources/ImageRes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each inner list must hold three values, because the count passed to Set is the number of lists.
PaletteRes MakePalette(std::vector<std::vector<int>> colours) {
    std::vector<BYTE> triples;
    for (auto& c : colours)
        for (int v : c)
            triples.push_back(static_cast<BYTE>(v));
    PaletteRes p{};
    p.Set(triples.data(), static_cast<int>(colours.size()), "test");
    return p;
}

// The announced count and the triples present are separate, so a block can promise more than it
// holds. Entry i is (i, 2i, 3i) cut to bytes, which makes entry 5 equal to 5, 10, 15.
std::vector<BYTE> QuadBlock(const char* name, int announced, int present) {
    std::vector<BYTE> b(34 + present * 3, 0);
    std::memcpy(b.data(), name, std::strlen(name));
    b[32] = static_cast<BYTE>(announced & 0xFF);
    b[33] = static_cast<BYTE>(announced >> 8);
    for (int i = 0; i < present; ++i) {
        b[34 + i * 3] = static_cast<BYTE>(i);
        b[35 + i * 3] = static_cast<BYTE>(i * 2);
        b[36 + i * 3] = static_cast<BYTE>(i * 3);
    }
    return b;
}

} // namespace

TEST(PaletteRes, NearestIndexRgb) {
    PaletteRes p = MakePalette({{10, 10, 10}, {200, 0, 0}, {0, 0, 0}, {200, 0, 0}, {255, 255, 255}});
    struct Case {
        int r, g, b, expected;
    } cases[] = {
        {200, 0, 0, 1},       // present twice: the first index
        {0, 0, 0, 2},         // exact beats the nearer-listed entry 0
        {250, 250, 250, 4},   // nearest
        {150, 0, 0, 1},       // nearest
        {5, 5, 5, 0},         // equal distances to 0 and 2: the first
        {255, 0, 255, 4},     // magenta: white is nearer than red
    };
    // Worked distances: (5, 5, 5) is 3 x 125 = 375 from both entry 0 and entry 2, so the first
    // wins. Magenta is 255 cubed = 16581375 from white, but 166375 + 16581375 = 16747750 from
    // (200, 0, 0).
    for (const Case& c : cases)
        EXPECT_EQ(p.NearestIndexRgb(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(p.NearestIndex(RGB(250, 250, 250)), 4);
    EXPECT_EQ(p.NearestIndex(RGB(0, 0, 0)), 2);
}

TEST(PaletteRes, NearestIndexOfFarColourIsNotIndexZero) {
    // Every entry is further than 1000000 away; the nearest still wins.
    PaletteRes p = MakePalette({{0, 0, 0}, {255, 0, 0}});
    // Black is 8000000 + 1000000 = 9000000 away, and red 55 cubed + 1000000 = 1166375, so index 1
    // wins.
    EXPECT_EQ(p.NearestIndexRgb(200, 100, 0), 1);
    PaletteRes empty{};
    EXPECT_EQ(empty.NearestIndexRgb(1, 2, 3), 0);
}

TEST(PaletteRes, SetCutsNameAndCount) {
    std::vector<BYTE> triples(300 * 3, 7);
    PaletteRes p{};
    p.Set(triples.data(), 300, "a-name-that-is-longer-than-thirty-one-bytes");
    EXPECT_EQ(p.count, 256);
    EXPECT_EQ(std::strlen(p.name), 31u);
    EXPECT_EQ(p.colours[255][2], 7);
    // A negative count becomes 0 and copies no triples; a null name leaves the cleared, empty one.
    p.Set(triples.data(), -3, nullptr);
    EXPECT_EQ(p.count, 0);
    EXPECT_STREQ(p.name, "");
}

TEST(PaletteRes, LoadQuadBlock) {
    struct Case {
        const char* what;
        std::vector<BYTE> block;
        // The edge cases are a 34-byte block with no entries, which is accepted and empties the
        // palette, a 33-byte one that lacks half its count, and a name that fills all 32 bytes
        // without a terminator.
        int expectedCount; // -1: record left as it was
    } cases[] = {
        {"16 entries", QuadBlock("pal", 16, 16), 16},
        {"300 announced and present", QuadBlock("pal", 300, 300), 256},
        {"300 announced, 256 present", QuadBlock("pal", 300, 256), 256},
        {"fewer triples than announced", QuadBlock("pal", 16, 15), -1},
        {"header only", QuadBlock("pal", 0, 0), 0},
        {"short header", std::vector<BYTE>(33, 'a'), -1},
        {"unterminated name", QuadBlock("0123456789abcdef0123456789abcdef", 1, 1), -1},
    };
    for (Case& c : cases) {
        PaletteRes p{};
        // The count 99 and the name "before" are markers: a refused block must leave both. The
        // return value is 0 either way, so it cannot tell the cases apart.
        p.count = 99;
        std::strcpy(p.name, "before");
        EXPECT_EQ(p.LoadQuadBlock(c.block.data(), c.block.size()), 0) << c.what;
        if (c.expectedCount < 0) {
            EXPECT_EQ(p.count, 99) << c.what;
            EXPECT_STREQ(p.name, "before") << c.what;
        } else {
            EXPECT_EQ(p.count, c.expectedCount) << c.what;
            EXPECT_STREQ(p.name, "pal") << c.what;
            // Entry 5 exists only when more than five were loaded, so the empty block skips the
            // colour checks.
            if (c.expectedCount > 5) {
                EXPECT_EQ(p.colours[5][0], 5) << c.what;
                EXPECT_EQ(p.colours[5][1], 10) << c.what;
                EXPECT_EQ(p.colours[5][2], 15) << c.what;
            }
        }
    }
}

TEST(ImageRes, FreeImageContentsKeepsSharedPalette) {
    // Static storage must not reach delete[], so freeing it by mistake would be a visible error.
    static BYTE shared[256 * 3];
    ImageRes image{};
    image.pixels = new BYTE[16];
    image.pixelBytes = 16;
    image.palette = shared;
    image.flags = kImageGlobalPalette | kImageDelays | kImageTransparent;
    image.delays = new DWORD[2];
    image.frameCount = 2;
    FreeImageContents(image); // ASan reports a free of `shared` or a leak
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.flags, 0u);
    EXPECT_EQ(image.frameCount, 0);

    // The zeroed record can be filled again; this time the flag hands the palette over, and it
    // must be freed although there are no pixels.
    image.palette = new BYTE[256 * 3];
    image.flags = kImageLocalPalette;
    FreeImageContents(image);
    EXPECT_EQ(image.palette, nullptr);
}
