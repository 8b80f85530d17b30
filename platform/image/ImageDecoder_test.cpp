/*
 * Checks DecodeImageBytes by writing small pictures in memory with the fixture writers and
 * comparing what comes back. Round-trip tests expect exact indexes or colours, apart from JPEG,
 * which is lossy. Refusal tests damage a well-formed file or feed a short byte stream, and expect
 * false with a reason. Decode serves the first kind and ExpectRefused most of the second, while
 * Indexes, Mixed and Ramp supply repeatable pixels and palettes. The tests share no changing
 * state, so they can run in any order.
 */
#include "platform/image/ImageDecoder.h"

#include "tests/fixtures/ImageWriter.h"
#include "platform/compat/LeReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives a repeatable pattern whose i / 5 term shifts it every five items: with modulo 4 it starts
// 0, 3, 2, 1, 0, 0. With modulo 2 the values serve as bits and with 256 as colour bytes.
std::vector<BYTE> Indexes(int n, int modulo) {
    std::vector<BYTE> v(n);
    for (int i = 0; i < n; ++i) v[i] = static_cast<BYTE>((i * 7 + i / 5) % modulo);
    return v;
}

// The four colours differ from one another, so an index that went through RGBA can be found again
// without doubt.
const std::vector<BYTE> kPalette4 = {10, 20, 30, 200, 0, 0, 0, 0, 0, 255, 255, 255};

// A function that returns a value cannot use ASSERT_TRUE, so a failed decode still returns a
// picture, which is then empty. That is why several tests ASSERT a size or flag before indexing
// into it.
DecodedImage Decode(const std::vector<BYTE>& bytes, int format) {
    DecodedImage out;
    std::string error;
    EXPECT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), format, out, error)) << error;
    return out;
}

} // namespace

TEST(ImageDecoder, PalettePngKeepsIndexesAndTransparentIndex) {
    std::vector<BYTE> idx = Indexes(5 * 3, 4);
    // Three alphas for four entries: the last entry counts as opaque. Entry 2 is the first with
    // alpha 0 and becomes the transparent index, and with just 0 and 255 present no alpha plane is
    // needed.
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
    // Thirteen pixels fill no row exactly: 1-bit rows end inside the second byte, 4-bit rows
    // inside the seventh, and all three depths need padding up to a multiple of four bytes.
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
    // Entries 0 and 2 are the same grey, so a pixel written as 2 comes back as 0.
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

TEST(ImageDecoder, TgaWithAndWithoutAnIdField) {
    const std::vector<BYTE> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                    1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    for (int idLength : {0, 255}) {  // an id of 255 bytes starts the file with 0xFF
        SCOPED_TRACE(idLength);
        DecodedImage t = Decode(WriteTga(3, 2, rgba, idLength), kFormatTga);
        ASSERT_EQ(t.width, 3);
        ASSERT_EQ(t.height, 2);
        ASSERT_EQ(t.bgra.size(), rgba.size());
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            EXPECT_EQ(t.bgra[i], rgba[i + 2]) << i;
            EXPECT_EQ(t.bgra[i + 1], rgba[i + 1]) << i;
            EXPECT_EQ(t.bgra[i + 2], rgba[i]) << i;
            EXPECT_EQ(t.bgra[i + 3], rgba[i + 3]) << i;
        }
        EXPECT_TRUE(t.alphaValid);
        EXPECT_TRUE(t.palette.empty());
    }
}

TEST(ImageDecoder, GifFramesDelaysAndTransparentIndex) {
    std::vector<GifFrame> frames(3);
    // GIF delays count hundredths of a second, so 5 comes back as 50 milliseconds.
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
    // Later frames are left out of this comparison because a clear pixel there may show the frame
    // beneath it.
    EXPECT_EQ(std::vector<BYTE>(d.indexes.begin(), d.indexes.begin() + 24), frames[0].indexes);
}

