/*
 * Exercises a game table end to end: random draws, level and fee arithmetic, start checks, booking
 * of results, little-endian records and simulated players. Tests of fees, stakes and limits share
 * one path: seat users, fill a parameter array, let CheckStart hand it to the table, then call the
 * method under test, since that method gets no parameters itself. Loops over such cases close each
 * round with ResetRoundState before the next start. The generator and the clock are passed in by
 * pointer and stay in the test's hands, so expected values depend on the order of draws and on the
 * tick set before a call. Byte records are checked at literal offsets, which pins their layout.
 */
#include "framework/logic/GameTableLogic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/compat/LeReader.h"

namespace lc {
namespace {

// Time stands still until a test writes tick, so spans such as 12500 - 10000 = 2500 ms come out
// exact. A table built before the first write sees 5000, which GameHeaderAndResultLines finds
// again as the round start.
struct FakeClock : ITableClock {
    std::uint32_t tick = 5000;
    std::uint32_t TickCount() override { return tick; }
    long long Seconds() override { return 1500000000; }
};

// Adds a user with the values and seats it at the chair of the table.
CTableUser* SeatUser(CGameTableLogic& table, int chair, int id, int score, int silver) {
    auto u = std::make_unique<CTableUser>();
    u->userId = id;
    u->score = score;
    u->silver = silver;
    // The table takes over ownership here, so the raw pointer it returns is what tests keep for
    // reading and changing the user. It must not be used once that user has been removed.
    CTableUser* p = table.AddUser(std::move(u));
    // SeatPlayer gets nothing but the id, so the user has to be in the table's list before this
    // call.
    table.SeatPlayer(chair, id);
    return p;
}

// googletest builds a new fixture for each test, so flags, counters, seats and drawn numbers of
// one test never reach another.
class TableTest : public testing::Test {
protected:
    // The generator and the clock are declared before the table because the table holds their
    // addresses: members are built in this order and destroyed in reverse, so both outlive it.
    CTableRandom rng{7};
    FakeClock clock;
    // The first four arguments are table number, base value, level unit and chair count. Tests
    // that need other values build their own table on the same generator and clock.
    CGameTableLogic logic{-1, -1, 1, 3, 0, 0, 3, &rng, &clock};

    CTableUser* Seat(int chair, int id, int score, int silver) { return SeatUser(logic, chair, id, score, silver); }
    // Gives parameters under which CheckStart refuses nobody: scores of the whole int range and up
    // to 1000 games are let in. Zeros alone would not do, as a counter limit of 0 already stops a
    // start in CheckStartOrder. A test then sets just the entries it is about.
    static void OpenParams(int p[kGameParams]) {
        // The parameter p is really a pointer, so the size is spelled out from the element count;
        // sizeof p would clear a pointer's width of bytes.
        std::memset(p, 0, sizeof(int) * kGameParams);
        p[GP_SCORE_LOW] = INT_MIN;
        p[GP_SCORE_HIGH] = INT_MAX;
        p[GP_MOST_GAMES] = 1000;
        p[GP_COUNTER_LIMIT] = 1000;
    }
};

// These are the well-known first values of the Microsoft C runtime's rand() after srand(1). Tests
// below with Seed(1) rely on them, so another generator would break expected chairs and dice as
// well.
TEST(TableRandom, RuntimeSequence) {
    CTableRandom r(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int v : expected) EXPECT_EQ(r.Next(), v);
    r.Seed(1);
    EXPECT_EQ(r.Next(), 41);
    // A count of 0 or below has no valid index and would be a bad divisor; the result is 0, the
    // same as for a count of 1.
    EXPECT_EQ(RandomIndex(r, 0), 0);
    EXPECT_EQ(RandomIndex(r, -3), 0);
    EXPECT_EQ(RandomIndex(r, 1), 0);
    // Seeding again makes the values below independent of whether the three calls above used up a
    // draw. The next one is 41, and 41 mod 10 = 1.
    r.Seed(1);
    EXPECT_EQ(RandomIndex(r, 10), 1);
    int a = 0, b = 0;
    // The two dice take the second and third numbers: 18467 mod 6 = 5 gives a 6, and 6334 mod 6 =
    // 4 gives a 5.
    EXPECT_EQ(RollTwoDice(r, a, b), 1);
    EXPECT_EQ(a, 18467 % 6 + 1);  // the shared sequence goes on: no reseeding
    EXPECT_EQ(b, 6334 % 6 + 1);
}

// The score is divided by the unit in whole numbers before it meets the thresholds: 99 / 10 = 9
// misses the first threshold of 10, while 100 / 10 = 10 reaches it. Level 19 is the top, so even
// LLONG_MAX / 100000 stays there, and zero or negative scores are level 0.
TEST(TableHelpers, Levels) {
    struct Case { long long score; int unit, level; };
    const Case cases[] = {{10, 1, 1}, {9, 1, 0}, {86640, 1, 19}, {99, 10, 0}, {100, 10, 1}, {0, 1, 0},
                          {-5, 1, 0}, {866400, 10, 19}, {LLONG_MAX, 100000, 19}};
    for (const Case& c : cases) EXPECT_EQ(GetLevelFromScore(c.score, c.unit), c.level) << c.score;
    const int values[] = {400, 30, 100000};
    EXPECT_EQ(LevelValueOfMin(values, 3, 1), 3);
    // With a count of 0 there is no smallest value to judge, and the result is 0.
    EXPECT_EQ(LevelValueOfMin(values, 0, 1), 0);
}

// The factor is 2^floor(log2(smallest / 100)) x (a / 10 + 1), with whole divisions: 400 and 25
// give 4 x 3 = 12. Below 100 the power stays 1. INT_MAX / 100 lies between 2^24 and 2^25, hence
// 16777216; times 1001 for a = 10000 it would overflow an int, so the result is held at INT_MAX.
TEST(TableHelpers, DoublingAndInts) {
    struct Case { int m, a, want; };
    const Case cases[] = {{99, 0, 1}, {100, 0, 1}, {199, 0, 1}, {200, 0, 2}, {400, 25, 12},
                          {INT_MAX, 100, 16777216 * 11}, {INT_MAX, 10000, INT_MAX}};
    for (const Case& c : cases) {
        // The smallest value decides, so the INT_MAX beside it leaves the case's own number in
        // charge.
        const int values[] = {c.m, INT_MAX};
        EXPECT_EQ(DoublingFactor(values, c.a, 2), c.want) << c.m << " " << c.a;
    }
    int v[3] = {1, 2, 3};
    EXPECT_EQ(SumInts(v, 3), 6);
    // Only the first two entries change: -1 - 1 + 3 = 1.
    SetIntsToMinusOne(v, 2);
    EXPECT_EQ(v[0] + v[1] + v[2], 1);
    // Taken as an unsigned length, a negative count would be enormous, so the call has to return
    // without writing that far.
    SetIntsToMinusOne(v, -1);
    // Bit 0x4 is set in both entries and bit 0x2 in the first alone, which separates the "all"
    // test from the "any" test.
    const int flags[] = {0x6, 0x4};
    EXPECT_EQ(AllHaveBits(flags, 2, 0x4), 1);
    EXPECT_EQ(AllHaveBits(flags, 2, 0x2), 0);
    EXPECT_EQ(AnyHasBits(flags, 2, 0x2), 1);
    int seconds = 9, minutes = 9;
    // A start tick of 0 means no start was stamped. The call returns 0 and still overwrites both
    // outputs, so the old 9s do not survive.
    EXPECT_EQ(GetElapsedSeconds(70000, 0, seconds, minutes, 60), 0);
    EXPECT_EQ(seconds + minutes, 0);
    // The span of 61 seconds is above the last argument, 60, and is reported as 0 seconds although
    // the call succeeds. The calls below pass 60000 and get their real spans.
    EXPECT_EQ(GetElapsedSeconds(1000 + 61000, 1000, seconds, minutes, 60), 1);
    EXPECT_EQ(seconds, 0);
    // Unsigned subtraction carries over the wrap of the tick counter: 5000 - 0xFFFFFF00 = 5256 ms,
    // which is 5 whole seconds.
    EXPECT_EQ(GetElapsedSeconds(5000u, 0xFFFFFF00u, seconds, minutes, 60000), 1);  // across the wrap
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(GetElapsedSeconds(1000 + 125000, 1000, seconds, minutes, 60000), 1);
    EXPECT_EQ(minutes, 2);
}

TEST(TableHelpers, LevelNames) {
    LevelNameMap map;
    map[3] = MakeLevelNameEntry("新手");
    // The 20 bytes hold only if narrow literals are encoded in GBK at two bytes a character; in
    // UTF-8 the same text would take 30.
    map[4] = MakeLevelNameEntry("一二三四五六七八九十");  // 20 bytes of GBK
    char text[16] = "x";
    EXPECT_EQ(LookupEntryText(map, 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "新手");
    // The 16 byte buffer leaves 15 for text. Seven characters fill 14, and half of the eighth
    // would leave a broken pair at the end.
    EXPECT_EQ(LookupEntryText(map, 4, text, sizeof text), 1);
    EXPECT_EQ(std::strlen(text), 14u);  // cut before the character that would not fit
    EXPECT_EQ(LookupEntryText(map, 9, text, sizeof text), 0);
}

TEST_F(TableTest, ChairsAndNames) {
    // Stepping wraps round at both ends of the three chairs, so neither call can return -1 or 3.
    EXPECT_EQ(logic.PrevChair(0), 2);
    EXPECT_EQ(logic.NextChair(2), 0);
    // An index with no character of its own, here 8 and -1, gets the dash instead of a read
    // outside the table of names.
    EXPECT_EQ(logic.GetDefaultName(8), "游戏玩家【-】");
    EXPECT_EQ(logic.GetDefaultName(0), "游戏玩家【甲】");
    EXPECT_EQ(logic.GetDefaultName(-1), "游戏玩家【-】");
    EXPECT_EQ(logic.GetCurrentChair(), -1);
    clock.tick = 10000;
    logic.SetCurrentChair(1);
    clock.tick = 12500;
    // Passing the turn on books the elapsed time to the chair that gives it up: chair 1 held it
    // from 10000 to 12500. The turn stamp then restarts at the current tick.
    logic.SetCurrentChair(2);
    EXPECT_EQ(logic.ChairTurnTime(1), 2500);
    EXPECT_EQ(logic.TurnStamp(), 12500u);
}

// Each step mends one cause of refusal and provokes the next, so the test fixes which check
// answers first. The chair output names the culprit.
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
    // Seat's pointer reaches the live user in the table, so this lifts chair 1 over the lower
    // score bound without seating it anew.
    p->score = 100;
    params[GP_COUNTER_LIMIT] = 0;
    EXPECT_EQ(logic.CheckStart(chair, params), START_COUNTER_LIMIT);
    EXPECT_EQ(p->games, 1);  // raised before the counter check
    // The refused start above already raised games to 1, so a maximum of 1 is now reached. The
    // counter limit is still 0, which shows that the games check comes before it. Chair 0 is
    // reported because chairs are looked at in order.
    params[GP_MOST_GAMES] = 1;
    EXPECT_EQ(logic.CheckStart(chair, params), START_TOO_MANY_GAMES);
    EXPECT_EQ(chair, 0);
    OpenParams(params);
    EXPECT_EQ(logic.CheckStart(chair, params), START_OK);
    // Just the successful start is counted; the four refusals before it left the game counter
    // alone.
    EXPECT_EQ(logic.GameCounter(), 1);
    EXPECT_TRUE(logic.Status() & 1);
    EXPECT_EQ(logic.GetCurrentChair(), logic.FirstChair());
    EXPECT_EQ(std::strlen(logic.GameId()), 30u);
    // After a start each chair forms a side of its own, until a game assigns sides by SetSide.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(logic.Side(c), c);
    int dice[4];
    logic.GetDice(dice);
    for (int d : dice) EXPECT_TRUE(d >= 1 && d <= 6);
}

// Bit 0x4 in every chair's first flags puts the table in the stake mode, where silver is checked.
// Chair 1 holds 40 and needs 50. The multiplier is already set at the refusal: base 3 times a
// doubling factor of 1, as the smallest silver is below 100.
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
    EXPECT_EQ(logic.StakeMultiplier(), 3);
}

// In mode 8 one fee is worked out from the smallest positive holding and charged to each chair
// that holds something: 100 x 50 / 10000 = 0.5, rounded up to 1. Chair 2 holds 0 and pays nothing.
// CalcFees leaves the holdings alone and writes what remains to rest.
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
    int rest[3], fees[3] = {};
    EXPECT_EQ(logic.CalcFees(holdings, rest, 0, fees), 2);
    EXPECT_EQ(fees[0], 1);
    EXPECT_EQ(fees[1], 1);
    EXPECT_EQ(fees[2], 0);
    EXPECT_EQ(rest[0], 49);
    EXPECT_EQ(rest[1], 79);
}

