/*
 * Checks the chance draw first with a generator that returns chosen values, then with two equally
 * seeded generators whose hit counts must match.
 */
#include "engine/base/EngineRandom.h"

#include <gtest/gtest.h>

namespace {

// A generator that replays fixed values.
class FixedRandom : public CEngineRandom {
public:
    explicit FixedRandom(std::uint32_t v) : value(v) {}
    std::uint32_t Next() override { return value; }
    std::uint32_t value;
};

TEST(EngineRandom, RandomChanceEdgesAndDraws) {
    FixedRandom fixed(0);
    SetEngineRandom(&fixed);
    // These results are fixed by range and threshold alone, so they must hold whatever the
    // generator would return.
    for (std::uint32_t v : {0u, 50u, 99u, 12345u}) {
        fixed.value = v;
        EXPECT_EQ(RandomChance(100, 99), 0);
        EXPECT_EQ(RandomChance(100, 100), 0);
        EXPECT_EQ(RandomChance(0, -5), 0);
        EXPECT_EQ(RandomChance(100, 0), 1);
        EXPECT_EQ(RandomChance(100, -3), 1);
    }
    fixed.value = 249;  // 249 % 100 = 49
    EXPECT_EQ(RandomChance(100, 50), 0);
    EXPECT_EQ(RandomChance(100, 49), 1);
    // Resetting keeps the global pointer from outliving the local generator.
    SetEngineRandom(nullptr);

    // A seeded generator gives a repeatable sequence and roughly the right rate.
    CSeededRandom a(7), b(7);
    SetEngineRandom(&a);
    int hits = 0;
    for (int i = 0; i < 10000; ++i) hits += RandomChance(4, 1);
    SetEngineRandom(&b);
    int again = 0;
    for (int i = 0; i < 10000; ++i) again += RandomChance(4, 1);
    SetEngineRandom(nullptr);
    EXPECT_EQ(hits, again);
    // Remainders 1, 2 and 3 of 4 count, so 10000 draws give about 7500.
    EXPECT_NEAR(hits, 7500, 300);
}

}  // namespace
