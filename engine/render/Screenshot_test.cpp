/*
 * Checks the JPEG writer by decoding its file again, and the bit conversion against tables worked
 * out by hand. The picture tests share one formula: BottomUp stores it in the writer's row order
 * and Psnr compares the decoded image, top row first, with the same formula. A picture written
 * upside down therefore fails as surely as a badly coded one.
 */
#include "engine/render/Screenshot.h"

#include "engine/render/ScreenshotTesting.h"
#include "engine/resources/TestResourcePlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// A smooth picture, stored bottom row first as the writer takes it; pixel (x, y) counts from the
// top left of the picture.
std::vector<BYTE> BottomUp(int width, int height, BYTE (*channel)(int x, int y, int c)) {
    std::vector<BYTE> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(row) * width + x) * 3 + c] = channel(x, height - 1 - row, c);
    return rgb;
}

// Red drops from 230 to 20 at row 32, which tells top from bottom. In a 64 x 64 picture green
// reaches 3 * 63 = 189 and blue 128 + 63 = 191, so nothing is clamped.
BYTE Pattern(int x, int y, int c) {
    const int v = c == 0 ? (y < 32 ? 230 : 20) : c == 1 ? x * 3 : 128 + y;
    return static_cast<BYTE>(std::min(255, std::max(0, v)));
}

// Peak signal-to-noise ratio in decibels over all three channels; higher is closer. A mean squared
// error of 65.025 gives 10 * log10(65025 / 65.025) = 30, the limit used below.
double Psnr(const ImageRes& image, int width, int height) {
    double squares = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* p = image.pixels + (static_cast<std::size_t>(y) * width + x) * 4;  // blue, green, red, alpha
            for (int c = 0; c < 3; ++c) {
                // The decoded pixel starts with blue while c counts from red, hence the index 2 -
                // c.
                const double d = static_cast<double>(p[2 - c]) - Pattern(x, y, c);
                squares += d * d;
            }
        }
    const double mse = squares / (width * height * 3.0);
    // An exact match would divide by zero, so it counts as 99.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

TEST(Screenshot, TheJpegComesOutUprightAndClose) {
    ResourcePlatformScope platform;
    const int w = 64, h = 64;
    const std::vector<BYTE> rgb = BottomUp(w, h, Pattern);
    const std::string path = TempPath("shot.jpg");
    ASSERT_EQ(SaveRgbAsJpeg(path, rgb.data(), w, h, 75), 1);
    ImageRes image{};
    ASSERT_TRUE(DecodeJpegFile(path, image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // The top rows are the red ones.
    EXPECT_GT(image.pixels[2], 200);
    // The first pixel of the bottom row. Its red was 20, and the limit of 60 leaves room for the
    // coding loss.
    EXPECT_LT(image.pixels[(static_cast<std::size_t>(h - 1) * w) * 4 + 2], 60);
    EXPECT_GT(Psnr(image, w, h), 30.0);
    FreeImageContents(image);
    std::remove(path.c_str());
}

TEST(Screenshot, FailuresWriteNothingAndReportNoSuccess) {
    ResourcePlatformScope platform;
    const std::vector<BYTE> rgb(12, 100);
    const std::string missing = TempPath("no/such/folder/shot.jpg");
    EXPECT_EQ(SaveRgbAsJpeg(missing, rgb.data(), 2, 2, 75), 0);
    EXPECT_EQ(platform.alerts.messages, std::vector<std::string>{"JpegFile :\nCan't open " + missing + "\n"});
    const std::string path = TempPath("null.jpg");
    EXPECT_EQ(SaveRgbAsJpeg(path, nullptr, 2, 2, 75), 0);
    // The null buffer is refused before the file is opened, so not even an empty file may appear.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
#ifndef _WIN32
    // A device that takes no bytes: the write fails, and says so.
    EXPECT_EQ(SaveRgbAsJpeg("/dev/full", rgb.data(), 2, 2, 75), 0);
#endif
    // Still the one message from the missing folder: a null buffer and a failed write raise no
    // message box.
    EXPECT_EQ(platform.alerts.messages.size(), 1u);
}

TEST(Screenshot, FiveBitChannelsExpand) {
    const std::pair<int, int> table[] = {{0, 0}, {1, 16}, {2, 24}, {15, 128}, {30, 248}, {31, 255}};
    for (const auto& row : table) EXPECT_EQ(ExpandChannel5(row.first), row.second) << row.first;
}

TEST(Screenshot, ScreenBitsBecomeRgbRows) {
    // 16 bits: three pixels a row (6 bytes, padded to 8): white, red channel 1, green channel 31.
    const BYTE sixteen[] = {0xFF, 0x7F, 0x00, 0x04, 0xE0, 0x03, 0xEE, 0xEE,
                            0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE};
    std::vector<BYTE> rgb;
    ASSERT_TRUE(ScreenBitsToRgb(sixteen, 16, 3, 2, rgb));
    // The second pixel's bytes 00 04 form 0x0400, whose red field is 1 and expands to 16. The 0xEE
    // padding must not appear, and the second row has to start at byte 8 with 0x001F, full blue.
    EXPECT_EQ(rgb, (std::vector<BYTE>{255, 255, 255, 16, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0}));
    const BYTE thirtyTwo[] = {1, 2, 3, 99, 4, 5, 6, 99};  // blue, green, red, unused
    ASSERT_TRUE(ScreenBitsToRgb(thirtyTwo, 32, 2, 1, rgb));
    EXPECT_EQ(rgb, (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
    for (int depth : {8, 24}) EXPECT_FALSE(ScreenBitsToRgb(thirtyTwo, depth, 1, 1, rgb)) << depth;
}

} // namespace