// Winnings up to 100 are free in mode 6. At 101 the rate of 2 percent starts, cut to whole silver,
// so 101 pays 2 and 10000 pays 200. By 100000 the fee has reached 5000, well above 2 percent, and
// 100001 pays the same.
TEST_F(TableTest, OldFees) {
    for (int c = 0; c < 3; ++c) Seat(c, 40 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    params[GP_FEE_MODE] = 6;
    params[GP_FEE_RATE] = 2;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    struct Case { int w, fee; };
    const Case cases[] = {{100, 0}, {101, 2}, {10000, 200}, {10001, 200}, {100000, 5000}, {100001, 5000}, {-50, 0}};
    for (const Case& c : cases) {
        // TakeFeeOld subtracts the fee from the winnings in place, so both arrays are built anew
        // for each case.
        int w[3] = {c.w, 0, 0}, fees[3] = {};
        EXPECT_EQ(logic.TakeFeeOld(w, fees), c.fee) << c.w;
        EXPECT_EQ(w[0], c.w - c.fee);
        EXPECT_EQ(fees[0], c.fee);
    }
}

TEST_F(TableTest, CapLosses) {
    // Chair 0 can cover 30 of its loss of 50. The missing 20 are taken back from the only winner,
    // 50 - 20 = 30, and the returned sum of the changes is 0 again.
    int changes[3] = {-50, 50, 0};
    const int holdings[3] = {30, 100, 100};
    EXPECT_EQ(logic.CapLosses(holdings, changes), 0);
    EXPECT_EQ(changes[0], -30);
    EXPECT_EQ(changes[1], 30);
    int none[3] = {-50, -10, 0};
    EXPECT_EQ(logic.CapLosses(holdings, none), -60);  // nobody to take back from: unchanged
    EXPECT_EQ(none[0], -50);
    // Chair 0 covers 10 of 100, so 90 are missing. They are split by winnings: 90 x 30 / 70 =
    // 38.57 and 90 x 40 / 70 = 51.43. Rounded up, both shares exceed what was won, so the winners
    // end at 0.
    int split[3] = {-100, 30, 40};
    const int small[3] = {10, 500, 500};
    logic.CapLosses(small, split);
    EXPECT_EQ(split[0], -10);
    EXPECT_EQ(split[1], 0);  // shares of 39 and 52 rounded up, never below 0
    EXPECT_EQ(split[2], 0);
    int own[3] = {-100, 30, 40};
    CGameTableLogic ownCap(-1, -1, 1, 3, TABLE_CAP_OWN_HOLDING, 0, 3, &rng, &clock);
    // The winners hold nothing here, so with this option the loser's limit comes from its own 80.
    // The shares of the missing 20 are rounded up separately, 9 and 12, which takes back 21, one
    // more than is missing, and never less than needed.
    const int holdings2[3] = {80, 0, 0};
    ownCap.CapLosses(holdings2, own);
    EXPECT_EQ(own[0], -80);
    EXPECT_EQ(own[1], 30 - 9);  // ceil(20 * 30 / 70)
    EXPECT_EQ(own[2], 40 - 12);
}

TEST_F(TableTest, CapLossesOfEightChairsAtTheLimits) {
    // Eight chairs at the int limits rule out narrow arithmetic: INT_MIN cannot be negated as an
    // int, and the total uncovered, about 2^33, times one winning, about 2^31, comes close to
    // 2^64, beyond a signed 64-bit product.
    CGameTableLogic eight(-1, -1, 1, 8, 0, 0, 3, &rng, &clock);
    const int holdings[8] = {8, 8, 8, 8, 8, 8, 8, 8};
    int changes[8] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    // 4 x (2^31 - 8) uncovered over 4 x (2^31 - 1) won: each winner gives back all but 7.
    EXPECT_EQ(eight.CapLosses(holdings, changes), 4 * -8 + 4 * 7);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(changes[c], -8);
    for (int c = 4; c < 8; ++c) EXPECT_EQ(changes[c], 7);
    const int none[8] = {};
    // Seven losers who hold nothing leave far more uncovered than the one winner gained. Its
    // winning stops at 0 instead of turning into a loss.
    int all[8] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX};
    EXPECT_EQ(eight.CapLosses(none, all), 0);
    for (int v : all) EXPECT_EQ(v, 0);
}

