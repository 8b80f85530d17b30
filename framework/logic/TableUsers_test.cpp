/*
 * Tests how the table logic keeps users, seats and the keeper role consistent when users are
 * added, seated and removed. Users are owned by the table, so the tests hold plain pointers and
 * read them only while their user is still in it. Removal steps build on each other, each starting
 * from the users the last one left.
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

TEST_F(TableTest, PositionalConstructorTakesTheSettingsInTableConfigsOrder) {
    // The numbers all differ, so settings in swapped places would show in the getters.
    CGameTableLogic t(12, 30, 2, 4, TABLE_OPTION_102, 7, 1, &rng, &clock);
    EXPECT_EQ(t.TableNumber(), 12);
    EXPECT_EQ(t.BaseValue(), 30);
    EXPECT_EQ(t.ChairCount(), 4);
    EXPECT_EQ(t.OptionBits(), TABLE_OPTION_102);
    EXPECT_EQ(t.FurtherValue(), 7);
    EXPECT_EQ(t.RaiseChairCounter(0), 1);  // counter limit 1
    EXPECT_EQ(t.RaiseChairCounter(0), 0);
}

TEST_F(TableTest, ChairsAndNames) {
    EXPECT_EQ(logic.PrevChair(0), 2);
    EXPECT_EQ(logic.NextChair(2), 0);
    EXPECT_EQ(logic.GetDefaultName(8), "游戏玩家【-】");
    EXPECT_EQ(logic.GetDefaultName(0), "游戏玩家【甲】");
    EXPECT_EQ(logic.GetDefaultName(-1), "游戏玩家【-】");
    EXPECT_EQ(logic.GetCurrentChair(), -1);
    clock.tick = 10000;
    logic.SetCurrentChair(1);
    // No chair held the turn before, so the 2500 ms up to tick 12500 belong to chair 1 alone.
    clock.tick = 12500;
    logic.SetCurrentChair(2);
    EXPECT_EQ(logic.ChairTurnTime(1), 2500);
    EXPECT_EQ(logic.TurnStamp(), 12500u);
}

TEST_F(TableTest, KeeperAndRemoval) {
    CTableUser* a = Seat(0, 1, 0, 0);
    CTableUser* b = Seat(1, 2, 0, 0);
    CTableUser* c = Seat(2, 3, 0, 0);
    a->keeperMark = 1;
    a->keeperId = b->keeperId = c->keeperId = 1;
    // Chair 0 is emptied before the heir is sought, so user 2 at chair 1 is the first follower and
    // user 3 is pointed at it.
    EXPECT_EQ(logic.RemovePlayer(1, 1), 0);
    EXPECT_EQ(b->keeperId, 2);
    EXPECT_EQ(c->keeperId, 2);
    EXPECT_EQ(logic.KeeperId(), 2);
    EXPECT_TRUE(logic.KeeperChanged());
    EXPECT_EQ(logic.ChairPlayer(0), nullptr);
    EXPECT_FALSE(logic.IsPlayer(1));
    EXPECT_EQ(logic.RemovePlayer(2, 1), 1);
    EXPECT_EQ(logic.KeeperId(), 3);  // the first user left
    EXPECT_EQ(logic.RemovePlayer(99, 1), -1);
    logic.RemoveUserFromChair(3, 2);
    EXPECT_EQ(logic.ChairPlayer(2), nullptr);  // no pointer to a deleted user stays
    EXPECT_FALSE(logic.HasUsers());
}

TEST_F(TableTest, SeatedActiveAndUserValues) {
    struct Idle : CTableUser {
        bool IsActive() const override { return false; }
    };
    EXPECT_EQ(logic.CountSeated(), 0);
    Seat(0, 5, 0, 0)->further = 42;
    // The id -2 fills a seat but fails the positive-id count; the active count below looks at
    // IsActive alone.
    Seat(1, -2, 0, 0);
    EXPECT_EQ(logic.CountSeated(), 1);  // a positive id only
    EXPECT_EQ(logic.CountActivePlayers(), 2);
    auto idle = std::make_unique<Idle>();
    idle->userId = 9;
    // The idle user has a positive id, so it raises the seated count to 2 and leaves the active
    // count at 2.
    logic.AddUser(std::move(idle));
    logic.SeatPlayer(2, 9);
    EXPECT_EQ(logic.CountSeated(), 2);
    EXPECT_EQ(logic.CountActivePlayers(), 2);
    EXPECT_EQ(logic.GetUserValue(5), 42);
    EXPECT_EQ(logic.GetUserValue(6), 0);
}

}  // namespace
}  // namespace lc
