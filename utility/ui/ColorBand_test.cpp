#include "utility/ui/ColorBand.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

TEST(ColorBand, WaitDialogDefaults) {
    // Start 0x1A462E is r 46, g 70, b 26; end 0x429473 is r 115, g 148, b 66.
    band::Steps steps = band::ComputeSteps(0x1A462E, 0x429473);
    EXPECT_EQ(steps.red, -23);
    EXPECT_EQ(steps.green, -26);
    EXPECT_EQ(steps.blue, -13);
    COLORREF bands[band::kBands];
    band::ComputeBands(0x1A462E, 0x429473, bands);
    EXPECT_EQ(bands[3], 0x1A462Eu);
    EXPECT_EQ(bands[2], Rgb(69, 96, 39));
    EXPECT_EQ(bands[4], Rgb(69, 96, 39));
    EXPECT_EQ(bands[1], Rgb(92, 122, 52));
    // Red and green reach the end colour; blue stops one step short of it.
    EXPECT_EQ(bands[0], Rgb(115, 148, 65));
    EXPECT_EQ(bands[5], Rgb(92, 122, 52));
}

TEST(ColorBand, StepsStopAtTheEndChannel) {
    struct Case {
        COLORREF color, end;
        band::Steps steps;
        COLORREF expected;
    };
    const Case cases[] = {
        {Rgb(100, 100, 100), Rgb(90, 200, 100), {20, -20, 0}, Rgb(90, 120, 100)},  // red passes: end
        {Rgb(100, 190, 100), Rgb(0, 200, 0), {0, -20, 0}, Rgb(100, 200, 100)},     // green passes: end
        {Rgb(50, 50, 50), Rgb(60, 60, 60), {0, 0, 0}, Rgb(60, 60, 60)},            // step 0 below the end
        {Rgb(70, 70, 70), Rgb(60, 60, 60), {0, 0, 0}, Rgb(70, 70, 70)},            // step 0 above the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(band::NextBandColor(c.color, c.end, c.steps), c.expected);
    }
}

TEST(ColorBand, RotationAndStripes) {
    COLORREF bands[band::kBands] = {0, 1, 2, 3, 4, 5};
    band::RotateRight(bands);
    const COLORREF rotated[band::kBands] = {5, 0, 1, 2, 3, 4};
    for (int i = 0; i < band::kBands; ++i) {
        EXPECT_EQ(bands[i], rotated[i]);
    }
    int left = 0, right = 0;
    for (int i = 0; i < 5; ++i) {
        band::StripeSpan(100, i, left, right);
        EXPECT_EQ(left, 16 * i);
        EXPECT_EQ(right, 16 * i + 16);
    }
    band::StripeSpan(100, 5, left, right);
    EXPECT_EQ(left, 80);
    EXPECT_EQ(right, 100);  // the last stripe is 20 wide
}

}  // namespace