TEST_F(TableTest, FeeModes) {
    const int silver[3] = {0, 3, 100};
    for (int c = 0; c < 3; ++c) Seat(c, 80 + c, 0, silver[c]);
    // Mode 7 takes the fixed fee or whatever the chair holds if less. Mode 8 uses the smallest
    // positive holding for everybody, mode 9 each chair's own: holdings of 100 and 101 pay 1 and 1
    // in mode 8, but 1 and 2 in mode 9. Below the threshold of 40, a holding of 39 frees that
    // chair in mode 9, while one of 30 frees the whole table in mode 8.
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
        int rest[3] = {}, fees[3] = {};
        const int sum = logic.CalcFees(c.holdings, rest, 0, fees);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " holding " << c.holdings[0]);
        EXPECT_EQ(sum, c.fees[0] + c.fees[1] + c.fees[2]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fees[i], c.fees[i]);
            EXPECT_EQ(rest[i], c.holdings[i] - c.fees[i]);
        }
        // Closes the round before the next case starts one with its own parameters. The players
        // keep their chairs, or the next CheckStart would report an empty one.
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
    // Chair 0 can pay from 50 + 0 and pays 10. Chair 1 has -5 + 3 = -2 and pays nothing. Chair 2
    // pays 10 from its silver of 100. The 10 that chair 1 owes then come from chair 0, the only
    // winner, whose fee becomes 20 and whose winning drops to 30.
    int winnings[3] = {50, -5, 0}, fees[3] = {};
    EXPECT_EQ(logic.TakeFeeOld(winnings, fees), 30);
    EXPECT_EQ(winnings[0], 30);
    EXPECT_EQ(winnings[1], -5);
    EXPECT_EQ(winnings[2], -10);
    EXPECT_EQ(fees[0], 20);
    EXPECT_EQ(fees[1], 0);
    EXPECT_EQ(fees[2], 10);
    logic.ResetRoundState();
    OpenParams(params);
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    int w0[3] = {5000, 200, 0}, f0[3] = {};
    EXPECT_EQ(logic.TakeFeeOld(w0, f0), 0);  // mode 0 takes nothing
    EXPECT_EQ(w0[0], 5000);
}

// Replay takes results from a byte block laid out like the one FillGameHeader writes: a header
// that starts with the chair count, then one line per chair. Results go both into the saved record
// and onto the seated users. Each refused or skipped call is followed by a check that nothing was
// booked, since a later replay would otherwise count twice.
TEST_F(TableTest, ReplaySavedResult) {
    for (int c = 0; c < 3; ++c) Seat(c, 90 + c, 100, 1000);
    LevelNameMap map;
    map[1] = MakeLevelNameEntry("lv1");
    std::vector<std::uint8_t> block(kGameHeaderSize + 3 * kResultLineSize, 0);
    StoreLe32(&block[0], 3);
    for (int c = 0; c < 3; ++c) {
        std::uint8_t* line = &block[kGameHeaderSize + kResultLineSize * c];
        StoreLe32(line + 28, 100);                                       // score before
        StoreLe32(line + 32, 1000);                                      // silver before
        // Negative results are stored as their two's complement bit pattern, and the reader turns
        // them back into signed values.
        StoreLe32(line + 64, static_cast<std::uint32_t>(c == 1 ? 20 : -10));  // score result
        StoreLe32(line + 68, static_cast<std::uint32_t>(c == 1 ? 40 : -20));  // silver result
        StoreLe32(line + 92, static_cast<std::uint32_t>(c));            // fee
    }
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 0);  // none saved

    // make_unique zeroes the record, so the 0 read after the skipped replay shows that it was not
    // written.
    logic.SetSavedResult(std::make_unique<GameEndRecord>(), 2);
    StoreLe32(&block[0], 4);  // another chair count: nothing happens
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 1);
    EXPECT_EQ(logic.SavedResult()->scoreResults[1], 0);
    EXPECT_EQ(logic.ChairPlayer(1)->score, 100);
    StoreLe32(&block[0], 3);
    // One byte less than the last line needs is enough to refuse the whole block, before any chair
    // is booked.
    EXPECT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()) - 1, map), 0);  // short
    EXPECT_EQ(logic.ChairPlayer(1)->score, 100);

    ASSERT_EQ(logic.ReplaySavedResult(block.data(), static_cast<int>(block.size()), map), 1);
    const GameEndRecord& r = *logic.SavedResult();
    EXPECT_EQ(r.scoreResults[1], 20);
    EXPECT_EQ(r.silverResults[0], -20);
    EXPECT_EQ(r.fees[2], 2);
    // The level follows the score after the game, 100 + 20 = 120, and not the score before it that
    // the line carries.
    EXPECT_EQ(r.levels[1], GetLevelFromScore(120, 1));
    EXPECT_EQ(logic.ChairPlayer(1)->score, 120);
    EXPECT_EQ(logic.ChairPlayer(0)->score, 90);
}

TEST_F(TableTest, ResultWithFeesAndCaps) {
    struct Game : CGameTableLogic {
        using CGameTableLogic::CGameTableLogic;
        // Stands in for a game's own conversion of points to silver. FillGameResult calls it and
        // then applies fees and caps to these raw changes, which add up to 0.
        int ConvertScores(GameEndRecord&, int, int*, int* silver) override {
            silver[0] = -50;
            silver[1] = 60;
            silver[2] = -10;
            return 0;
        }
    } game(-1, -1, 1, 3, 0, 0, 3, &rng, &clock);
    const int silver[3] = {30, 100, 50};
    for (int c = 0; c < 3; ++c) {
        SeatUser(game, c, 50 + c, 0, silver[c]);
        game.FirstFlags(c) = 0x4;
    }
    int params[kGameParams];
    OpenParams(params);
    params[GP_STAKE_BASE] = 1;
    params[GP_FEE_MODE] = 7;
    params[GP_FIXED_FEE] = 10;
    int chair;
    ASSERT_EQ(game.CheckStart(chair, params), START_OK);
    ASSERT_EQ(game.StakeMultiplier(), 1);
    GameEndRecord r;
    std::memset(&r, 0, sizeof r);
    // Fees come first: 10 from each chair leaves 20, 90 and 40. Chair 0 can then lose 20 of its
    // 50, and the missing 30 reduce chair 1 from 60 to 30. With the fees taken off, the results
    // are -30, 20 and -20, so the table as a whole loses exactly the 30 paid in fees.
    EXPECT_EQ(game.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.silverBefore[0], 30);
    EXPECT_EQ(r.fees[0] + r.fees[1] + r.fees[2], 30);
    EXPECT_EQ(r.silverResults[0], -30);
    EXPECT_EQ(r.silverResults[1], 20);
    EXPECT_EQ(r.silverResults[2], -20);
    EXPECT_EQ(r.chairCount, 3);
    game.ApplyResult(r);
    EXPECT_EQ(game.ChairPlayer(0)->silver, 0);
    EXPECT_EQ(game.ChairPlayer(1)->silver, 120);
    // ApplyResult adds to the users each time it is called. Chair 2 stands at 50 - 20 = 30 after
    // the first call, so a loss of 500 would take it far below 0.
    r.silverResults[2] = -500;
    game.ApplyResult(r);
    EXPECT_EQ(game.ChairPlayer(2)->silver, 0);  // never below 0
}

