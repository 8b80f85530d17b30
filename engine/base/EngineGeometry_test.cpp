/*
 * Checks rotation, rounding, segment contact and sprite boxes against values worked out by hand.
 * Each rotation case runs through both the floating-point and the packed version, which must
 * agree.
 */
#include "engine/base/EngineGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineGeometryTest, RotatePoint) {
    struct Case {
        double x, y, cx, cy, deg;
        int dir;
        double ex, ey;
    };
    // In the first case dx is 10 and dy is 0, so v is 10 and y becomes 0 - 10 = -10, upward on the
    // screen. Direction 0 mirrors this to +10.
    const Case cases[] = {
        {10, 0, 0, 0, 90, 1, 0, -10},
        {10, 0, 0, 0, 90, 0, 0, 10},
        {10, 0, 0, 0, 0, 1, 10, 0},
        {15, 5, 5, 5, 180, 1, -5, 5},
        {7, 3, 0, 0, 45, 1, 7, -3},  // u = 7.07 -> 7, v = 2.83 -> 3
    };
    for (const Case& c : cases) {
        PointD p = RotatePoint(c.x, c.y, c.cx, c.cy, c.deg, c.dir);
        // Exact comparison works because the rounded offsets and the centres are whole numbers.
        EXPECT_EQ(p.x, c.ex) << c.x << "," << c.y << " by " << c.deg;
        EXPECT_EQ(p.y, c.ey) << c.x << "," << c.y << " by " << c.deg;
        std::uint64_t packed = RotatePointPacked(static_cast<int>(c.x), static_cast<int>(c.y),
                                                 static_cast<int>(c.cx), static_cast<int>(c.cy), c.deg, c.dir);
        EXPECT_EQ(static_cast<std::int32_t>(packed & 0xFFFFFFFFu), static_cast<int>(c.ex));
        EXPECT_EQ(static_cast<std::int32_t>(packed >> 32), static_cast<int>(c.ey));
    }
}

TEST(EngineGeometryTest, RoundsHalfAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(0.0), 0);
    EXPECT_EQ(RoundHalfAway(-0.4), 0);
}

TEST(EngineGeometryTest, IntersectSegments) {
    PointD p{-1, -1};
    EXPECT_EQ(IntersectSegments(0, 0, 2, 2, 0, 2, 2, 0, &p), 1);
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    // The second segment starts at (1, 0), inside the first, so this is a touch and not a
    // crossing.
    EXPECT_EQ(IntersectSegments(0, 0, 2, 0, 1, 0, 1, 5, nullptr), 2);
    EXPECT_EQ(IntersectSegments(0, 0, 2, 0, 0, 1, 2, 1, nullptr), 0);
    // All four cross products are 0 here; only the positive dot products, such as (0 - 3) * (1 -
    // 3) = 6, show the gap.
    EXPECT_EQ(IntersectSegments(0, 0, 1, 0, 3, 0, 4, 0, nullptr), 0);  // collinear, apart
}

TEST(EngineGeometryTest, RadiusAndBounds) {
    // Both halves are 2, so the radius is sqrt(8) + 0.5 = 3.33.
    EXPECT_EQ(static_cast<int>(SpriteRadius(3, 4)), 3);
    EXPECT_EQ(SpriteRadius(0, 4), 0.0);
    EXPECT_EQ(SpriteRadius(5, -1), 0.0);

    SpriteGeometry g{};
    g.viewX = 100;
    g.viewY = 50;
    g.width = 5;
    g.height = 4;
    RECT r = SpriteBounds(g);
    EXPECT_EQ(r.left, 97);
    EXPECT_EQ(r.top, 48);
    EXPECT_EQ(r.right, 102);
    EXPECT_EQ(r.bottom, 52);
    // The radius is still 0 at this point, so the next call has to compute and store it.
    g.angle = 30;
    r = SpriteBounds(g);
    EXPECT_EQ(g.radius, 4);  // sqrt(9 + 4) + 0.5 = 4.1
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.bottom, 54);
}

}  // namespace
