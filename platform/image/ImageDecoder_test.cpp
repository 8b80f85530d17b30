#include "platform/image/ImageDecoder.h"

#include "tools/fixtures/ImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> Indexes(int n, int modulo) {
    std::vector<BYTE> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<BYTE>((i * 7 + i / 5) % modulo);
    return v;
}

const std::vector<BYTE> kPalette4 = {10, 20, 30, 200, 0, 0, 0, 0, 0, 255, 255, 255};

DecodedImage Decode(const std::vector<BYTE>& bytes, int format) {
    DecodedImage out;
    std::string error;
    EXPECT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), format, out, error)) << error;
    return out;
}

} // namespace

TEST(ImageDecoder, PalettePngKeepsIndexesAndTransparentIndex) {
    std::vector<BYTE> idx = Indexes(5 * 3, 4);
    DecodedImage d = Decode(WritePngIndexed(5, 3, kPalette4, {255, 255, 0}, idx), kFormatPng);
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 3);
    EXPECT_EQ(d.frameCount, 1);
    EXPECT_EQ(d.palette, kPalette4);
    EXPECT_EQ(d.transIndex, 2);
    EXPECT_FALSE(d.alphaValid);
    EXPECT_EQ(d.indexes, idx);
}

TEST(ImageDecoder, PalettePngWithPartialAlphaKeepsAlpha) {
    std::vector<BYTE> idx = Indexes(4 * 4, 4);
    DecodedImage d = Decode(WritePngIndexed(4, 4, kPalette4, {255, 128, 0, 255}, idx), kFormatPng);
    ASSERT_TRUE(d.alphaValid);
    EXPECT_EQ(d.indexes, idx);
    const BYTE alpha[] = {255, 128, 0, 255};
    for (std::size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(d.alpha[i], alpha[idx[i]]);
}

TEST(ImageDecoder, ColourPngs) {
    std::vector<BYTE> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255};
    DecodedImage d = Decode(WritePngRgba(3, 1, rgba), kFormatPng);
    EXPECT_TRUE(d.palette.empty());
    EXPECT_TRUE(d.alphaValid);
    EXPECT_EQ(d.bgra, (std::vector<BYTE>{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 255}));
    DecodedImage rgb = Decode(WritePngRgb(2, 1, {1, 2, 3, 4, 5, 6}), kFormatPng);
    EXPECT_FALSE(rgb.alphaValid);
    EXPECT_FALSE(rgb.hasTransColour);
    EXPECT_EQ(rgb.bgra, (std::vector<BYTE>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST(ImageDecoder, PaletteBmpsOfEveryDepth) {
    for (int bits : {1, 4, 8}) {
        const int entries = 1 << bits;
        std::vector<BYTE> palette;
        for (int i = 0; i < entries; ++i) palette.insert(palette.end(), {BYTE(i), BYTE(255 - i), BYTE(i / 2)});
        std::vector<BYTE> idx = Indexes(13 * 5, entries);
        DecodedImage d = Decode(WriteBmpIndexed(13, 5, bits, palette, idx), kFormatBmp);
        EXPECT_EQ(d.PaletteSize(), entries) << bits;
        EXPECT_EQ(d.indexes, idx) << bits;
        EXPECT_EQ(d.transIndex, -1);
    }
}

TEST(ImageDecoder, BmpDuplicateColoursMapToTheFirstEntry) {
    std::vector<BYTE> palette = {9, 9, 9, 50, 60, 70, 9, 9, 9};
    DecodedImage d = Decode(WriteBmpIndexed(3, 1, 8, palette, {2, 1, 0}), kFormatBmp);
    EXPECT_EQ(d.indexes, (std::vector<BYTE>{0, 1, 0}));
}

TEST(ImageDecoder, ColourBmpAndJpeg) {
    std::vector<BYTE> rgb(8 * 8 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
    DecodedImage b = Decode(WriteBmp24(8, 8, rgb), kFormatBmp);
    EXPECT_TRUE(b.palette.empty());
    EXPECT_FALSE(b.alphaValid);
    EXPECT_EQ(b.bgra[0], 50);
    EXPECT_EQ(b.bgra[2], 200);
    DecodedImage j = Decode(WriteJpg(8, 8, rgb), kFormatJpg);
    ASSERT_EQ(j.bgra.size(), 8u * 8 * 4);
    EXPECT_NEAR(j.bgra[2], 200, 6);
    EXPECT_NEAR(j.bgra[1], 100, 6);
    EXPECT_NEAR(j.bgra[0], 50, 6);
}

TEST(ImageDecoder, GifFramesDelaysAndTransparentIndex) {
    std::vector<GifFrame> frames(3);
    const int delays[] = {5, 10, 20};
    for (int k = 0; k < 3; ++k) {
        frames[k].indexes = Indexes(6 * 4, 4);
        frames[k].indexes[k] = 1; // frames differ
        frames[k].delay = delays[k];
    }
    frames[0].indexes[5] = 3;
    DecodedImage d = Decode(WriteGif(6, 4, kPalette4, 3, frames), kFormatGif);
    ASSERT_EQ(d.frameCount, 3);
    EXPECT_EQ(d.delays, (std::vector<DWORD>{50, 100, 200}));
    EXPECT_EQ(d.transIndex, 3);
    ASSERT_EQ(d.indexes.size(), 3u * 24);
    EXPECT_EQ(std::vector<BYTE>(d.indexes.begin(), d.indexes.begin() + 24), frames[0].indexes);
}

TEST(ImageDecoder, RefusesWhatItCannotDecode) {
    std::vector<BYTE> png = WritePngIndexed(4, 4, kPalette4, {}, Indexes(16, 4));
    std::vector<BYTE> hugeBmp = WriteBmpIndexed(2, 2, 8, kPalette4, Indexes(4, 4));
    hugeBmp[18] = 0x00, hugeBmp[19] = 0x80; // width 32768
    hugeBmp[22] = 0x00, hugeBmp[23] = 0x40; // height 16384, rows far past the end
    std::vector<BYTE> hugePng = png;
    hugePng[18] = 0x80; // IHDR width 32768
    hugePng[22] = 0x40; // height 16384: 512 Mi pixels
    // A Huffman table of more than 256 codes (found by fuzzing): stb would write past its table.
    std::vector<BYTE> jpg = WriteJpg(8, 8, std::vector<BYTE>(8 * 8 * 3, 40));
    for (std::size_t i = 2; i + 21 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) {
            jpg[i + 5 + 14] = 200;
            jpg[i + 5 + 15] = 200;
            break;
        }
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int format;
    } cases[] = {
        {"jpeg huffman table of 400 codes", jpg, kFormatJpg},
        {"ico", png, kFormatIco},         {"tif", png, kFormatTif},   {"pcx", png, kFormatPcx},
        {"wbmp", png, kFormatWbmp},       {"wmf", png, kFormatWmf},   {"mng", png, kFormatMng},
        {"png as bmp", png, kFormatBmp},  {"png as gif", png, kFormatGif},
        {"png as jpg", png, kFormatJpg},
        {"cut png", std::vector<BYTE>(png.begin(), png.begin() + png.size() / 2), kFormatPng},
        {"empty", {}, kFormatPng},
        {"bmp rows past the end", hugeBmp, kFormatBmp},
        {"pixel budget", hugePng, kFormatPng},
    };
    for (const Case& c : cases) {
        DecodedImage d;
        std::string error;
        EXPECT_FALSE(DecodeImageBytes(c.bytes.data(), c.bytes.size(), c.format, d, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