// Removing the keeper passes the role to the first user still in the list and rewrites the keeper
// id held by those who stay; stale ids would point at somebody who is gone. RemovePlayer returns
// the chair that became free, or -1 for an unknown id.
TEST_F(TableTest, KeeperAndRemoval) {
    CTableUser* a = Seat(0, 1, 0, 0);
    CTableUser* b = Seat(1, 2, 0, 0);
    CTableUser* c = Seat(2, 3, 0, 0);
    a->keeperMark = 1;
    a->keeperId = b->keeperId = c->keeperId = 1;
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
    // This call names both the user and the chair. It has to clear the seat as well as the list
    // entry, which the next two checks cover separately.
    logic.RemoveUserFromChair(3, 2);
    EXPECT_EQ(logic.ChairPlayer(2), nullptr);  // no pointer to a deleted user stays
    EXPECT_FALSE(logic.HasUsers());
}

// Records are flat little-endian blocks with one int per chair in their arrays. A value set for
// chair c is therefore found at the array's start plus 4 x c, such as the first flags of chair 2
// at 52 + 8.
TEST_F(TableTest, Records) {
    Seat(0, 70, 0, 0);
    logic.ChairStateWord(1) = 5;
    logic.FirstFlags(2) = 0x40;
    std::vector<std::uint8_t> start(kStartRecordSize), table(kTableRecordSize);
    // A size below the record's is refused with 0 rather than filled in part.
    EXPECT_EQ(logic.FillStartRecord(start.data(), 87), 0);
    ASSERT_EQ(logic.FillStartRecord(start.data(), static_cast<int>(start.size())), 1);
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&start[0])), -1);
    EXPECT_EQ(LoadLe32(&start[8]), 3u);
    EXPECT_EQ(LoadLe32(&start[24]), 5u);
    EXPECT_EQ(LoadLe32(&start[56]), 120u);
    ASSERT_EQ(logic.FillTableRecord(table.data(), static_cast<int>(table.size())), 1);
    EXPECT_EQ(LoadLe32(&table[4]), 1u);
    EXPECT_EQ(LoadLe32(&table[16]), 3u);
    EXPECT_EQ(LoadLe32(&table[52 + 8]), 0x40u);
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&table[132])), -1);
    EXPECT_EQ(static_cast<std::int32_t>(LoadLe32(&table[184])), -1);
    EXPECT_EQ(LoadLe32(&table[284 + 4]), 5u);

    LevelNameMap map;
    map[0] = MakeLevelNameEntry("abc");
    std::vector<std::uint8_t> entries(kScoreEntriesOffset + 3 * kScoreEntrySize);
    // Score entries are refused while chairs 1 and 2 are empty; the call below succeeds once all
    // three chairs are taken and each state word is 1.
    EXPECT_EQ(logic.FillScoreEntries(entries.data(), static_cast<int>(entries.size()), map), 0);
    Seat(1, 71, 4, 5);
    Seat(2, 72, 0, 0);
    for (int c = 0; c < 3; ++c) logic.ChairStateWord(c) = 1;
    ASSERT_EQ(logic.FillScoreEntries(entries.data(), static_cast<int>(entries.size()), map), 1);
    EXPECT_EQ(LoadLe32(&entries[0]), 3u);
    // Entries start at byte 20 and are 52 bytes long, so this is chair 1. The numbers are written
    // out so that changing the size constants alone makes the test fail.
    EXPECT_EQ(LoadLe32(&entries[20 + 52]), 71u);
    EXPECT_EQ(LoadLe32(&entries[20 + 52 + 8]), 4u);
    // Chair 1's score of 4 is level 0, whose name is "abc". Comparing four bytes includes the
    // terminating zero.
    EXPECT_EQ(std::memcmp(&entries[20 + 52 + 20], "abc", 4), 0);
}

// The outcome is drawn at random, so the test checks the set of allowed results: the full loss, 90
// percent, half or nothing. Gains pass through unchanged, and rounding must not make a loss of 1
// any larger.
TEST_F(TableTest, LossReduction) {
    for (int i = 0; i < 500; ++i) {
        const int r = logic.ReduceLoss(-1000);
        EXPECT_TRUE(r == -1000 || r == -900 || r == -500 || r == 0) << r;
    }
    EXPECT_EQ(logic.ReduceLoss(5), 5);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(logic.ReduceLoss(-1) >= -1);
}


TEST_F(TableTest, StakeByFeeMode) {
    // Base value 30: the doubling factor is 2^floor(log2(400 / 100)) x (30 / 10 + 1) = 16, or
    // 4 x (0 / 10 + 1) = 4 while every chair's first flags have bit 0x2.
    CGameTableLogic t(-1, 30, 1, 3, 0, 0, 3, &rng, &clock);
    const int silver[3] = {400, 800, 1000};
    for (int c = 0; c < 3; ++c) SeatUser(t, c, 60 + c, 0, silver[c]);
    // GetStake(5) multiplies 5 by the doubling factor, 5 x 16 = 80, or 5 x 4 = 20 with the flag.
    // In modes 0 and 1 the limit only cuts the product down. In modes 7 to 9 it replaces the
    // product once the smallest silver reaches it: 400 meets a limit of 400 but not one of 401.
    struct Case { int mode, limit, flags, want; };
    const Case cases[] = {
        {6, 10, 0, 80},     // other modes: the plain product
        {0, 0, 0, 80},      // no limit set
        {0, 50, 0, 50},     {1, 50, 0, 50}, {1, 100, 0, 80},
        {0, 50, 0x2, 20},   // base argument 0 while the first start flag is set
        {7, 300, 0, 300},   // the smallest silver (400) reaches the limit: the limit, above the product
        {8, 400, 0, 400},   {9, 401, 0, 80}, {7, 0, 0, 80},
    };
    for (const Case& c : cases) {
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
        logic.FirstFlags(c) = 0x4;
    }
    // Two ceilings apply to the loss: the chair's silver and, unless it is 0, the limit parameter.
    // The fee in out is worked out after the cut: -20 x 10 = -200 becomes -120 for chair 1, and 10
    // percent of that is 12.
    struct Case { int chair, a, limit, rate, want, out; };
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
        // The stake flags were set once before the loop and are still in force here, so
        // ResetRoundState leaves them alone.
        ASSERT_EQ(logic.StakeMultiplier(), 10);
        int out = -99;
        EXPECT_EQ(logic.CapChairLoss(c.chair, c.a, out), c.want) << c.chair << " " << c.a;
        EXPECT_EQ(out, c.out) << c.chair << " " << c.a;
        logic.ResetRoundState();
    }
    logic.RemovePlayer(111, 1);
    // The odd start value shows that for an empty chair the call returns 0 without writing to out.
    int out = -99;
    EXPECT_EQ(logic.CapChairLoss(1, -20, out), 0);
    EXPECT_EQ(out, -99);
}

