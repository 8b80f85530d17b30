/*
 * Checks how encoded pictures become ImageRes records, using small files that the fixture writers
 * build in memory. Picture decodes one of them with the default key colour and the transparent
 * flag already set, and the tests compare the pixels, key, flags, palette and delays that come
 * out. The key changes meaning on the way: it goes in as a colour, and a palette picture gives it
 * back as an index, or as a value above 255 when no index is transparent.
 */
#include "engine/resources/ImageDecode.h"

#include "utility/base/NameHash.h"
#include "engine/resources/TestResourcePlatform.h"
#include "tests/fixtures/ImageWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Decodes in the constructor and owns the result for the length of a test. The key and flags must
// be set before the call, because the decoder takes the colour to make transparent from the
// record.
struct Picture {
    ImageRes image{};
    int result = 0;
    Picture(const std::vector<BYTE>& bytes, const std::string& ext) {
        image.key = kDefaultKeyColour;
        image.flags = kImageTransparent;
        result = DecodeImageFile(bytes.data(), bytes.size(), ext, image);
    }
    // Also runs after a failed decode, where the pixels are null and deleting them does nothing.
    ~Picture() { FreeImageContents(image); }
};

// 256 triples in which index i is the grey (i, i, i), so pure magenta is absent unless entry 7 is
// replaced by it. Pixel data that uses index 7 then shows whether the key was found.
std::vector<BYTE> Gray256(bool withMagentaAt7) {
    std::vector<BYTE> palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {BYTE(i), BYTE(i), BYTE(i)});
    if (withMagentaAt7) palette[7 * 3] = 255, palette[7 * 3 + 1] = 0, palette[7 * 3 + 2] = 255;
    return palette;
}

} // namespace

TEST(DecodeImageFile, ExtensionsAndTypes) {
    struct Case {
        const char* extension;
        bool known;
    } cases[] = {{".pps", true}, {".bmp", true}, {".png", true},  {".gif", true},  {".jpg", true},
                 {".ico", true}, {".tga", true}, {".tif", true},  {".mng", true},  {".pcx", true},
                 {".wbmp", true}, {".wmf", true}, {".jpeg", false}, {".wav", false}};
    // The last two cases expect an empty string: .jpeg is not accepted as another spelling of
    // .jpg.
    for (const Case& c : cases) EXPECT_EQ(FindImageExtension(RSHash(c.extension)), c.known ? c.extension : "");
    EXPECT_EQ(ImageFormatForExtension(".jpg"), 3);
    EXPECT_EQ(ImageFormatForExtension(".mng"), 17);
    EXPECT_EQ(ImageFormatForExtension(".pps"), 0);
}

TEST(DecodeImageFile, SingleFramePngHasNoDelays) {
    // All 24 bytes are 200, alpha included, so the picture is partly transparent and must gain
    // kImageAlpha. Its size is 3 x 2 x 4 = 24 bytes.
    Picture p(WritePngRgba(3, 2, std::vector<BYTE>(3 * 2 * 4, 200)), ".png");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.frameCount, 1);
    EXPECT_EQ(p.image.delays, nullptr);
    EXPECT_EQ(p.image.flags, kImageTransparent | kImageAlpha);
    EXPECT_EQ(p.image.pixelBytes, 24u);
}

TEST(DecodeImageFile, GifDelaysStartAt100) {
    std::vector<GifFrame> frames(3);
    for (int k = 0; k < 3; ++k) frames[k].indexes.assign(4, static_cast<BYTE>(k));
    // GIF counts delays in hundredths of a second: 5 would be 50 ms and is raised to 100, 10 is
    // 100 ms and 20 is 200 ms.
    frames[0].delay = 5, frames[1].delay = 10, frames[2].delay = 20;
    Picture p(WriteGif(2, 2, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, -1, frames), ".gif");
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.image.frameCount, 3);
    ASSERT_NE(p.image.delays, nullptr);
    EXPECT_EQ(p.image.delays[0], 100u);
    EXPECT_EQ(p.image.delays[1], 100u);
    EXPECT_EQ(p.image.delays[2], 200u);
    EXPECT_EQ(p.image.flags, kImageLocalPalette | kImageDelays); // no transparent index
    // The transparent flag set before decoding is cleared, and 256 is a key that no index byte can
    // equal.
    EXPECT_EQ(p.image.key, kNoTransparentIndex);
    // Frame 2 starts at byte 2 x 2 x 2 = 8; offset 3 is its last pixel, and that frame was filled
    // with index 2.
    EXPECT_EQ(p.image.Frame(2)[3], 2);
}

TEST(DecodeImageFile, PaletteBmpKeyColour) {
    std::vector<BYTE> idx = {1, 7, 3, 7};
    Picture without(WriteBmpIndexed(2, 2, 8, Gray256(false), idx), ".bmp");
    ASSERT_EQ(without.result, 1);
    // No entry is magenta, so the key stays above 255, where it matches no index, and the
    // transparent flag goes.
    EXPECT_EQ(without.image.key, 0xFF00FEu);
    EXPECT_EQ(without.image.flags, kImageLocalPalette);
    EXPECT_EQ(without.image.paletteCount, 256);
    EXPECT_EQ(std::vector<BYTE>(without.image.pixels, without.image.pixels + 4), idx);

    Picture with(WriteBmpIndexed(2, 2, 8, Gray256(true), idx), ".bmp");
    ASSERT_EQ(with.result, 1);
    // Entry 7 is exactly the key colour, so the key turns from a colour into that index while the
    // pixels keep their values.
    EXPECT_EQ(with.image.key, 7u);
    EXPECT_EQ(with.image.flags, kImageLocalPalette | kImageTransparent);
}

