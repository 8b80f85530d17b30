/*
 * Checks the portable band computation of CGradientFill and the tick-by-tick movement of a sliding
 * window, without any device. The gradient tests call the layers from the single ramp up to the
 * cyclic offset; the motion tests drive SlideTick by hand until it reports an end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "utility/ui/GradientFill.h"
#include "utility/ui/SlideMotion.h"

namespace {

// A total equal to the window's width shows that clipping and rounding neither lost nor added
// pixels.
int Total(const GradientBandList& bands) {
    int n = 0;
    for (const auto& b : bands) n += b.length;
    return n;
}

TEST(GradientFill, RampStepsFollowTheLargestChannelDifference) {
    CGradientFill fill;
    GradientBandList bands;
    // The channels differ by 255 but only 100 pixels are available, so the length sets the number
    // of steps. The last band stays one step short of the end colour.
    fill.AddRamp(bands, 0x000000, 0xFFFFFF, 100, 0, -1, kUnlimitedBands);
    ASSERT_EQ(bands.size(), 100u);
    for (const auto& b : bands) EXPECT_EQ(b.length, 1);
    EXPECT_EQ(bands[0].color, 0x000000u);
    EXPECT_EQ(bands[99].color, 0x010101u * 252);  // 99 * 255 / 100
    bands.clear();
    fill.AddRamp(bands, 0x000000, 0xFFFFFF, 600, 0, -1, kUnlimitedBands);
    ASSERT_EQ(bands.size(), 255u);
    for (const auto& b : bands) EXPECT_TRUE(b.length == 2 || b.length == 3) << b.length;
    EXPECT_EQ(Total(bands), 600);
    bands.clear();
    // Bands that straddle 100 or 200 are clipped at the window's edge, hence exactly 100 pixels.
    fill.AddRamp(bands, 0x000000, 0xFFFFFF, 600, 100, 200, kUnlimitedBands);  // a window of it
    EXPECT_EQ(Total(bands), 100);
    bands.clear();
    fill.AddRamp(bands, 0x123456, 0x123456, 40, 0, -1, kUnlimitedBands);  // no difference: one band
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].length, 40);
}

TEST(GradientFill, StopsShareTheExtent) {
    CGradientFill fill;
    const COLORREF start = 0x203040, end = 0xE0F0FF;
    // Two equal stops hold a colour: their segment has no difference and becomes one band of 30
    // pixels. The other segment has channel differences above 190 but only 30 pixels, so it adds
    // 30 bands, 31 together.
    fill.SetColors({start, start, end});
    GradientBandList bands;
    fill.BuildStopBands(bands, 60, 0, 60, kUnlimitedBands);
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands[0].color, start);  // the upper half: one band of the start colour
    EXPECT_EQ(bands[0].length, 30);
    EXPECT_EQ(Total(bands), 60);
    EXPECT_EQ(bands.size(), 31u);  // the lower half: 30 one-pixel steps towards the end colour
    // A palette device's budget: 236 bands, 118 a segment.
    fill.SetColors({0x000000, 0xFFFFFF, 0x000000});
    bands.clear();
    // Each segment has 500 pixels and a difference of 255, so the share of 118 is the smallest
    // bound and takes effect.
    fill.BuildStopBands(bands, 1000, 0, 1000, 236);
    EXPECT_EQ(bands.size(), 236u);
    // One stop fills the window; none draws nothing.
    fill.SetColors({0x00FF00});
    bands.clear();
    fill.BuildStopBands(bands, 50, 10, 50, kUnlimitedBands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].length, 40);
    fill.SetColors({});
    bands.clear();
    fill.BuildBands(bands, 0, 50, 0, 50, kUnlimitedBands);
    EXPECT_TRUE(bands.empty());
}

TEST(GradientFill, CyclicOffsetShiftsThePattern) {
    CGradientFill fill;
    fill.SetColors({0x000000, 0x0000FF});
    GradientBandList plain, shifted;
    // 255 pixels with a difference of 255 give one band per pixel, so a list index equals a pixel
    // position and the two lists can be compared directly.
    fill.BuildBands(plain, 0, 255, 0, 255, kUnlimitedBands);
    fill.BuildBands(shifted, 55, 255, 0, 255, kUnlimitedBands);
    EXPECT_EQ(Total(shifted), 255);
    EXPECT_EQ(shifted[0].color, plain[200].color);  // x = 0 shows the pattern at 255 - 55
}

TEST(GradientFill, BandRectanglesFollowTheDirection) {
    CGradientFill fill;
    const struct {
        int direction;
        RECT expected;
    } cases[] = {
        {0, {15, 20, 18, 40}},
        {1, {102, 20, 105, 40}},
        {2, {10, 25, 110, 28}},
        {3, {10, 32, 110, 35}},
    };
    for (const auto& c : cases) {
        fill.SetDirection(c.direction);
        // The reversed cases count back from the far edge: 110 - 8 = 102 to 110 - 5 = 105 across,
        // and 40 - 8 = 32 to 40 - 5 = 35 down.
        const RECT r = fill.GetBandRect(10, 20, 110, 40, 5, 8);
        EXPECT_EQ(r.left, c.expected.left) << c.direction;
        EXPECT_EQ(r.top, c.expected.top) << c.direction;
        EXPECT_EQ(r.right, c.expected.right) << c.direction;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.direction;
    }
}

TEST(SlideMotion, RisesInTwentyFourTicksStaysThenSinks) {
    ui::SlideMotion m{1000, 1000, 120, true};
    int ticks = 0, lastShown = 0, halfUpAt = 0;
    for (;;) {
        const ui::SlideStep step = ui::SlideTick(m);
        ++ticks;
        // The closing call reports fullyShown and asks for no move. So 24 ticks hold 23 moves of 5
        // pixels, and the last height seen in a move is 115.
        if (step.fullyShown) {
            EXPECT_FALSE(step.move);
            break;
        }
        ASSERT_TRUE(step.move);
        lastShown = m.baseLine - m.top;
        // Keeps the first tick with the flag set: 12 ticks of 5 pixels are 60, half of 120.
        if (step.halfUp && !halfUpAt) halfUpAt = ticks;
        // Ends the test if the motion never finishes.
        ASSERT_LT(ticks, 100);
    }
    EXPECT_EQ(ticks, 24);
    EXPECT_EQ(lastShown, 115);
    EXPECT_EQ(halfUpAt, 12);
    // The same object is reused, so sinking starts from the position that rising left behind.
    m.rising = false;
    int twoThirdsAt = 0, halfDownAt = 0, sinkTicks = 0;
    for (;;) {
        const ui::SlideStep step = ui::SlideTick(m);
        ++sinkTicks;
        if (step.destroy) break;
        if (step.twoThirdsDown && !twoThirdsAt) twoThirdsAt = sinkTicks;
        if (step.halfDown && !halfDownAt) halfDownAt = sinkTicks;
        ASSERT_LT(sinkTicks, 100);
    }
    EXPECT_EQ(sinkTicks, 24);  // from 120 high down to the base line
    EXPECT_EQ(twoThirdsAt, 8);  // 80 visible
    EXPECT_EQ(halfDownAt, 12);  // 60 visible
}

TEST(SlideMotion, TurnsBackFromWhereItIs) {
    ui::SlideMotion m{1000, 1000, 120, true};
    for (int i = 0; i < 5; ++i) ui::SlideTick(m);
    m.rising = false;  // hidden at once while rising
    int ticks = 0;
    while (!ui::SlideTick(m).destroy) ++ticks;
    EXPECT_EQ(ticks, 4);  // 25 high: four moves, then gone
}

}  // namespace