TEST_F(TableTest, SidesAndPartners) {
    CGameTableLogic t(-1, -1, 1, 4, 0, 0, 3, &rng, &clock);
    EXPECT_EQ(t.CountSides(), 1);  // every side -1
    // Partners sit opposite each other, so from any chair the neighbours are opponents.
    const int sides[4] = {0, 1, 0, 1};
    for (int c = 0; c < 4; ++c) t.SetSide(c, sides[c]);
    EXPECT_EQ(t.CountSides(), 2);
    EXPECT_EQ(t.CountSideChairs(0), 2);
    EXPECT_EQ(t.CountSideChairs(5), 0);
    EXPECT_EQ(t.CountOtherSideChairs(1), 2);
    // Here on is the first chair met that belongs to the given side, and off is the first that
    // does not. The starting chair itself comes last in the walk, and -1 means that none fits.
    struct Walk { int chair, side, on, off; };
    // Walking backwards: from 0 the chairs 3, 2, 1, 0.
    const Walk walks[] = {{0, 0, 2, 3}, {1, 0, 0, 3}, {0, 1, 3, 2}, {2, 7, -1, 1}};
    for (const Walk& w : walks) {
        EXPECT_EQ(t.NextChairOnSide(w.chair, w.side), w.on) << w.chair << " " << w.side;
        EXPECT_EQ(t.NextChairOffSide(w.chair, w.side), w.off) << w.chair << " " << w.side;
    }
    // A chair compared with itself gives the negated third argument, two chairs of one side give
    // 0, and opponents give 1.
    EXPECT_EQ(t.CompareSides(1, 1, 5), -5);
    EXPECT_EQ(t.CompareSides(0, 2, 5), 0);
    EXPECT_EQ(t.CompareSides(0, 1, 5), 1);
    // Chair 0's two opponents are 1 and 3; 3, reached first, takes the remainder.
    EXPECT_EQ(t.ShareOfSide(0, 3, 0, 7), 4);
    // 7 split between two opponents is 3 each with 1 left over, so chair 1 gets the plain 3. A
    // chair on the winner's own side, as in the next line, pays no share.
    EXPECT_EQ(t.ShareOfSide(0, 1, 0, 7), 3);
    EXPECT_EQ(t.ShareOfSide(0, 0, 0, 7), 0);

    t.SetFirstChair(0);
    const GameEndRecord r{};
    // In mode 1 the assigned sides decide, so chair 2 partners chair 0. Modes 8 and 4 ignore them
    // and pair the first chair with a neighbour, chair 1 in mode 8 and chair 3 in mode 4. In mode
    // 2 the first chair plays without a partner.
    struct Mode { int mode, chair, want; };
    const Mode modes[] = {{1, 2, 1}, {1, 1, 0}, {8, 1, 1}, {8, 2, 0}, {4, 3, 1}, {2, 1, 0}, {2, 2, 0}};
    for (const Mode& m : modes) {
        if (m.mode == 8 || m.mode == 4) t.SetPairMode(0, m.mode == 8);
        else if (m.mode == 2) t.SetSingleMode();
        else t.SetGameMode(m.mode);
        ASSERT_EQ(t.GameMode(), m.mode);
        EXPECT_EQ(t.IsPartnerOfFirst(r, 0, m.chair), m.want) << "mode " << m.mode << " chair " << m.chair;
    }
    // With all chairs on one side the walk goes full circle without finding an opponent, and must
    // end there.
    for (int c = 0; c < 4; ++c) t.SetSide(c, 0);
    EXPECT_EQ(t.NextChairOffSide(0, 0), -1);
}

TEST_F(TableTest, CounterTurnsAndAge) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(logic.RaiseChairCounter(1), 1);
    EXPECT_EQ(logic.RaiseChairCounter(1), 0);  // at the limit 3
    EXPECT_EQ(logic.ChairCounter(1), 3);
    EXPECT_EQ(logic.RaiseChairCounter(3), 0);

    clock.tick = 10000;
    logic.SetCurrentChair(1);
    clock.tick = 15000;
    // Chair 1 has held the turn for exactly 5 seconds. With a patience of 4 the call made for
    // chair 0 yields the idle chair 1; with 5 it yields chair 0 itself, because the comparison is
    // strict.
    EXPECT_EQ(logic.GetActingChair(0, 4), 1);
    EXPECT_EQ(logic.GetActingChair(0, 5), 0);  // not more than 5 seconds
    EXPECT_EQ(logic.GetActingChair(1, 0), 1);
    // Restarts the wait without passing the turn on, so chair 1 no longer counts as idle.
    logic.StampTurn();
    EXPECT_EQ(logic.GetActingChair(0, 4), 0);

    EXPECT_FALSE(logic.IsGameYoungerThan(3));  // no play start: long ago
    for (int c = 0; c < 3; ++c) Seat(c, 120 + c, 0, 0);
    int params[kGameParams];
    OpenParams(params);
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    // The game started at 15000. After 2999 ms it is still younger than 3 seconds, while at 3000
    // ms it no longer is, and nothing is younger than 0 seconds.
    clock.tick = 15000 + 2999;
    EXPECT_TRUE(logic.IsGameYoungerThan(3));
    EXPECT_FALSE(logic.IsGameYoungerThan(0));
    clock.tick = 15000 + 3000;
    EXPECT_FALSE(logic.IsGameYoungerThan(3));
}

TEST_F(TableTest, WithinChairTime) {
    // The using lines make protected accessors public in this local class, so the test can set a
    // turn stamp and a start value directly.
    struct Game : CGameTableLogic {
        using CGameTableLogic::CGameTableLogic;
        using CGameTableLogic::ChairTurnStamp;
        using CGameTableLogic::StartValue;
    } t(-1, -1, 1, 3, 0, 0, 3, &rng, &clock);
    clock.tick = 20000;
    t.ChairTurnStamp(1) = 17000;
    EXPECT_EQ(t.IsWithinChairTime(1, 10), 0);  // the third start value is 0
    // The answer needs several conditions at once: this start value set, no game running, a game
    // counter of 0, and a stamped chair inside the table. The test breaks them one after another.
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
    // Clearing the running bit again leaves the counter raised by CheckStart as the reason for the
    // refusal.
    t.ClearStatusBits(0x1);
    EXPECT_EQ(t.IsWithinChairTime(1, 4), 0);  // the game counter is 1
}

TEST_F(TableTest, StartGameRedrawsTheFirstChair) {
    Seat(0, 140, 0, 0);
    // Status and turn are set to something else first, so the clean values read from the record
    // below must come from the reset inside StartGame.
    logic.SetStatusBits(0x1001);
    logic.SetCurrentChair(2);
    rng.Seed(1);  // the next draw is 41: chair 41 mod 3 = 2
    EXPECT_EQ(logic.StartGame(4, 9), 1);
    std::vector<std::uint8_t> table(kTableRecordSize);
    ASSERT_EQ(logic.FillTableRecord(table.data(), static_cast<int>(table.size())), 1);
    EXPECT_EQ(LoadLe32(&table[128]), 2u);  // first chair
    EXPECT_EQ(LoadLe32(&table[428]), 9u);  // game value: the second argument
    EXPECT_EQ(LoadLe32(&table[180]), 0u);  // the reset without its flag clears the status
    EXPECT_EQ(static_cast<int>(LoadLe32(&table[184])), -1);
    EXPECT_NE(logic.ChairPlayer(0), nullptr);  // and keeps the players
    // Skips 41, so the two starts use 18467 and 6334. This holds only while StartGame takes
    // exactly one number from the shared generator; a further draw would shift the second result.
    rng.Seed(1);
    rng.Next();
    logic.StartGame(0, 0);  // 18467 mod 3 = 2, then 6334 mod 3 = 1
    logic.StartGame(0, 0);
    EXPECT_EQ(logic.FirstChair(), 1);
}