TEST(ImageDecoder, RefusesWhatItCannotDecode) {
    std::vector<BYTE> png = WritePngIndexed(4, 4, kPalette4, {}, Indexes(16, 4));
    // BMP numbers are little-endian: width starts at byte 18 and height at byte 22. With one byte
    // a pixel the changed header asks for 512 MiB of rows.
    std::vector<BYTE> hugeBmp = WriteBmpIndexed(2, 2, 8, kPalette4, Indexes(4, 4));
    hugeBmp[18] = 0x00, hugeBmp[19] = 0x80; // width 32768
    hugeBmp[22] = 0x00, hugeBmp[23] = 0x40; // height 16384, rows far past the end
    std::vector<BYTE> hugePng = png;
    hugePng[18] = 0x80; // IHDR width 32768
    hugePng[22] = 0x40; // height 16384: 512 Mi pixels
    // A BMP height is signed, and the positive counterpart of -2^31 does not fit in 32 bits, so it
    // cannot simply be negated.
    std::vector<BYTE> bmpHeightMin = WriteBmpIndexed(2, 2, 8, kPalette4, Indexes(4, 4));
    bmpHeightMin[22] = bmpHeightMin[23] = bmpHeightMin[24] = 0, bmpHeightMin[25] = 0x80; // -2^31 has no size
    // A Huffman table of more than 256 codes (found by fuzzing): stb would write past its table.
    std::vector<BYTE> jpg = WriteJpg(8, 8, std::vector<BYTE>(8 * 8 * 3, 40));
    // Looks for the table marker FF C4. The marker, a two-byte length and the table's id come
    // before sixteen counts, one for each code length; the last two become 200 each, which makes
    // at least 400 codes. The loop bound keeps i + 20 inside the file.
    for (std::size_t i = 2; i + 21 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) {
            jpg[i + 5 + 14] = 200;
            jpg[i + 5 + 15] = 200;
            break;
        }
    // A pixel chunk announcing 1 GiB in a small file (found by fuzzing): stb would reserve it.
    std::vector<BYTE> bigChunk = png;
    // The four bytes before a chunk's name are its length, high byte first, so 0x40 there
    // announces 0x40000000 bytes. Starting at 12 keeps i - 4 inside the file.
    for (std::size_t i = 12; i + 4 <= bigChunk.size(); ++i)
        if (std::memcmp(bigChunk.data() + i, "IDAT", 4) == 0) {
            bigChunk[i - 4] = 0x40;
            break;
        }
    // A JPEG behind 0xFF fill bytes, whose Huffman table is too large: named a TGA, it must not
    // reach the JPEG decoder, which stb tries before TGA.
    std::vector<BYTE> fillJpg = jpg;
    fillJpg.insert(fillJpg.begin(), 14, BYTE{0xFF});
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int format;
    } cases[] = {
        {"jpeg huffman table of 400 codes", jpg, kFormatJpg},
        {"png as ico", png, kFormatIco},  {"tif", png, kFormatTif},   {"png as pcx", png, kFormatPcx},
        {"png as wbmp", png, kFormatWbmp}, {"wmf", png, kFormatWmf},  {"mng", png, kFormatMng},
        {"png as bmp", png, kFormatBmp},  {"png as gif", png, kFormatGif},
        {"png as jpg", png, kFormatJpg},  {"png as tga", png, kFormatTga},
        {"jpeg as tga", WriteJpg(8, 8, std::vector<BYTE>(8 * 8 * 3, 40)), kFormatTga},
        {"jpeg behind fill bytes as tga (found by fuzzing)", fillJpg, kFormatTga},
        {"bmp as tga", WriteBmp24(2, 2, std::vector<BYTE>(12, 9)), kFormatTga},
        {"cut png", std::vector<BYTE>(png.begin(), png.begin() + png.size() / 2), kFormatPng},
        {"empty", {}, kFormatPng},
        {"bmp rows past the end", hugeBmp, kFormatBmp},
        {"pixel budget", hugePng, kFormatPng},
        {"png chunk past the end", bigChunk, kFormatPng},
        {"bmp height -2^31", bmpHeightMin, kFormatBmp},
    };
    for (const Case& c : cases) {
        DecodedImage d;
        std::string error;
        EXPECT_FALSE(DecodeImageBytes(c.bytes.data(), c.bytes.size(), c.format, d, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Refused before stb reserves anything.
    DecodedImage d;
    std::string error;
    DecodeImageBytes(bigChunk.data(), bigChunk.size(), kFormatPng, d, error);
    // The exact text shows that the chunk scan refused the file; a reason from stb would mean it
    // had been called.
    EXPECT_EQ(error, "PNG chunks pass the end of the file");
}

namespace {

// Colours stay distinct up to 256 entries, since 255 - i does not repeat before then. The other
// channels wrap: entry 100 is 44, 155, 188.
std::vector<BYTE> Ramp(int entries) {
    std::vector<BYTE> palette;
    for (int i = 0; i < entries; ++i) palette.insert(palette.end(), {BYTE(i * 3), BYTE(255 - i), BYTE(i * 7)});
    return palette;
}

// Indexes with runs, lone pixels and literal stretches.
std::vector<BYTE> Mixed(int width, int height, int modulo) {
    // One group of six pixels in three, beginning with the first, becomes a run: pixels 0 to 5
    // hold 0 and 18 to 23 hold 1. Runs follow the pixel count and not the rows, so they may cross
    // a row end.
    std::vector<BYTE> v = Indexes(width * height, modulo);
    for (int i = 0; i < width * height; ++i)
        if ((i / 6) % 3 == 0) v[i] = static_cast<BYTE>((i / 18) % modulo);
    return v;
}

struct Refusal {
    const char* what;
    std::vector<BYTE> bytes;
};

// Also checks that a refused picture leaves the result empty, even when its reader had begun to
// fill it.
void ExpectRefused(const std::vector<Refusal>& cases, int format) {
    for (const Refusal& c : cases) {
        DecodedImage d;
        std::string error;
        EXPECT_FALSE(DecodeImageBytes(c.bytes.data(), c.bytes.size(), format, d, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(d.indexes.empty() && d.bgra.empty() && d.width == 0) << c.what;
    }
}

// A BMP of the given compression and codes, 4 x 2 pixels, 8 (RLE8) or 4 (RLE4) bits, 16 colours.
std::vector<BYTE> RleBmp(int bits, const std::vector<BYTE>& codes) {
    // The writer supplies the headers and colours. Its pixel codes are cut off after 118 bytes,
    // which are 14 and 40 for the headers and 64 for sixteen colours of four bytes, and the given
    // codes take their place.
    std::vector<BYTE> out = WriteBmpRle(4, 2, bits, Ramp(16), std::vector<BYTE>(8, 0));
    out.resize(14 + 40 + 16 * 4);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

} // namespace

TEST(ImageDecoder, RleBmpsRoundTrip) {
    for (int bits : {4, 8}) {
        for (int width : {1, 2, 13, 300}) {
            const int entries = bits == 4 ? 16 : 200;
            std::vector<BYTE> idx = Mixed(width, 5, entries);
            DecodedImage d = Decode(WriteBmpRle(width, 5, bits, Ramp(entries), idx), kFormatBmp);
            EXPECT_EQ(d.width, width);
            EXPECT_EQ(d.palette, Ramp(entries)) << bits << " " << width;
            EXPECT_EQ(d.indexes, idx) << bits << " " << width;
        }
    }
}

TEST(ImageDecoder, RleDeltaLeavesSkippedPixelsAtIndexZero) {
    // Bottom row: two pixels of 5, then a move of 1 right and 1 up; one pixel of 7 on the top row.
    DecodedImage d = Decode(RleBmp(8, {2, 5, 0, 2, 1, 1, 1, 7, 0, 1}), kFormatBmp);
    // BMP rows are stored from the bottom and the result from the top. The run ends at x 2, the
    // move leads to x 3 in the upper row, and 7 lands there.
    EXPECT_EQ(d.indexes, (std::vector<BYTE>{0, 0, 0, 7, 5, 5, 0, 0}));
    // A literal of three takes its indexes from 0x12 and 0x30, the row ends, then a run of four
    // alternates the halves of 0x9A.
    DecodedImage four = Decode(RleBmp(4, {0, 3, 0x12, 0x30, 0, 0, 4, 0x9A, 0, 1}), kFormatBmp);
    EXPECT_EQ(four.indexes, (std::vector<BYTE>{9, 10, 9, 10, 1, 2, 3, 0}));
}

TEST(ImageDecoder, MalformedRleBmpsAreRefused) {
    // These codes fill both rows properly, so the negative height is the one thing to refuse.
    std::vector<BYTE> topDown = RleBmp(8, {4, 1, 0, 0, 4, 1, 0, 1});
    for (int i = 0; i < 4; ++i) topDown[22 + i] = i ? 0xFF : 0xFE; // height -2
    std::vector<BYTE> wrongDepth = RleBmp(8, {4, 1, 0, 1});
    wrongDepth[28] = 4;
    std::vector<BYTE> pixelsOutside = RleBmp(8, {4, 1, 0, 1});
    // Moves the pixel offset to 240, past the end of a file of 122 bytes.
    pixelsOutside[10] = 0xF0;
    std::vector<BYTE> bigTable = RleBmp(4, {4, 1, 0, 1});
    bigTable[46] = 17;
    // The streams are judged against 4 x 2 pixels: a run of 5, or 2 followed by a literal of 3,
    // passes the row, and a pixel after three row ends lies outside the picture. Index 16 is one
    // beyond the sixteen colours.
    ExpectRefused({{"run passes its row", RleBmp(8, {5, 1, 0, 1})},
                   {"literal passes its row", RleBmp(8, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1})},
                   {"literal cut", RleBmp(8, {0, 4, 1, 2})},
                   {"delta outside", RleBmp(8, {0, 2, 5, 0, 0, 1})},
                   {"delta above the top", RleBmp(8, {0, 2, 0, 2, 0, 1})},
                   {"no end mark", RleBmp(8, {4, 1, 0, 0, 4, 1})},
                   {"rows pass the picture", RleBmp(8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
                   {"index past the palette", RleBmp(8, {1, 16, 0, 1})},
                   {"top down", topDown},
                   {"depth against compression", wrongDepth},
                   {"pixels outside the file", pixelsOutside},
                   {"colour table beyond its depth", bigTable}},
                  kFormatBmp);
}

TEST(ImageDecoder, WbmpRoundTrip) {
    // Rows are padded to whole bytes, so 9 pixels take two. Sizes are stored seven bits a byte,
    // and 200 is past 127, so its width needs two bytes, 0x81 and 0x48.
    for (int width : {1, 9, 200}) {
        std::vector<BYTE> bits = Indexes(width * 3, 2);
        DecodedImage d = Decode(WriteWbmp(width, 3, bits), kFormatWbmp);
        EXPECT_EQ(d.width, width);
        EXPECT_EQ(d.height, 3);
        EXPECT_EQ(d.palette, (std::vector<BYTE>{0, 0, 0, 255, 255, 255}));
        EXPECT_EQ(d.indexes, bits) << width;
    }
}

TEST(ImageDecoder, MalformedWbmpsAreRefused) {
    std::vector<BYTE> good = WriteWbmp(9, 3, Indexes(27, 2));
    std::vector<BYTE> typed = good, extended = good;
    typed[0] = 1;
    extended[1] = 0x80;
    // In the size numbers a set high bit promises another byte, so 0x81 at the end of the file is
    // cut short. 0x88 0x80 0x00 reads as 8 x 16384 = 131072, and that squared is 2^34 pixels, far
    // past the default budget of 2^26.
    ExpectRefused({{"type 1", typed},
                   {"extension headers", extended},
                   {"rows cut", std::vector<BYTE>(good.begin(), good.end() - 1)},
                   {"width 0", {0, 0, 0, 3, 0xFF}},
                   {"width cut", {0, 0, 0x81}},
                   {"endless number", {0, 0, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 0}},
                   {"pixel budget", {0, 0, 0x88, 0x80, 0x00, 0x88, 0x80, 0x00}}},
                  kFormatWbmp);
}

TEST(ImageDecoder, PcxRoundTrip) {
    // With entries at 0 the picture has no palette and its pixels are three bytes each, red,
    // green, blue; the file keeps them in three 8-bit planes.
    struct Case {
        int bits, planes, entries;
    } cases[] = {{1, 1, 2}, {1, 4, 16}, {8, 1, 256}, {8, 3, 0}};
    for (const Case& c : cases) {
        for (int width : {1, 7, 70}) {
            std::vector<BYTE> palette = Ramp(c.entries);
            std::vector<BYTE> pixels = c.entries ? Mixed(width, 4, c.entries) : Indexes(width * 4 * 3, 256);
            // In PCX data a byte with its two top bits set is a run count, so a lone 0xC7 has to
            // be stored as 0xC1 0xC7.
            for (int i = 0; i < width && !c.entries; ++i) pixels[i] = 0xC7; // bytes that need a run of 1
            DecodedImage d = Decode(WritePcx(width, 4, c.bits, c.planes, palette, pixels), kFormatPcx);
            ASSERT_EQ(d.width, width);
            ASSERT_EQ(d.height, 4);
            if (c.entries) {
                EXPECT_EQ(d.palette, c.bits == 1 && c.planes == 1 ? std::vector<BYTE>(palette.begin(), palette.begin() + 6)
                                                                  : palette);
                EXPECT_EQ(d.indexes, pixels) << c.bits << "x" << c.planes << " " << width;
                continue;
            }
            ASSERT_EQ(d.bgra.size(), pixels.size() / 3 * 4);
            for (std::size_t i = 0; i < pixels.size() / 3; ++i) {
                ASSERT_EQ(d.bgra[i * 4], pixels[i * 3 + 2]) << width << " " << i;
                ASSERT_EQ(d.bgra[i * 4 + 1], pixels[i * 3 + 1]);
                ASSERT_EQ(d.bgra[i * 4 + 2], pixels[i * 3]);
                ASSERT_EQ(d.bgra[i * 4 + 3], 255);
            }
        }
    }
}

TEST(ImageDecoder, MonochromePcxWithoutHeaderColoursIsBlackAndWhite) {
    DecodedImage d = Decode(WritePcx(3, 1, 1, 1, {}, {1, 0, 1}), kFormatPcx);
    EXPECT_EQ(d.palette, (std::vector<BYTE>{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(d.indexes, (std::vector<BYTE>{1, 0, 1}));
}

TEST(ImageDecoder, MalformedPcxsAreRefused) {
    const std::vector<BYTE> good = WritePcx(5, 3, 8, 1, Ramp(256), Mixed(5, 3, 256));
    std::vector<BYTE> raw = good, packed4 = good, shortLine = good, empty = good, overrun = good;
    // Byte 2 names the encoding, byte 3 the bits a pixel in each plane, and bytes 66 and 67 the
    // length of a line in one plane; 4 is too short for five 8-bit pixels.
    raw[2] = 0;
    packed4[3] = 4;
    shortLine[66] = 4;
    empty[4] = 0xFF, empty[5] = 0x7F; // x min above x max
    overrun[128] = 0xFF;              // a run of 63 where 6 bytes remain
    // The 256 colours sit at the end of the file: one marker byte and 768 bytes of colour.
    std::vector<BYTE> noPalette(good.begin(), good.end() - 769);
    std::vector<BYTE> cut = WritePcx(5, 3, 8, 3, {}, Indexes(45, 256));
    cut.resize(cut.size() - 2);
    std::vector<BYTE> longLines = good; // found by fuzzing: 6.5 GB of lines for a few bytes of runs
    longLines[66] = 0xFF, longLines[67] = 0x7F, longLines[10] = 0xFF, longLines[11] = 0x7F;
    std::vector<BYTE> huge = good;
    // Puts x max and y max at 32767, which makes about 2^30 pixels against a default budget of
    // 2^26.
    huge[8] = 0xFF, huge[9] = 0x7F, huge[10] = 0xFF, huge[11] = 0x7F, huge[66] = 0xFF, huge[67] = 0x7F;
    ExpectRefused({{"not RLE", raw},
                   {"4 bits in one plane", packed4},
                   {"line shorter than the picture", shortLine},
                   {"empty window", empty},
                   {"run passes the picture", overrun},
                   {"palette missing", noPalette},
                   {"runs cut", cut},
                   {"pixel budget", huge},
                   {"lines longer than the runs can fill", longLines},
                   {"header cut", std::vector<BYTE>(good.begin(), good.begin() + 100)}},
                  kFormatPcx);
}

TEST(ImageDecoder, IcoBitmapsWithMasks) {
    const int w = 5, h = 3;
    std::vector<BYTE> mask(w * h, 0);
    // A set mask bit means clear. The two bits lie in the first and second of three rows, so a
    // mask read upside down would show.
    mask[1] = mask[7] = 1;
    for (int bits : {1, 4, 8}) {
        IcoImage im{w, h, bits, Ramp(1 << bits), Indexes(w * h, 1 << bits), mask, {}};
        DecodedImage d = Decode(WriteIco({im}), kFormatIco);
        EXPECT_EQ(d.indexes, im.pixels) << bits;
        EXPECT_EQ(d.palette, im.palette) << bits;
        ASSERT_TRUE(d.alphaValid) << bits;
        for (int i = 0; i < w * h; ++i) EXPECT_EQ(d.alpha[i], mask[i] ? 0 : 255) << bits << " " << i;
        im.mask.clear();
        DecodedImage opaque = Decode(WriteIco({im}), kFormatIco);
        EXPECT_FALSE(opaque.alphaValid);
        EXPECT_TRUE(opaque.alpha.empty());
    }
    std::vector<BYTE> rgb = Indexes(w * h * 3, 256);
    // 24-bit pixels hold no alpha, so it comes from the mask alone.
    DecodedImage colour = Decode(WriteIco({{w, h, 24, {}, rgb, mask, {}}}), kFormatIco);
    ASSERT_EQ(colour.bgra.size(), static_cast<std::size_t>(w * h * 4));
    EXPECT_TRUE(colour.alphaValid);
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(colour.bgra[i * 4], rgb[i * 3 + 2]);
        EXPECT_EQ(colour.bgra[i * 4 + 2], rgb[i * 3]);
        EXPECT_EQ(colour.bgra[i * 4 + 3], mask[i] ? 0 : 255);
    }
}

TEST(ImageDecoder, IcoThirtyTwoBitAlphaOrMask) {
    std::vector<BYTE> rgba = {1, 2, 3, 128, 4, 5, 6, 255};
    std::vector<BYTE> mask = {1, 1};
    // The mask marks both pixels clear, yet the file's own alpha wins because it is not zero
    // throughout.
    DecodedImage own = Decode(WriteIco({{2, 1, 32, {}, rgba, mask, {}}}), kFormatIco);
    EXPECT_EQ(own.bgra, (std::vector<BYTE>{3, 2, 1, 128, 6, 5, 4, 255}));
    // With both alphas at 0 the mask decides instead: bit 0 gives 255 and bit 1 gives 0.
    rgba[3] = rgba[7] = 0;
    mask = {0, 1};
    DecodedImage masked = Decode(WriteIco({{2, 1, 32, {}, rgba, mask, {}}}), kFormatIco);
    EXPECT_EQ(masked.bgra, (std::vector<BYTE>{3, 2, 1, 255, 6, 5, 4, 0}));
    EXPECT_TRUE(masked.alphaValid);
}

TEST(ImageDecoder, IcoTakesTheLargestImageAndPngPayloads) {
    IcoImage small{2, 2, 8, Ramp(4), {0, 1, 2, 3}, {}, {}};
    IcoImage large{4, 3, 4, Ramp(16), Indexes(12, 16), {}, {}};
    IcoImage deeper{4, 3, 8, Ramp(40), Indexes(12, 40), {}, {}};
    // Size decides before order or depth, so the 4 x 3 image wins from the middle over 8-bit ones
    // of 2 x 2. Between equal sizes, as in the next check, 8 bits win over 4.
    EXPECT_EQ(Decode(WriteIco({small, large, small}), kFormatIco).indexes, large.pixels);
    EXPECT_EQ(Decode(WriteIco({large, deeper}), kFormatIco).indexes, deeper.pixels);
    IcoImage png{};
    // The directory says 16 x 16, which gets this entry chosen, while the PNG inside is 3 x 2 and
    // gives the pixels.
    png.width = png.height = 16;
    png.png = WritePngIndexed(3, 2, kPalette4, {255, 0}, {0, 1, 2, 3, 0, 1});
    DecodedImage d = Decode(WriteIco({small, png}), kFormatIco);
    EXPECT_EQ(d.indexes, (std::vector<BYTE>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(d.transIndex, 1);
}

TEST(ImageDecoder, MalformedIcosAreRefused) {
    IcoImage im{4, 2, 8, Ramp(4), Indexes(8, 4), {}, {}};
    const std::vector<BYTE> good = WriteIco({im});
    // Returns the good icon with some bytes overwritten. The copy does not grow, so the change has
    // to lie inside the file.
    auto with = [&](std::size_t at, std::vector<BYTE> bytes) {
        std::vector<BYTE> v = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) v[at + i] = bytes[i];
        return v;
    };
    // The bitmap header follows the 6-byte file header and one 16-byte directory entry. Within
    // that entry the image size is at 8 and its offset at 12.
    const std::size_t dib = 6 + 16;
    // Offsets in the bitmap header: 8 height, 14 bits, 16 compression, 32 colours used. The height
    // counts picture and mask rows together, so 3 cannot be halved, and {1, 1} makes 257 colours
    // where 8 bits allow 256.
    ExpectRefused({{"no images", with(4, {0, 0})},
                   {"directory cut", with(4, {9, 0})},
                   {"image past the end", with(6 + 12, {0xF0, 0xFF})},
                   {"size past the end", with(6 + 8, {0xFF, 0xFF})},
                   {"type 3", with(2, {3})},
                   {"compressed", with(dib + 16, {1})},
                   {"16 bits", with(dib + 14, {16})},
                   {"odd height", with(dib + 8, {3})},
                   {"table beyond its depth", with(dib + 32, {1, 1})},
                   {"rows cut", [&] {
                        // Shrinks the size in the directory along with the file, so that the entry
                        // still fits and the missing row byte is what gets noticed.
                        std::vector<BYTE> v = with(6 + 8, {static_cast<BYTE>(good[6 + 8] - 1)});
                        v.pop_back();
                        return v;
                    }()},
                   {"header past the image", with(dib, {0xFF})},
                   {"cut png", WriteIco({{16, 16, 32, {}, {}, {}, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}}})}},
                  kFormatIco);
}

TEST(ImageDecoder, TiffRoundTrip) {
    struct Case {
        const char* what;
        // Photometric 0 is grey with white at zero, 1 grey with black at zero, 2 RGB and 3 a
        // palette.
        int photometric, bits, samples;
    } cases[] = {{"grey 1", 1, 1, 1}, {"grey 4", 1, 4, 1}, {"grey 8", 1, 8, 1}, {"white is zero 4", 0, 4, 1},
                 {"palette 1", 3, 1, 1}, {"palette 4", 3, 4, 1}, {"palette 8", 3, 8, 1},
                 {"rgb", 2, 8, 3},       {"rgba", 2, 8, 4}};
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            for (bool packBits : {false, true}) {
                TiffSpec t;
                t.width = 11;
                t.height = 5;
                t.bigEndian = big;
                t.photometric = c.photometric;
                t.bits = c.bits;
                t.samples = c.samples;
                // Five rows in strips of two leave a last strip of one row.
                t.rowsPerStrip = 2;
                t.packBits = packBits;
                const int entries = 1 << c.bits;
                t.palette = Ramp(entries);
                t.pixels = c.samples > 1 ? Indexes(11 * 5 * c.samples, 256) : Mixed(11, 5, entries);
                const std::string label = std::string(c.what) + (big ? " big" : " little") + (packBits ? " packbits" : "");
                DecodedImage d = Decode(WriteTiff(t), kFormatTif);
                ASSERT_EQ(d.width, 11) << label;
                ASSERT_EQ(d.height, 5) << label;
                if (c.samples == 1) {
                    EXPECT_EQ(d.indexes, t.pixels) << label;
                    ASSERT_EQ(d.PaletteSize(), entries) << label;
                    const int last = entries - 1;
                    // Grey files bring no colours, so the reader builds the palette: its last
                    // entry is white when black is zero, and black when white is zero. The indexes
                    // themselves stay as stored.
                    if (c.photometric == 3) EXPECT_EQ(d.palette, t.palette) << label;
                    else EXPECT_EQ(d.palette[last * 3], c.photometric == 1 ? 255 : 0) << label;
                    continue;
                }
                EXPECT_EQ(d.alphaValid, c.samples == 4) << label;
                for (int i = 0; i < 55; ++i) {
                    const BYTE* s = &t.pixels[i * c.samples];
                    const BYTE* p = &d.bgra[i * 4];
                    ASSERT_EQ(std::vector<BYTE>(p, p + 4),
                              (std::vector<BYTE>{s[2], s[1], s[0], BYTE(c.samples == 4 ? s[3] : 255)}))
                        << label << " " << i;
                }
            }
        }
    }
}

TEST(ImageDecoder, TiffAssociatedAlphaIsDividedOut) {
    TiffSpec t;
    t.width = 2;
    t.height = 1;
    t.photometric = 2;
    t.samples = 4;
    t.extraSample = 1;
    t.pixels = {50, 100, 0, 128, 9, 9, 9, 0};
    DecodedImage d = Decode(WriteTiff(t), kFormatTif);
    // 50 x 255 / 128 = 99.6 rounds to 100, and 100 gives 199.2, so 199. Where alpha is 0 there is
    // nothing to divide by and the colour becomes 0.
    EXPECT_EQ(d.bgra, (std::vector<BYTE>{0, 199, 100, 128, 0, 0, 0, 0}));
}

TEST(ImageDecoder, MalformedAndOtherTiffsAreRefused) {
    TiffSpec t;
    t.width = 6;
    t.height = 4;
    t.pixels = Indexes(24, 256);
    const std::vector<BYTE> single = WriteTiff(t);
    t.rowsPerStrip = 2;
    const std::vector<BYTE> strips = WriteTiff(t);
    t.rowsPerStrip = 0;
    t.packBits = true;
    const std::vector<BYTE> packed = WriteTiff(t);
    // The directory's entries are in tag order: 0 width, 1 height, 2 bits, 3 compression,
    // 4 photometric, 5 strip offsets, 6 samples, 7 rows per strip, 8 strip byte counts.
    auto entry = [](std::vector<BYTE> v, int index, std::size_t within, DWORD value) {
        // The directory's position stands at byte 4. It opens with two bytes of entry count, then
        // has 12 bytes an entry: tag at 0, type at 2, count at 4, value at 8.
        const std::size_t at = LoadLe32(v.data() + 4) + 2 + 12 * index + within;
        for (std::size_t i = 0; i < 4 && at + i < v.size(); ++i) v[at + i] = static_cast<BYTE>(value >> (8 * i));
        return v;
    };
    auto field = [&](int index, DWORD value) { return entry(single, index, 8, value); };
    // Entry 6 retagged, with the value 2.
    auto retagged = [&](DWORD tag) { return entry(entry(single, 6, 8, 2), 6, 0, tag | (3u << 16)); };
    std::vector<BYTE> badMagic = single;
    badMagic[2] = 43;
    const std::size_t ifd = LoadLe32(single.data() + 4);
    // The single strip needs 6 x 4 = 24 bytes, so 23 is one short, and four rows at two a strip
    // need two strips, not one. With 1000 rows PackBits would have to yield 6000 bytes, though two
    // packed bytes give at most 128. The cut at ifd + 20 falls inside the second entry.
    ExpectRefused({{"lzw", field(3, 5)},
                   {"jpeg", field(3, 7)},
                   {"cmyk", field(4, 5)},
                   {"16 bits", field(2, 16)},
                   {"palette without a colour map", field(4, 3)},
                   {"no width", field(0, 0)},
                   {"pixel budget", field(1, 0x7FFFFFFF)},
                   {"zero rows per strip", field(7, 0)},
                   {"strip past the end", field(5, 0x10000)},
                   {"strip shorter than its rows", field(8, 23)},
                   {"strip list past the end", entry(strips, 5, 8, 0xFFFFFF00)},
                   {"strip count against rows", entry(strips, 5, 4, 1)},
                   {"field of an unknown type", entry(single, 8, 2, 7)},
                   {"tiles", retagged(322)},
                   {"separate planes", retagged(284)},
                   {"predictor", retagged(317)},
                   {"fill order", retagged(266)},
                   {"packbits short of its strip", entry(packed, 8, 8, LoadLe32(packed.data() + LoadLe32(packed.data() + 4) + 2 + 12 * 8 + 8) - 1)},
                   {"packbits too short for its rows", entry(entry(packed, 1, 8, 1000), 7, 8, 1000)},
                   {"directory past the end", std::vector<BYTE>(single.begin(), single.begin() + ifd + 20)},
                   {"bad magic", badMagic}},
                  kFormatTif);
}
