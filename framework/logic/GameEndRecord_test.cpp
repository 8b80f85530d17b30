/*
 * Pins the byte layout of the game-end record by writing one, looking at single fields and reading
 * it back. The bytes are then damaged in one way at a time, and each must be refused.
 */
#include "framework/logic/GameEndRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lc {
namespace {

TEST(GameEndRecord, WireLayoutAndChecks) {
    GameEndRecord r;
    // Clears every byte, so the whole structs can be compared with memcmp below.
    std::memset(&r, 0, sizeof r);
    r.gameMode = 1;
    r.chairCount = 3;
    r.sides[2] = 2;
    r.baseMultiplier = 5;
    r.silverResults[7] = -9;
    r.stake = 44;
    std::strcpy(r.levelTexts[0], "abc");
    std::vector<std::uint8_t> bytes(GameEndRecord::kWireSize);
    ASSERT_TRUE(WriteRecord(r, bytes.data(), bytes.size()));
    EXPECT_EQ(LoadLe32(&bytes[0]), 1u);
    EXPECT_EQ(LoadLe32(&bytes[8]), 3u);
    // sides starts at byte 20, so chair 2 is at 20 + 2 * 4 = 28.
    EXPECT_EQ(LoadLe32(&bytes[28]), 2u);
    EXPECT_EQ(LoadLe32(&bytes[152]), 5u);
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&bytes[348])), -9);
    EXPECT_EQ(LoadLe32(&bytes[544]), 44u);
    EXPECT_EQ(std::memcmp(&bytes[416], "abc", 4), 0);

    GameEndRecord back;
    ASSERT_TRUE(ReadGameEndRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    EXPECT_FALSE(ReadGameEndRecord(bytes.data(), bytes.size() - 1, back));
    StoreLe32(&bytes[8], 9);
    EXPECT_FALSE(ReadGameEndRecord(bytes.data(), bytes.size(), back));
    // Restores the valid count, so that only the text of chair 3, filled to all 16 bytes, can
    // cause the next refusal.
    StoreLe32(&bytes[8], 3);
    std::memset(&bytes[416 + 16 * 3], 'x', 16);
    EXPECT_FALSE(ReadGameEndRecord(bytes.data(), bytes.size(), back));
}

TEST(GameEndRecord, FieldListIsItsLayout) {
    EXPECT_TRUE(FieldListMatchesLayout<GameEndRecord>([](auto& v, const auto& r) { VisitGameEnd(v, r); }));
}

}  // namespace
}  // namespace lc
