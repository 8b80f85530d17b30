/*
 * Checks the money rules: fees, stakes, loss caps and the balance test. Where a method depends on
 * game parameters, the test seats three players, fills a parameter array and runs CheckStart
 * first, because that call copies the parameters into the table and, in stake mode, sets the stake
 * multiplier. CapLosses and CheckBalance work on their arguments alone, apart from the chair count
 * and option bits, and are called directly. Many expected values sit on either side of a limit or
 * depend on the direction of rounding.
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

// Mode 8 bases one common fee on the smallest positive holding: 50 passes the threshold of 40 and
// gives ceil(100 x 50 / 10000) = 1. Chair 2 holds 0, so it neither sets the fee nor pays.
TEST_F(TableTest, Fees) {
    for (int c = 0; c < 3; ++c) Seat(c, 30 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    params[GP_FEE_MODE] = 8;
    params[GP_FEE_PER_TEN_THOUSAND] = 100;
    params[GP_FEE_THRESHOLD] = 40;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    const int holdings[3] = {50, 80, 0};
    // fees must start at zero, since CalcFees does not write it for chairs that are not charged.
    int rest[3], fees[3] = {};
    EXPECT_EQ(logic.CalcFees(holdings, rest, 0, fees), 2);
    EXPECT_EQ(fees[0], 1);
    EXPECT_EQ(fees[1], 1);
    EXPECT_EQ(fees[2], 0);
    EXPECT_EQ(rest[0], 49);
    EXPECT_EQ(rest[1], 79);
}

TEST_F(TableTest, OldFees) {
    for (int c = 0; c < 3; ++c) Seat(c, 40 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    params[GP_FEE_MODE] = 6;
    params[GP_FEE_RATE] = 2;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    struct Case { int w, fee; };
    // Pairs around the step limits 100, 10000 and 100000. At 100001 the plain fee would be 2 x
    // 1000 x 5 = 10000, so the expected 5000 comes from the percentage cap.
    const Case cases[] = {{100, 0}, {101, 2}, {10000, 200}, {10001, 200}, {100000, 5000}, {100001, 5000}, {-50, 0}};
    for (const Case& c : cases) {
        int w[3] = {c.w, 0, 0}, fees[3] = {};
        EXPECT_EQ(logic.TakeFeeOld(w, fees), c.fee) << c.w;
        // The fee is taken from the winnings array itself, so w[0] shows the net amount.
        EXPECT_EQ(w[0], c.w - c.fee);
        EXPECT_EQ(fees[0], c.fee);
    }
}

TEST_F(TableTest, CapLosses) {
    int changes[3] = {-50, 50, 0};
    const int holdings[3] = {30, 100, 100};
    EXPECT_EQ(logic.CapLosses(holdings, changes), 0);
    EXPECT_EQ(changes[0], -30);
    EXPECT_EQ(changes[1], 30);
    int none[3] = {-50, -10, 0};
    // Both losses are still there although -50 is more than the 30 that chair 0 holds.
    EXPECT_EQ(logic.CapLosses(holdings, none), -60);  // nobody to take back from: unchanged
    EXPECT_EQ(none[0], -50);
    int split[3] = {-100, 30, 40};
    const int small[3] = {10, 500, 500};
    // Only 10 of the 100 is covered, so 90 is to be taken back from gains of 70 in total.
    logic.CapLosses(small, split);
    EXPECT_EQ(split[0], -10);
    EXPECT_EQ(split[1], 0);  // shares of 39 and 52 rounded up, never below 0
    EXPECT_EQ(split[2], 0);
    int own[3] = {-100, 30, 40};
    TableConfig capped = Config();
    // Without this option the zero holdings of chairs 1 and 2 would cut chair 0's loss to 0
    // instead of 80.
    capped.optionBits = TABLE_CAP_OWN_HOLDING;
    CGameTableLogic ownCap(capped);
    const int holdings2[3] = {80, 0, 0};
    ownCap.CapLosses(holdings2, own);
    EXPECT_EQ(own[0], -80);
    EXPECT_EQ(own[1], 30 - 9);  // ceil(20 * 30 / 70)
    EXPECT_EQ(own[2], 40 - 12);
}

// Runs the cap with the largest int values, where 32-bit sums and 64-bit products would both be
// too narrow.
TEST_F(TableTest, CapLossesOfEightChairsAtTheLimits) {
    CGameTableLogic eight(Config(8));
    const int holdings[8] = {8, 8, 8, 8, 8, 8, 8, 8};
    int changes[8] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    // 4 x (2^31 - 8) uncovered over 4 x (2^31 - 1) won: each winner gives back all but 7.
    EXPECT_EQ(eight.CapLosses(holdings, changes), 4 * -8 + 4 * 7);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(changes[c], -8);
    for (int c = 4; c < 8; ++c) EXPECT_EQ(changes[c], 7);
    const int none[8] = {};
    // Nothing is held, so seven full losses are uncovered against a single gain. The winner's
    // share is seven times its gain and more, and must stop at 0 without wrapping.
    int all[8] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX};
    EXPECT_EQ(eight.CapLosses(none, all), 0);
    for (int v : all) EXPECT_EQ(v, 0);
}

TEST_F(TableTest, FeeModes) {
    // Not used by CalcFees, which works on the holdings it is given; the mode 1 part below needs
    // it.
    const int silver[3] = {0, 3, 100};
    for (int c = 0; c < 3; ++c) Seat(c, 80 + c, 0, silver[c]);
    struct Case {
        int mode, fixed, rate, threshold;
        int holdings[3];
        int fees[3];
    };
    // Modes 8 and 9: ceil(rate x holding / 10000), or all the chair holds when that is less.
    const Case calc[] = {
        {0, 10, 100, 0, {50, 5, 0}, {0, 0, 0}},
        {7, 10, 0, 0, {50, 5, 0}, {10, 5, 0}},
        {8, 0, 100, 40, {100, 101, 0}, {1, 1, 0}},
        {8, 0, 100, 40, {10000, 10001, 30}, {0, 0, 0}},  // the smallest positive holding is short
        {8, 0, 100, 40, {100000, 100001, 0}, {1000, 1000, 0}},
        {9, 0, 100, 40, {100, 101, 39}, {1, 2, 0}},
        {9, 0, 100, 40, {10000, 10001, 100000}, {100, 101, 1000}},
        {9, 0, 100, 40, {100001, 40, 0}, {1001, 1, 0}},
        {9, 0, 20000, 0, {40, 0, 1}, {40, 0, 1}},
    };
    for (const Case& c : calc) {
        int params[kGameParams];
        OpenParams(params);
        params[GP_FEE_MODE] = c.mode;
        params[GP_FIXED_FEE] = c.fixed;
        params[GP_FEE_PER_TEN_THOUSAND] = c.rate;
        params[GP_FEE_THRESHOLD] = c.threshold;
        int chair;
        ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
        // Fresh arrays for each case, or a fee from the case before would remain where this one
        // charges nothing.
        int rest[3] = {}, fees[3] = {};
        const int sum = logic.CalcFees(c.holdings, rest, 0, fees);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " holding " << c.holdings[0]);
        EXPECT_EQ(sum, c.fees[0] + c.fees[1] + c.fees[2]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fees[i], c.fees[i]);
            EXPECT_EQ(rest[i], c.holdings[i] - c.fees[i]);
        }
        logic.ResetRoundState();
    }
    // Mode 1: each seated chair pays the fixed fee up to its winning plus its silver; what
    // was not paid comes out of the positive winnings in chair order.
    int params[kGameParams];
    OpenParams(params);
    params[GP_FEE_MODE] = 1;
    params[GP_FIXED_FEE] = 10;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    // Chair 0 pays 10 and has 40 left. Chair 1 has -5 + 3, so it pays nothing and leaves 10 open.
    // Chair 2 pays 10 from its silver and drops to -10. Chair 0 then covers the open 10, ending at
    // 30 with 20 in fees.
    int winnings[3] = {50, -5, 0}, fees[3] = {};
    EXPECT_EQ(logic.TakeFeeOld(winnings, fees), 30);
    EXPECT_EQ(winnings[0], 30);
    EXPECT_EQ(winnings[1], -5);
    EXPECT_EQ(winnings[2], -10);
    EXPECT_EQ(fees[0], 20);
    EXPECT_EQ(fees[1], 0);
    EXPECT_EQ(fees[2], 10);
    logic.ResetRoundState();
    // Refilling the array drops the mode 1 settings, so this start runs with fee mode 0.
    OpenParams(params);
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    int w0[3] = {5000, 200, 0}, f0[3] = {};
    EXPECT_EQ(logic.TakeFeeOld(w0, f0), 0);  // mode 0 takes nothing
    EXPECT_EQ(w0[0], 5000);
}

TEST_F(TableTest, StakeByFeeMode) {
    // Base value 30: the doubling factor is 2^floor(log2(400 / 100)) x (30 / 10 + 1) = 16, or
    // 4 x (0 / 10 + 1) = 4 while every chair's first flags have bit 0x2.
    TableConfig based = Config();
    based.baseValue = 30;
    CGameTableLogic t(based);
    const int silver[3] = {400, 800, 1000};
    for (int c = 0; c < 3; ++c) SeatUser(t, c, 60 + c, 0, silver[c]);
    struct Case { int mode, limit, flags, want; };
    // Every case asks for a stake of 5, so the product is 5 x 16 = 80, or 5 x 4 = 20 with bit 0x2
    // set. In modes 7 to 9 the result jumps to the limit once 400, the smallest silver, reaches
    // it.
    const Case cases[] = {
        {6, 10, 0, 80},     // other modes: the plain product
        {0, 0, 0, 80},      // no limit set
        {0, 50, 0, 50},     {1, 50, 0, 50}, {1, 100, 0, 80},
        {0, 50, 0x2, 20},   // base argument 0 while the first start flag is set
        {7, 300, 0, 300},   // the smallest silver (400) reaches the limit: the limit, above the product
        {8, 400, 0, 400},   {9, 401, 0, 80}, {7, 0, 0, 80},
    };
    for (const Case& c : cases) {
        // Set before CheckStart, which turns the chairs' bits into the start flags GetStake reads.
        for (int i = 0; i < 3; ++i) t.FirstFlags(i) = c.flags;
        int params[kGameParams];
        OpenParams(params);
        params[GP_FEE_MODE] = c.mode;
        params[GP_STAKE_LIMIT] = c.limit;
        int chair;
        ASSERT_EQ(t.CheckStart(chair, params), START_OK);
        EXPECT_EQ(t.GetStake(5), c.want) << "mode " << c.mode << " limit " << c.limit << " flags " << c.flags;
        t.ResetRoundState();
    }
}

TEST_F(TableTest, CapChairLoss) {
    const int silver[3] = {500, 120, 5000};
    for (int c = 0; c < 3; ++c) {
        Seat(c, 110 + c, 0, silver[c]);
        // Bit 0x4 on every chair puts the table in stake mode; otherwise CheckStart would not
        // compute the multiplier.
        logic.FirstFlags(c) = 0x4;
    }
    struct Case { int chair, a, limit, rate, want, out; };
    // In the fourth row -20 x 10 = -200 is first cut to -120 by silver, then to -100 by the limit,
    // and a rate of 50 makes out 50.
    const Case cases[] = {
        {0, -3, 0, 10, -30, 3},      // a x stake multiplier 10; out = loss x rate / -100
        {1, -20, 0, 10, -120, 12},   // no more than the chair's silver
        {0, -20, 150, 10, -150, 15}, // no more than the loss limit
        {1, -20, 100, 50, -100, 50}, // the tighter of the two
        {2, -20, 0, 0, -200, 0},
        {0, -25, 0, 7, -250, 17},    // 17.5 truncated
    };
    for (const Case& c : cases) {
        int params[kGameParams];
        OpenParams(params);
        params[GP_STAKE_BASE] = 10;  // the smallest silver (120) gives a doubling factor of 1
        params[GP_LOSS_LIMIT] = c.limit;
        params[GP_LOSS_RATE] = c.rate;
        int chair;
        ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
        ASSERT_EQ(logic.StakeMultiplier(), 10);
        // No case yields -99, so it shows whether out was written.
        int out = -99;
        EXPECT_EQ(logic.CapChairLoss(c.chair, c.a, out), c.want) << c.chair << " " << c.a;
        EXPECT_EQ(out, c.out) << c.chair << " " << c.a;
        logic.ResetRoundState();
    }
    // Empties chair 1. The call then returns 0 and must leave out as it was.
    logic.RemovePlayer(111, 1);
    int out = -99;
    EXPECT_EQ(logic.CapChairLoss(1, -20, out), 0);
    EXPECT_EQ(out, -99);
}

TEST_F(TableTest, CheckBalance) {
    struct Case { int values[3]; int a, want; bool cleared; };
    // The first triple adds up to 0 and the second to -1, so a values of 1 and 2 are the smallest
    // that bring the total above zero.
    const Case cases[] = {{{5, -3, -2}, 0, 1, false}, {{5, -3, -2}, 1, 0, true},
                          {{-5, 3, 1}, 0, 1, false},  {{-5, 3, 1}, 2, 0, true}};
    for (const Case& c : cases) {
        // Fees start at 1 so that clearing them can be seen.
        int values[3] = {c.values[0], c.values[1], c.values[2]}, fees[3] = {1, 1, 1};
        EXPECT_EQ(logic.CheckBalance(values, fees, c.a), c.want) << c.a;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i], c.cleared ? 0 : c.values[i]);
            EXPECT_EQ(fees[i], c.cleared ? 0 : 1);
        }
    }
}

}  // namespace
}  // namespace lc
