/*
 * Checks the start of a game: which refusal CheckStart reports first, what a refused call leaves
 * behind, and what StartGame sets again. The first test repairs one obstacle at a time on the same
 * table, so its steps depend on each other. The last one seeds the random source to make the
 * chosen chair predictable.
 */
#include "framework/logic/GameTableLogic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/logic/testing/TableFixture.h"
#include "platform/compat/LeReader.h"

namespace lc {
namespace {

TEST_F(TableTest, CheckStartOrder) {
    Seat(0, 10, 100, 1000);
    Seat(2, 12, 100, 1000);
    int params[kGameParams];
    OpenParams(params);
    int chair = -1;
    EXPECT_EQ(logic.CheckStart(chair, params), START_EMPTY_CHAIR);
    EXPECT_EQ(chair, 1);
    CTableUser* p = Seat(1, 11, 5, 1000);
    params[GP_SCORE_LOW] = 10;
    EXPECT_EQ(logic.CheckStart(chair, params), START_SCORE_LOW);
    EXPECT_EQ(chair, 1);
    // The score refusal came before the game counts were raised, so the next call is the first to
    // raise them.
    p->score = 100;
    params[GP_COUNTER_LIMIT] = 0;
    EXPECT_EQ(logic.CheckStart(chair, params), START_COUNTER_LIMIT);
    EXPECT_EQ(p->games, 1);  // raised before the counter check
    params[GP_MOST_GAMES] = 1;
    // This call raises games from 1 to 2, above the limit of 1, and chair 0 is the first one
    // found.
    EXPECT_EQ(logic.CheckStart(chair, params), START_TOO_MANY_GAMES);
    EXPECT_EQ(chair, 0);
    OpenParams(params);
    EXPECT_EQ(logic.CheckStart(chair, params), START_OK);
    // The refused starts did not count.
    EXPECT_EQ(logic.GameCounter(), 1);
    EXPECT_TRUE(logic.Status() & 1);
    EXPECT_EQ(logic.GetCurrentChair(), logic.FirstChair());
    EXPECT_EQ(std::strlen(logic.GameId()), 30u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(logic.Side(c), c);
    int dice[4];
    logic.GetDice(dice);
    for (int d : dice) EXPECT_TRUE(d >= 1 && d <= 6);
}

TEST_F(TableTest, StakeModeChecksSilver) {
    for (int c = 0; c < 3; ++c) {
        Seat(c, 20 + c, 0, c == 1 ? 40 : 500);
        logic.FirstFlags(c) = 0x4;
    }
    int params[kGameParams];
    OpenParams(params);
    params[GP_STAKE_BASE] = 3;
    params[GP_MIN_SILVER] = 50;
    int chair = -1;
    EXPECT_EQ(logic.CheckStart(chair, params), START_NO_SILVER);
    EXPECT_EQ(chair, 1);
    // Computed before chair 1 was refused: base 3 times a doubling factor of 1.
    EXPECT_EQ(logic.StakeMultiplier(), 3);
}

TEST_F(TableTest, StartGameRedrawsTheFirstChair) {
    Seat(0, 140, 0, 0);
    logic.SetStatusBits(0x1001);
    logic.SetCurrentChair(2);
    // One draw decides the chair, so the seed fixes the result.
    rng.Seed(1);  // the next draw is 41: chair 41 mod 3 = 2
    EXPECT_EQ(logic.StartGame(4, 9), 1);
    std::vector<std::uint8_t> table(kTableRecordSize);
    ASSERT_EQ(logic.FillTableRecord(table.data(), static_cast<int>(table.size())), 1);
    EXPECT_EQ(LoadLe32(&table[128]), 2u);  // first chair
    EXPECT_EQ(LoadLe32(&table[428]), 9u);  // game value: the second argument
    EXPECT_EQ(LoadLe32(&table[180]), 0u);  // the reset without its flag clears the status
    EXPECT_EQ(static_cast<int>(LoadLe32(&table[184])), -1);
    EXPECT_NE(logic.ChairPlayer(0), nullptr);  // and keeps the players
    rng.Seed(1);
    // Skips the draw 41 already used above.
    rng.Next();
    logic.StartGame(0, 0);  // 18467 mod 3 = 2, then 6334 mod 3 = 1
    logic.StartGame(0, 0);
    EXPECT_EQ(logic.FirstChair(), 1);
}

}  // namespace
}  // namespace lc
