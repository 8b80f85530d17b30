/*
 * Checks the colour shift and the icon placement against results worked out by hand, including
 * offsets that are cut down or rejected.
 */
#include <gtest/gtest.h>

#include "utility/ui/IconButtonModel.h"

namespace {

TEST(IconButtonModel, OffsetKeepsTheHue) {
    const struct {
        COLORREF color;
        int offset;
        bool ok;
        COLORREF expected;
    } cases[] = {
        {0xFFFFFF, -255, true, 0x000000},
        {0x0A0AFA, 20, true, 0x0F0FFF},   // red 250, green 10, blue 10: the offset shrinks to 5
        {0x0A0AFA, -20, true, 0x0000F0},  // shrinks to -10
        {0x808080, 256, false, 0x808080},
        {0x808080, -256, false, 0x808080},
        {0x102030, 0, true, 0x102030},
    };
    for (const auto& c : cases) {
        // The function writes through its reference, so each case works on a copy and the table
        // stays constant.
        COLORREF color = c.color;
        EXPECT_EQ(ui::OffsetColorChannels(color, c.offset), c.ok) << c.offset;
        EXPECT_EQ(color, c.expected) << std::hex << c.color << " " << std::dec << c.offset;
    }
}

TEST(IconButtonModel, IconBesideACaptionOrCentred) {
    const RECT item{0, 0, 100, 30};
    ui::IconPlacement p = ui::PlaceIcon(item, 16, 16, false, false);
    // Centred: (100 - 16) / 2 = 42 across and (30 - 16) / 2 = 7 down.
    EXPECT_EQ(p.icon.x, 42);
    EXPECT_EQ(p.icon.y, 7);
    EXPECT_EQ(p.text.left, 0);
    p = ui::PlaceIcon(item, 16, 16, true, false);
    EXPECT_EQ(p.icon.x, 3);
    EXPECT_EQ(p.text.left, 19);
    // Pressing adds 1 to both icon coordinates: 3 becomes 4 and 7 becomes 8.
    p = ui::PlaceIcon(item, 16, 16, true, true);
    EXPECT_EQ(p.icon.x, 4);
    EXPECT_EQ(p.icon.y, 8);
}

}  // namespace