TEST_F(TableTest, GameHeaderAndResultLines) {
    // The clock moves on after this line, so three times stay apart: the table is built at 5000,
    // play starts at 8000, and the block is written 125 seconds after that.
    CGameTableLogic t(12, 3, 1, 3, TABLE_OPTION_102, 0, 3, &rng, &clock);  // round start 5000
    std::vector<CTableUser*> users;
    for (int c = 0; c < 3; ++c) {
        users.push_back(SeatUser(t, c, 150 + c, 0, 0));
        users.back()->minutes = c;
        t.FirstFlags(c) = c == 2 ? 0 : 0x4;  // not every chair in the stake mode
    }
    int params[kGameParams];
    OpenParams(params);
    params[GP_SILVER_RESULT_LIMIT] = 50;
    params[GP_BASE_VALUE] = 6;
    int chair;
    clock.tick = 8000;
    ASSERT_EQ(t.CheckStart(chair, params), START_OK);
    ASSERT_EQ(t.BaseMultiplier(), 6);
    t.RemovePlayer(152, 1);
    clock.tick = 8000 + 125000;

    GameEndRecord r{};
    const int before[3] = {10, 20, 30}, silverBefore[3] = {100, 200, 300};
    const int results[3] = {5, -5, 0}, silverResults[3] = {50, -30, -20};
    for (int c = 0; c < 3; ++c) {
        r.scoresBefore[c] = before[c];
        r.silverBefore[c] = silverBefore[c];
        r.scoreResults[c] = results[c];
        r.silverResults[c] = silverResults[c];
        r.levels[c] = c + 1;
        r.fees[c] = c == 0 ? 4 : 0;
    }
    std::strcpy(r.levelTexts[1], "lv two");
    // The filler 0xEE shows which bytes are left alone: an int that was not written reads back as
    // 0xEEEEEEEE.
    std::vector<std::uint8_t> block(kGameHeaderSize + 3 * kResultLineSize, 0xEE);
    EXPECT_EQ(t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size()) - 1), 0);
    ASSERT_EQ(t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size())), 1);
    auto at = [&](std::size_t off) { return static_cast<int>(LoadLe32(&block[off])); };
    const int header[9] = {3, 12, 77, 0, 0x1 | 0x2, 0, 5000, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(at(4 * i), header[i]) << "header int " << i;
    const int unset = static_cast<int>(0xEEEEEEEEu);
    // Ints 0..23 of the lines of chairs 0 and 1; 2 m 5 s played.
    const int lines[2][24] = {
        {150, 12, 3, 0, 77, 6, 0, 10, 100, 2, 125, 1, 0, 1, unset, unset, 5, 50, 1, 0, 0, 0, 0, 4},
        {151, 12, 3, 1, 77, 6, 0, 20, 200, 2, 125, 1, 0, unset, 1, unset, -5, -30, 2, 0, 0, 0, 0, 0},
    };
    for (int c = 0; c < 2; ++c) {
        const std::size_t line = kGameHeaderSize + kResultLineSize * c;
        for (int i = 0; i < 24; ++i) {
            // Ints 19 to 22 are the 16 bytes of level text, which are compared as bytes at offset
            // 76 below.
            if (i >= 19 && i <= 22) continue;
            EXPECT_EQ(at(line + 4 * i), lines[c][i]) << "chair " << c << " int " << i;
        }
        EXPECT_EQ(at(line + 4 * 24), unset);
    }
    // Six letters, nine written zeros and the literal's own terminator make up the 16 bytes, so
    // the padding is compared too.
    EXPECT_EQ(std::memcmp(&block[kGameHeaderSize + kResultLineSize + 76], "lv two\0\0\0\0\0\0\0\0\0", 16), 0);
    // The empty chair's line: only the table number and the value.
    const std::size_t empty = kGameHeaderSize + 2 * kResultLineSize;
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(at(empty + 4 * i), i == 1 ? 12 : (i == 4 ? 77 : unset)) << "int " << i;

    // Takes the result lines without the header and adds the 2 minutes played to each seated user:
    // 0 + 2 and 1 + 2. The removed user in chair 2 is not touched, and the kept pointer to it must
    // not be read.
    t.AddToChairs(block.data() + kGameHeaderSize);
    EXPECT_EQ(users[0]->minutes, 2);
    EXPECT_EQ(users[1]->minutes, 3);
    // Two conditions had set bits in header int 4: a silver result that reaches the limit of 50,
    // and a chair outside the stake mode. With 49 and the flag on every chair both fall away, so
    // the int is 0.
    r.silverResults[0] = 49;
    for (int c = 0; c < 3; ++c) t.FirstFlags(c) = 0x4;
    t.FillGameHeader(r, 0, 77, block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(at(16), 0);
}

TEST_F(TableTest, FinishClearsOrAppliesResults) {
    for (int c = 0; c < 3; ++c) Seat(c, 160 + c, 10 * (c + 1), 0)->level = 7;
    // Two names are enough to tell whether a result used the old level 7 or the newly worked out
    // level 1.
    LevelNameMap map;
    map[7] = MakeLevelNameEntry("seven");
    map[1] = MakeLevelNameEntry("one");
    int params[kGameParams];
    OpenParams(params);
    params[GP_BASE_VALUE] = 6;
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    const int points[3] = {3, -3, 0};
    for (int c = 0; c < 3; ++c) logic.ChairPoints(c) = points[c];
    GameEndRecord r{};
    // With 1 as the fourth argument the game is settled without effect: the changes are still
    // recorded as base value x points, 6 x 3 = 18, but results stay 0 and users keep score and
    // level.
    ASSERT_EQ(logic.FinishGame(r, 0, 0, 1, map), 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(r.scoreChanges[c], 6 * points[c]);
        EXPECT_EQ(r.scoreResults[c], 0);
        EXPECT_EQ(r.levels[c], 7);
        EXPECT_STREQ(r.levelTexts[c], "seven");
        EXPECT_EQ(logic.ChairPlayer(c)->score, 10 * (c + 1));
    }
    GameEndRecord applied{};
    // The chair points outlive the first call, so the same game can be settled again, now for
    // real: 10 + 18 = 28 and 20 - 18 = 2.
    ASSERT_EQ(logic.FinishGame(applied, 0, 0, 0, map), 1);
    EXPECT_EQ(applied.scoreResults[0], 18);
    EXPECT_EQ(logic.ChairPlayer(0)->score, 28);
    EXPECT_EQ(logic.ChairPlayer(1)->score, 2);
    EXPECT_EQ(logic.ChairPlayer(0)->level, 1);  // 28 reaches 10, not 30
    EXPECT_STREQ(applied.levelTexts[0], "one");
}

// The sum of the values plus a must not be above 0, since that would create silver. -5 + 3 + 1 =
// -1 passes with 0 but fails with 2. A failed check zeroes values and fees alike, so nothing of
// the result is booked.
TEST_F(TableTest, CheckBalance) {
    struct Case { int values[3]; int a, want; bool cleared; };
    const Case cases[] = {{{5, -3, -2}, 0, 1, false}, {{5, -3, -2}, 1, 0, true},
                          {{-5, 3, 1}, 0, 1, false},  {{-5, 3, 1}, 2, 0, true}};
    for (const Case& c : cases) {
        int values[3] = {c.values[0], c.values[1], c.values[2]}, fees[3] = {1, 1, 1};
        EXPECT_EQ(logic.CheckBalance(values, fees, c.a), c.want) << c.a;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values[i], c.cleared ? 0 : c.values[i]);
            EXPECT_EQ(fees[i], c.cleared ? 0 : 1);
        }
    }
}

TEST_F(TableTest, SeatedActiveAndUserValues) {
    struct Idle : CTableUser {
        bool IsActive() const override { return false; }
    };
    EXPECT_EQ(logic.CountSeated(), 0);
    Seat(0, 5, 0, 0)->further = 42;
    Seat(1, -2, 0, 0);
    EXPECT_EQ(logic.CountSeated(), 1);  // a positive id only
    EXPECT_EQ(logic.CountActivePlayers(), 2);
    // Seat builds a plain CTableUser, so the user with its own IsActive has to be added and seated
    // by hand.
    auto idle = std::make_unique<Idle>();
    idle->userId = 9;
    logic.AddUser(std::move(idle));
    logic.SeatPlayer(2, 9);
    // The two counts differ in their rule: seated goes by a positive id and finds users 5 and 9,
    // active asks IsActive and finds 5 and -2.
    EXPECT_EQ(logic.CountSeated(), 2);
    EXPECT_EQ(logic.CountActivePlayers(), 2);
    EXPECT_EQ(logic.GetUserValue(5), 42);
    EXPECT_EQ(logic.GetUserValue(6), 0);
}

