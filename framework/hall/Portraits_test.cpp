/*
 * Checks portrait loading with real bitmap files and the system's application icon. The first test
 * writes its files into a working folder and follows the indices as each new number takes the next
 * place in both lists. The second feeds a hand-over through CTableRecords and loads portraits for
 * the chairs it filled.
 */
#include "framework/hall/Portraits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/fixtures/ImageWriter.h"

#include "framework/hall/test_records.h"

namespace {

// Writes a grey picture at three bytes a pixel, so no pixel has the mask colour. The helper
// returns void because ASSERT_NE leaves it with a bare return.
void WriteBitmap(const std::string& path, int width, int height) {
    const std::vector<BYTE> bytes = WriteBmp24(width, height, std::vector<BYTE>(width * height * 3, 0x30));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(Portraits, OneImagePerNumberInBothListsWithTheFallbackForMissingFiles) {
    std::filesystem::create_directories("portraits_test");
    const std::string folder = "portraits_test\\";
    WriteBitmap(folder + "7_0.bmp", 32, 32);
    WriteBitmap(folder + "9_0.bmp", 64, 32);
    WriteBitmap(folder + "11_0.bmp", 0, 0);  // not a usable picture
    HICON fallback = LoadIcon(nullptr, IDI_APPLICATION);
    CPortraitImages images;
    EXPECT_EQ(images.LoadPortrait(folder, 7, fallback), 0);
    // The second call finds 7 in the map and adds nothing, so number 8 still gets index 1.
    EXPECT_EQ(images.LoadPortrait(folder, 7, fallback), 0);
    EXPECT_EQ(images.LoadPortrait(folder, 8, fallback), 1);   // missing: the fallback icon
    EXPECT_EQ(images.LoadPortrait(folder, 9, fallback), 2);   // wide: one image only
    EXPECT_EQ(images.LoadPortrait(folder, 11, fallback), 3);
    EXPECT_EQ(images.LoadPortrait(folder, 12, nullptr), -1);  // missing and no fallback
    EXPECT_EQ(ImageList_GetImageCount(images.Large()), 4);
    EXPECT_EQ(ImageList_GetImageCount(images.Small()), 4);
    EXPECT_EQ(images.GetPortraitImageIndex(9), 2);
    EXPECT_EQ(images.GetPortraitImageIndex(12), -1);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(images.Small(), &cx, &cy));
    EXPECT_EQ(cx, 16);
}

TEST(Portraits, ChairPortraitsAreLoadedForSeatedPlayersOnly) {
    CTableRecords records;
    Bytes b(620);
    // The block follows the 444-byte header, and its int at 8 announces two players.
    b.Int(444 + 8, 2);
    Bytes a = PlayerBytes(1, 0), c = PlayerBytes(2, 3);
    a.Int(72, 21);
    c.Int(72, 22);
    b.Append(a).Append(c).Append(Bytes(360));
    records.OnEnterTableData(b.data(), b.size());
    CPortraitImages images;
    images.LoadChairPortraits(records, "portraits_test\\none\\", LoadIcon(nullptr, IDI_APPLICATION));
    EXPECT_EQ(images.GetPortraitImageIndex(21), 0);
    EXPECT_EQ(images.GetPortraitImageIndex(22), 1);
    // Empty chairs are passed over, so they add no image for number 0.
    EXPECT_EQ(images.GetPortraitImageIndex(0), -1);
}

}  // namespace