TEST(DecodeImageFile, ColourBmpKeyColourPixels) {
    // Pixels 0 and 3 are magenta. Their alpha bytes lie at 4 x 0 + 3 = 3 and 4 x 3 + 3 = 15, and
    // must become 0; the alpha of pixel 1, at 7, stays 255.
    std::vector<BYTE> rgb = {255, 0, 255, 1, 2, 3, 4, 5, 6, 255, 0, 255};
    Picture keyed(WriteBmp24(2, 2, rgb), ".bmp");
    ASSERT_EQ(keyed.result, 1);
    EXPECT_EQ(keyed.image.flags, kImageTransparent);
    const BYTE* px = keyed.image.pixels;
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[7], 255);
    EXPECT_EQ(px[4], 3); // blue, green, red
    EXPECT_EQ(px[6], 1);
    EXPECT_EQ(px[15], 0);

    // Elements 0 and 9 are the red channels of the two magenta pixels. One step away from the key
    // is already no match, so nothing turns transparent and the flag is cleared.
    rgb[0] = 254;
    rgb[9] = 254;
    Picture plain(WriteBmp24(2, 2, rgb), ".bmp");
    ASSERT_EQ(plain.result, 1);
    EXPECT_EQ(plain.image.flags, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.image.pixels[4 * i + 3], 255);
}

TEST(DecodeImageFile, PngTransparentIndexIsTheKey) {
    // The alpha list gives entry 0 full opacity and entry 1 none, which makes index 1 the key
    // without any comparison of colours.
    Picture p(WritePngIndexed(2, 1, {1, 1, 1, 2, 2, 2}, {255, 0}, {0, 1}), ".png");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.key, 1u);
    EXPECT_EQ(p.image.flags, kImageLocalPalette | kImageTransparent);
    EXPECT_EQ(p.image.palette[255 * 3], 0); // padded to 256 entries
}

TEST(DecodeImageFile, FailuresAreNotPictures) {
    ResourcePlatformScope platform;
    std::vector<BYTE> png = WritePngRgba(1, 1, {1, 2, 3, 4});
    for (const char* ext : {".ico", ".wmf", ".xyz"}) {
        Picture p(png, ext);
        EXPECT_EQ(p.result, 0) << ext;
        EXPECT_EQ(p.image.pixels, nullptr) << ext;
    }
    // Twenty bytes end inside the PNG header chunk, straight after the width: 8 of signature, 4 of
    // length, 4 of type and 4 of width.
    Picture cut(std::vector<BYTE>(png.begin(), png.begin() + 20), ".png");
    EXPECT_EQ(cut.result, 0);
    EXPECT_NE(ResourcePlatformScope::Log().find("not decoded"), std::string::npos);

    // Stored with a backslash and requested with a slash; both spellings must reach the same file.
    platform.files.Put("pics\\a.png", png);
    ImageRes image{};
    EXPECT_EQ(DecodeImagePath("pics/a.png", ".png", image), 1);
    FreeImageContents(image);
    EXPECT_EQ(DecodeImagePath("pics/none.png", ".png", image), 0);
    EXPECT_EQ(DecodeImagePath("", ".png", image), 0);
}

TEST(DecodeImageFile, IcoMaskBecomesAlphaBesideTheIndexes) {
    // The mask bit is set for pixel 1 alone, so that pixel gets alpha 0 and the others 255. With
    // alpha beside the index a pixel takes 2 bytes, hence 2 x 2 x 2 = 8.
    IcoImage im{2, 2, 8, Gray256(false), {1, 2, 3, 4}, {0, 1, 0, 0}, {}};
    Picture p(WriteIco({im}), ".ico");
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(p.image.flags, kImageTransparent | kImageAlpha | kImageLocalPalette);
    ASSERT_EQ(p.image.pixelBytes, 8u);
    EXPECT_EQ(std::vector<BYTE>(p.image.pixels, p.image.pixels + 8), (std::vector<BYTE>{1, 255, 2, 0, 3, 255, 4, 255}));
}

TEST(DecodeImageFile, PaletteFormatsOfOurOwnFindTheKeyIndex) {
    std::vector<BYTE> idx = {7, 1, 7, 2};
    const std::vector<BYTE> palette = Gray256(true);
    TiffSpec tiff;
    tiff.width = tiff.height = 2;
    tiff.photometric = 3;
    tiff.palette = palette;
    tiff.pixels = idx;
    // The same indexes and palette go through three containers, so the expected key, flags and
    // pixels do not depend on the format.
    for (const auto& [ext, bytes] : std::vector<std::pair<const char*, std::vector<BYTE>>>{
             {".pcx", WritePcx(2, 2, 8, 1, palette, idx)},
             {".bmp", WriteBmpRle(2, 2, 8, palette, idx)},
             {".tif", WriteTiff(tiff)}}) {
        Picture p(bytes, ext);
        ASSERT_EQ(p.result, 1) << ext;
        EXPECT_EQ(p.image.key, 7u) << ext;
        EXPECT_EQ(p.image.flags, kImageTransparent | kImageLocalPalette) << ext;
        EXPECT_EQ(std::vector<BYTE>(p.image.pixels, p.image.pixels + 4), idx) << ext;
    }
}