// Bit 0x8000000 on chair 0 makes a start copy each player's data for the whole table. While it is
// set, results use the copy, so a player who changes or leaves during the game still appears as he
// was at the start.
TEST_F(TableTest, ChairCopiesWhileFlagged) {
    CTableUser* p[3];
    for (int c = 0; c < 3; ++c) p[c] = Seat(c, 170 + c, 10 + c, 100 + c);
    int params[kGameParams];
    OpenParams(params);
    int chair;
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);  // no flag: nothing copied
    logic.SecondFlags(0) = 0x8000000;
    // The flag is set too late for the game already started: no copies exist yet, so chair 1 reads
    // 0. The reset and second start below make them, and the flag survives that reset.
    GameEndRecord r{};
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 0);
    logic.ResetRoundState();
    ASSERT_EQ(logic.CheckStart(chair, params), START_OK);
    p[1]->score = 50;
    p[1]->silver = 500;
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 11);  // the copy taken at the start
    EXPECT_EQ(r.silverBefore[1], 101);
    logic.RefreshChairCopy(1);
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 50);
    EXPECT_EQ(r.silverBefore[1], 500);
    logic.RemovePlayer(172, 1);
    std::vector<std::uint8_t> lines(3 * kResultLineSize, 0);
    // The user of chair 2 is gone, yet its line is written from the copy. Its pointer p[2] must
    // not be used from here on.
    EXPECT_EQ(logic.FillResultLines(r, 0, lines.data()), 3);
    EXPECT_EQ(LoadLe32(&lines[2 * kResultLineSize]), 172u);  // the line of the copy
    EXPECT_EQ(LoadLe32(&lines[2 * kResultLineSize + 12]), 2u);
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[2], 12);
    // Without the flag the holdings come from the seated users again.
    logic.SecondFlags(0) = 0;
    std::vector<std::uint8_t> plain(3 * kResultLineSize, 0);
    logic.FillResultLines(r, 0, plain.data());
    EXPECT_EQ(LoadLe32(&plain[2 * kResultLineSize]), 0u);  // no flag: the empty chair has no line
    logic.CopyChairHoldings(r);
    EXPECT_EQ(r.scoresBefore[1], 50);
}

// Simulated players and the game buffer. Four chairs, level unit 2.
class LoggedTable : public CGameTableLogic {
public:
    using CGameTableLogic::CGameTableLogic;
    // Mutable because LogLine is const in the base class, yet has to add to this list.
    mutable std::vector<std::string> lines;

protected:
    void LogLine(const char* text) const override { lines.push_back(text); }
};

class SimulateTest : public testing::Test {
protected:
    static constexpr int kChairs = 4;
    static constexpr int kMarker = 0x5A;
    CTableRandom rng{1};
    FakeClock clock;
    LoggedTable logic{12, 3, 2, kChairs, 0, 0, 3, &rng, &clock};

    // Chairs 0, 2 and 3 taken; every record byte holds a marker.
    static std::vector<std::uint8_t> Block() {
        // The chair count is stored at byte 8, the ids of the taken chairs follow from byte 12,
        // with 0 for a free one, and records of 136 bytes start at byte 64.
        std::vector<std::uint8_t> b(CGameTableLogic::SimulatedBlockSize(kChairs), 0);
        StoreLe32(&b[8], kChairs);
        const int taken[kChairs] = {5, 0, 7, 9};
        for (int i = 0; i < kChairs; ++i) StoreLe32(&b[12 + 4 * i], static_cast<std::uint32_t>(taken[i]));
        std::memset(&b[64], kMarker, b.size() - 64);
        return b;
    }
    static int At(const std::vector<std::uint8_t>& b, std::size_t off) { return static_cast<int>(LoadLe32(&b[off])); }
    // Returns all n bytes, zeros included, so comparisons also cover the padding behind a text.
    static std::string Cell(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(&b[off]), n);
    }
    // The text must not be longer than n, or the unsigned difference wraps to a huge length.
    static std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), '\0'); }
};

struct Drawn {
    int flag, status, portrait, speed, clothing;
};

// Mirrors the table's draws for one simulated player: five numbers in this order. An extra,
// missing or swapped draw in the table puts all later values out of step with this copy.
Drawn DrawSimulated(CTableRandom& r) {
    Drawn d;
    d.flag = r.Next() % 100 >= 90 ? 1 : 0;
    d.status = r.Next() & 1;
    d.portrait = r.Next() % 107;
    d.speed = r.Next() % 91 + 10;
    d.clothing = r.Next() % 186;
    // The correction comes after the draw and takes no number of its own, so the sequence stays in
    // step.
    if (d.status == 1 && d.clothing == 0) d.clothing = 1;
    return d;
}

TEST_F(SimulateTest, SeededPlayersFieldByField) {
    // A seed whose first player draws status 1 and clothing 0, so the "at least 1" rule shows.
    std::uint32_t edgeSeed = 0;
    // Follows the draw order of DrawSimulated: the second number is the status and the fifth the
    // clothing. Each seed gets its own generator, so skipping the fifth draw when the status is 0
    // does no harm.
    for (std::uint32_t s = 1; s < 100000 && !edgeSeed; ++s) {
        CTableRandom r(s);
        r.Next();
        const int status = r.Next() & 1;
        r.Next();
        r.Next();
        if (status == 1 && r.Next() % 186 == 0) edgeSeed = s;
    }
    ASSERT_NE(edgeSeed, 0u);
    const char* const names[kChairs] = {"游戏玩家【甲】", "游戏玩家【乙】", "游戏玩家【丙】", "游戏玩家【丁】"};
    const int unitTwoLevelOf100 = 2;  // 100 / 2 = 50: at least threshold 2 (30), below threshold 3 (60)
    for (std::uint32_t seed : {1u, 7u, 12345u, edgeSeed}) {
        SCOPED_TRACE(seed);
        rng.Seed(seed);
        // Empties the rows stored for the previous seed. It runs after seeding, so it must not
        // draw a number either, or ref would no longer match.
        logic.Reset(1);
        CTableRandom ref(seed);
        std::vector<std::uint8_t> b = Block();
        const std::vector<std::uint8_t> before = b;
        ASSERT_EQ(logic.SimulatePlayers(b.data(), static_cast<int>(b.size()), 0, 2), 1);
        EXPECT_TRUE(logic.lines.empty());
        for (int i = 0; i < kChairs; ++i) {
            const std::size_t r = 64 + 136 * i;
            if (i == 1 || i == 2) {  // not taken, or the chair b
                EXPECT_EQ(Cell(b, r, 136), Cell(before, r, 136)) << i;
                continue;
            }
            const Drawn d = DrawSimulated(ref);
            if (seed == edgeSeed && i == 0) {
                EXPECT_EQ(d.clothing, 1);
            }
            EXPECT_EQ(At(b, r + 4), d.flag);
            EXPECT_EQ(At(b, r + 8), d.status);
            EXPECT_EQ(At(b, r + 24), d.portrait);
            EXPECT_EQ(At(b, r + 28), d.speed);
            EXPECT_EQ(At(b, r + 32), d.clothing);
            EXPECT_EQ(Cell(b, r + 36, 32), Padded(names[i], 32));
            EXPECT_EQ(Cell(b, r + 68, 16), std::string(16, '\0'));
            EXPECT_EQ(At(b, r + 84), 1000);
            EXPECT_EQ(At(b, r + 88), unitTwoLevelOf100);
            EXPECT_EQ(At(b, r + 92), 100);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(At(b, r + 96 + 4 * k), 0) << k;
            // The fields it does not fill keep what they held.
            for (std::size_t off : {0u, 12u, 16u, 20u}) EXPECT_EQ(Cell(b, r + off, 4), Cell(before, r + off, 4)) << off;
            EXPECT_EQ(Cell(b, r + 120, 16), Cell(before, r + 120, 16));
        }
        // Equal next values prove that the table used ten numbers in all, five each for chairs 0
        // and 3.
        EXPECT_EQ(rng.Next(), ref.Next());  // no draw beyond the two simulated chairs

        // Row 2 of the game buffer keeps status, portrait and clothing of every record.
        const std::vector<std::uint8_t>& buf = logic.GameBuffer();
        ASSERT_EQ(buf.size(), static_cast<std::size_t>(kChairs * kChairs * 32));
        for (int row = 0; row < kChairs; ++row) {
            for (int j = 0; j < kChairs; ++j) {
                const std::size_t e = (row * kChairs + j) * 32;
                const std::size_t r = 64 + 136 * j;
                // Skipped chairs are stored as well: for chairs 1 and 2 the entry receives the
                // marker bytes their records still hold.
                const bool stored = row == 2;
                EXPECT_EQ(At(buf, e), stored ? At(b, r + 8) : 0);
                EXPECT_EQ(At(buf, e + 4), stored ? At(b, r + 24) : 0);
                EXPECT_EQ(At(buf, e + 8), stored ? At(b, r + 32) : 0);
                EXPECT_EQ(Cell(buf, e + 12, 20), std::string(20, '\0'));
            }
        }
    }
}

