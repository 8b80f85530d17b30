/*
 * Checks the generator and the table helpers against fixed results, chiefly at the edges: level
 * thresholds, clamping, the clock wrap, empty input and truncated text. Each test builds its own
 * data, but the order of steps within a test matters, since draws advance the generator and arrays
 * and output variables are reused.
 */
#include "framework/logic/TableHelpers.h"

#include "framework/logic/TableRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/logic/testing/TableFixture.h"
#include "platform/compat/LeReader.h"

namespace lc {
namespace {

TEST(TableRandom, RuntimeSequence) {
    CTableRandom r(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int v : expected) EXPECT_EQ(r.Next(), v);
    r.Seed(1);
    EXPECT_EQ(r.Next(), 41);
    EXPECT_EQ(RandomIndex(r, 0), 0);
    EXPECT_EQ(RandomIndex(r, -3), 0);
    EXPECT_EQ(RandomIndex(r, 1), 0);
    r.Seed(1);
    // 41 % 10 is 1. This uses up the first number, so the dice below get 18467 and 6334 and show 6
    // and 5.
    EXPECT_EQ(RandomIndex(r, 10), 1);
    int a = 0, b = 0;
    EXPECT_EQ(RollTwoDice(r, a, b), 1);
    EXPECT_EQ(a, 18467 % 6 + 1);  // the shared sequence goes on: no reseeding
    EXPECT_EQ(b, 6334 % 6 + 1);
}

TEST(TableHelpers, Levels) {
    struct Case { long long score; int unit, level; };
    // With unit 100000 the top threshold is 8664000000, beyond 32 bits, so the last case needs the
    // 64-bit product.
    const Case cases[] = {{10, 1, 1}, {9, 1, 0}, {86640, 1, 19}, {99, 10, 0}, {100, 10, 1}, {0, 1, 0},
                          {-5, 1, 0}, {866400, 10, 19}, {LLONG_MAX, 100000, 19}};
    for (const Case& c : cases) EXPECT_EQ(GetLevelFromScore(c.score, c.unit), c.level) << c.score;
    const int values[] = {400, 30, 100000};
    EXPECT_EQ(LevelValueOfMin(values, 3, 1), 3);
    EXPECT_EQ(LevelValueOfMin(values, 0, 1), 0);
}

TEST(TableHelpers, DoublingAndInts) {
    struct Case { int m, a, want; };
    // INT_MAX / 100 is 21474836, whose floor log2 is 24, hence 16777216; a of 10000 multiplies
    // that by 1001 and hits the clamp.
    const Case cases[] = {{99, 0, 1}, {100, 0, 1}, {199, 0, 1}, {200, 0, 2}, {400, 25, 12},
                          {INT_MAX, 100, 16777216 * 11}, {INT_MAX, 10000, INT_MAX}};
    for (const Case& c : cases) {
        const int values[] = {c.m, INT_MAX};
        EXPECT_EQ(DoublingFactor(values, c.a, 2), c.want) << c.m << " " << c.a;
    }
    int v[3] = {1, 2, 3};
    EXPECT_EQ(SumInts(v, 3), 6);
    SetIntsToMinusOne(v, 2);
    // -1 - 1 + 3 is 1, so the third element was left alone.
    EXPECT_EQ(v[0] + v[1] + v[2], 1);
    SetIntsToMinusOne(v, -1);
    const int flags[] = {0x6, 0x4};
    EXPECT_EQ(AllHaveBits(flags, 2, 0x4), 1);
    EXPECT_EQ(AllHaveBits(flags, 2, 0x2), 0);
    EXPECT_EQ(AnyHasBits(flags, 2, 0x2), 1);
    // Starting at 9 shows that a zero stamp overwrites both outputs.
    int seconds = 9, minutes = 9;
    EXPECT_EQ(GetElapsedSeconds(70000, 0, seconds, minutes, 60), 0);
    EXPECT_EQ(seconds + minutes, 0);
    // 61 seconds exceed the cap of 60, which gives 0 rather than 60.
    EXPECT_EQ(GetElapsedSeconds(1000 + 61000, 1000, seconds, minutes, 60), 1);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(GetElapsedSeconds(5000u, 0xFFFFFF00u, seconds, minutes, 60000), 1);  // across the wrap
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(GetElapsedSeconds(1000 + 125000, 1000, seconds, minutes, 60000), 1);
    EXPECT_EQ(minutes, 2);
}

TEST(TableHelpers, LevelNames) {
    LevelNameMap map;
    map[3] = MakeLevelNameEntry("新手");
    map[4] = MakeLevelNameEntry("一二三四五六七八九十");  // 20 bytes of GBK
    // Sixteen bytes leave 15 for text, enough for seven two-byte characters.
    char text[16] = "x";
    EXPECT_EQ(LookupEntryText(map, 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "新手");
    EXPECT_EQ(LookupEntryText(map, 4, text, sizeof text), 1);
    EXPECT_EQ(std::strlen(text), 14u);  // cut before the character that would not fit
    EXPECT_EQ(LookupEntryText(map, 9, text, sizeof text), 0);
}

}  // namespace
}  // namespace lc
