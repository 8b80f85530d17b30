/*
 * Tests the side arithmetic, the turn clock and the time windows of the table logic, using the
 * fixture's settable clock instead of real time. Each test first brings a table into a known
 * state, then compares results with small tables of cases. The order of steps matters in the
 * timing tests, since each expectation depends on the tick and on the stamps left by the calls
 * before it.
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

TEST_F(TableTest, SidesAndPartners) {
    CGameTableLogic t(Config(4));
    EXPECT_EQ(t.CountSides(), 1);  // every side -1
    const int sides[4] = {0, 1, 0, 1};
    for (int c = 0; c < 4; ++c) t.SetSide(c, sides[c]);
    EXPECT_EQ(t.CountSides(), 2);
    EXPECT_EQ(t.CountSideChairs(0), 2);
    EXPECT_EQ(t.CountSideChairs(5), 0);
    EXPECT_EQ(t.CountOtherSideChairs(1), 2);
    struct Walk { int chair, side, on, off; };
    // Walking backwards: from 0 the chairs 3, 2, 1, 0.
    const Walk walks[] = {{0, 0, 2, 3}, {1, 0, 0, 3}, {0, 1, 3, 2}, {2, 7, -1, 1}};
    // Side 7 is held by no chair, so the walk on that side ends in -1 while the walk off it stops
    // at the first step, from 2 to 1.
    for (const Walk& w : walks) {
        EXPECT_EQ(t.NextChairOnSide(w.chair, w.side), w.on) << w.chair << " " << w.side;
        EXPECT_EQ(t.NextChairOffSide(w.chair, w.side), w.off) << w.chair << " " << w.side;
    }
    EXPECT_EQ(t.CompareSides(1, 1, 5), -5);
    EXPECT_EQ(t.CompareSides(0, 2, 5), 0);
    EXPECT_EQ(t.CompareSides(0, 1, 5), 1);
    // Chair 0's two opponents are 1 and 3; 3, reached first, takes the remainder.
    EXPECT_EQ(t.ShareOfSide(0, 3, 0, 7), 4);
    // 7 over two opponents is 3 each with 1 left over; chair 1 gets the plain 3, and 3 + 4 makes 7
    // again.
    EXPECT_EQ(t.ShareOfSide(0, 1, 0, 7), 3);
    EXPECT_EQ(t.ShareOfSide(0, 0, 0, 7), 0);

    t.SetFirstChair(0);
    const GameEndRecord r{};
    struct Mode { int mode, chair, want; };
    const Mode modes[] = {{1, 2, 1}, {1, 1, 0}, {8, 1, 1}, {8, 2, 0}, {4, 3, 1}, {2, 1, 0}, {2, 2, 0}};
    for (const Mode& m : modes) {
        // Modes 8, 4 and 2 go through their own setters, and the assertion on GameMode() proves
        // the setter's word before the partner answer is judged.
        if (m.mode == 8 || m.mode == 4) t.SetPairMode(0, m.mode == 8);
        else if (m.mode == 2) t.SetSingleMode();
        else t.SetGameMode(m.mode);
        ASSERT_EQ(t.GameMode(), m.mode);
        EXPECT_EQ(t.IsPartnerOfFirst(r, 0, m.chair), m.want) << "mode " << m.mode << " chair " << m.chair;
    }
    for (int c = 0; c < 4; ++c) t.SetSide(c, 0);
    EXPECT_EQ(t.NextChairOffSide(0, 0), -1);
}

TEST_F(TableTest, CounterTurnsAndAge) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(logic.RaiseChairCounter(1), 1);
    EXPECT_EQ(logic.RaiseChairCounter(1), 0);  // at the limit 3
    EXPECT_EQ(logic.ChairCounter(1), 3);
    // Chair 3 lies outside the three-chair table, so nothing is raised.
    EXPECT_EQ(logic.RaiseChairCounter(3), 0);

    clock.tick = 10000;
    logic.SetCurrentChair(1);
    clock.tick = 15000;
    // The turn is 5000 ms old: more than 4 seconds, so the current chair 1 replaces chair 0.
    EXPECT_EQ(logic.GetActingChair(0, 4), 1);
    EXPECT_EQ(logic.GetActingChair(0, 5), 0);  // not more than 5 seconds
    EXPECT_EQ(logic.GetActingChair(1, 0), 1);
    // Restamping at tick 15000 makes the turn's age 0, so chair 0 is accepted again.
    logic.StampTurn();
    EXPECT_EQ(logic.GetActingChair(0, 4), 0);

    EXPECT_FALSE(logic.IsGameYoungerThan(3));  // no play start: long ago
    for (int c = 0; c < 3; ++c) Seat(c, 120 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    // The game started at tick 15000, so 2999 ms is still younger than 3 seconds and 3000 ms is
    // not.
    clock.tick = 15000 + 2999;
    EXPECT_TRUE(logic.IsGameYoungerThan(3));
    EXPECT_FALSE(logic.IsGameYoungerThan(0));
    clock.tick = 15000 + 3000;
    EXPECT_FALSE(logic.IsGameYoungerThan(3));
}

TEST_F(TableTest, WithinChairTime) {
    // The derived type makes the stamp and start value accessible to the test, which sets them
    // directly.
    struct Game : CGameTableLogic {
        using CGameTableLogic::CGameTableLogic;
        using CGameTableLogic::ChairTurnStamp;
        using CGameTableLogic::StartValue;
    } t(Config());
    clock.tick = 20000;
    t.ChairTurnStamp(1) = 17000;
    EXPECT_EQ(t.IsWithinChairTime(1, 10), 0);  // the third start value is 0
    t.StartValue(2) = 1;
    struct Case { int chair, seconds, want; };
    const Case cases[] = {{1, 4, 1}, {1, 3, 0}, {0, 100, 0}, {5, 100, 0}};  // 3 s old; chair 0 never stamped
    for (const Case& c : cases) EXPECT_EQ(t.IsWithinChairTime(c.chair, c.seconds), c.want) << c.chair << " " << c.seconds;
    t.SetStatusBits(0x1);
    EXPECT_EQ(t.IsWithinChairTime(1, 4), 0);  // a game is running
    t.ClearStatusBits(0x1);
    for (int c = 0; c < 3; ++c) SeatUser(t, c, 130 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    int chair;
    ASSERT_EQ(t.CheckStart(chair, params), START_OK);
    // Bit 0 is cleared again so that a running game cannot be the reason for the 0 below.
    t.ClearStatusBits(0x1);
    EXPECT_EQ(t.IsWithinChairTime(1, 4), 0);  // the game counter is 1
}

}  // namespace
}  // namespace lc