TEST_F(SimulateTest, BufferSizeAndReset) {
    EXPECT_EQ(logic.GetGameBufferSize(0), kChairs * kChairs * 32);
    CGameTableLogic eight{1, 1, 1, 8, 0, 0, 3, &rng, &clock};
    EXPECT_EQ(eight.GetGameBufferSize(0), 8 * 8 * 32);
    EXPECT_TRUE(logic.GameBuffer().empty());  // allocated at first use

    std::vector<std::uint8_t> b = Block();
    std::memset(&b[64], 0, b.size() - 64);
    StoreLe32(&b[64 + 8], 1);
    StoreLe32(&b[64 + 24], 44);
    StoreLe32(&b[64 + 136 + 32], 185);
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, 3), 1);
    // A row has one 32 byte entry per chair, so row 3 begins at 3 x 4 x 32 = 384.
    const std::size_t row3 = 3 * kChairs * 32;
    EXPECT_EQ(At(logic.GameBuffer(), row3), 1);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 32 + 8), 185);

    // Reset keeps the stored rows when given 0. Given 1 it zeroes them but leaves the buffer at
    // its size.
    logic.Reset(0);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    logic.Reset(1);
    ASSERT_EQ(logic.GameBuffer().size(), static_cast<std::size_t>(kChairs * kChairs * 32));
    for (std::uint8_t v : logic.GameBuffer()) ASSERT_EQ(v, 0);

    // A stored row with fewer records clears the entries behind them.
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, 3), 1);
    ASSERT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(CGameTableLogic::SimulatedBlockSize(1)), 1, 3), 1);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 4), 44);
    EXPECT_EQ(At(logic.GameBuffer(), row3 + 32 + 8), 0);
}

TEST_F(SimulateTest, BadBlocksAreRefused) {
    const int full = static_cast<int>(CGameTableLogic::SimulatedBlockSize(kChairs));
    // The size is what the call is told. The real buffer is one record longer, so for the count
    // above the chairs all five records fit and only the chair limit can refuse them. The huge
    // count times 136 would overflow an int.
    struct Case {
        const char* what;
        int size;
        int count;
        bool nullBlock;
    } cases[] = {
        {"one byte short", full - 1, kChairs, false},
        {"no count", 11, kChairs, false},
        {"empty", 0, kChairs, false},
        {"count above the chairs", full + 136, kChairs + 1, false},
        {"negative count", full, -1, false},
        {"huge count", full, 0x7FFFFFFF, false},
        {"no block", full, kChairs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic.lines.clear();
        rng.Seed(3);
        std::vector<std::uint8_t> b = Block();
        b.resize(static_cast<std::size_t>(full) + 136, kMarker);
        StoreLe32(&b[8], static_cast<std::uint32_t>(c.count));
        const std::vector<std::uint8_t> before = b;
        void* data = c.nullBlock ? nullptr : b.data();
        // A refusal leaves no trace but one logged line: the block is unchanged, no buffer is
        // allocated and no number is drawn.
        EXPECT_EQ(logic.SimulatePlayers(data, c.size, 0, 1), 0);
        EXPECT_EQ(logic.lines.size(), 1u);
        EXPECT_EQ(b, before);
        EXPECT_EQ(logic.StoreGameRow(0, data, c.size, c.count, 1), 0);
        EXPECT_EQ(logic.lines.size(), 2u);
        EXPECT_TRUE(logic.GameBuffer().empty());
        EXPECT_EQ(rng.Next(), CTableRandom(3).Next());  // nothing drawn
    }
    // A row outside the chairs.
    std::vector<std::uint8_t> b = Block();
    // The first rows outside the range on both sides. The loop below holds whether the buffer is
    // still empty or has been allocated as zeros.
    for (int row : {-1, kChairs}) {
        logic.lines.clear();
        EXPECT_EQ(logic.StoreGameRow(0, b.data(), static_cast<int>(b.size()), kChairs, row), 0);
        EXPECT_EQ(logic.lines.size(), 1u);
        for (std::uint8_t v : logic.GameBuffer()) ASSERT_EQ(v, 0);
    }
}

TEST_F(SimulateTest, SimulatedResultFromStoredRow) {
    std::vector<std::uint8_t> out(CGameTableLogic::SimulatedBlockSize(kChairs) + 40, 0xCD);
    EXPECT_EQ(logic.BuildSimulatedResult(2, out.data(), static_cast<int>(out.size())), 0);  // no buffer yet
    EXPECT_EQ(out, std::vector<std::uint8_t>(out.size(), 0xCD));

    rng.Seed(99);
    CTableRandom ref(99);
    std::vector<std::uint8_t> b = Block();
    ASSERT_EQ(logic.SimulatePlayers(b.data(), static_cast<int>(b.size()), 0, 1), 1);
    // Moves the reference generator past the 15 numbers SimulatePlayers used, so that it stands
    // where the table's own generator does.
    for (int i = 0; i < 3; ++i) DrawSimulated(ref);  // chairs 0, 2 and 3

    ASSERT_EQ(logic.BuildSimulatedResult(1, out.data(), static_cast<int>(out.size())), 1);
    EXPECT_EQ(At(out, 8), kChairs);
    const char* const names[kChairs] = {"游戏玩家【甲】", "游戏玩家【乙】", "游戏玩家【丙】", "游戏玩家【丁】"};
    for (int i = 0; i < kChairs; ++i) {
        SCOPED_TRACE(i);
        const std::size_t r = 64 + 136 * i;
        EXPECT_EQ(At(out, 12 + 4 * i), 1);
        // Flag and speed are drawn anew, in this order, for each chair. Status, portrait and
        // clothing come from the stored row and use no draw, even for chair 1, whose entry carries
        // marker bytes.
        const int flag = ref.Next() % 100 >= 90 ? 1 : 0;
        const int speed = ref.Next() % 91 + 10;
        EXPECT_EQ(At(out, r + 4), flag);
        EXPECT_EQ(At(out, r + 8), At(b, r + 8));
        EXPECT_EQ(At(out, r + 24), At(b, r + 24));
        EXPECT_EQ(At(out, r + 28), speed);
        EXPECT_EQ(At(out, r + 32), At(b, r + 32));
        EXPECT_EQ(Cell(out, r + 36, 32), Padded(names[i], 32));
        EXPECT_EQ(At(out, r + 84), 1000);
        EXPECT_EQ(At(out, r + 92), 100);
    }
    // The bytes behind the records went to FillTableBlock, which clears them in the base.
    EXPECT_EQ(Cell(out, CGameTableLogic::SimulatedBlockSize(kChairs), 40), std::string(40, '\0'));

    logic.lines.clear();
    // Both refusals, one byte too few and a row past the last chair, log one line each.
    EXPECT_EQ(logic.BuildSimulatedResult(1, out.data(), static_cast<int>(CGameTableLogic::SimulatedBlockSize(kChairs)) - 1), 0);
    EXPECT_EQ(logic.BuildSimulatedResult(kChairs, out.data(), static_cast<int>(out.size())), 0);
    EXPECT_EQ(logic.lines.size(), 2u);
}

}  // namespace
}  // namespace lc
