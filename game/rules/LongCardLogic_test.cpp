/*
 * Builds table positions by hand or through a real start and checks what the table logic makes of
 * them, from the shuffle and the deal to allowed actions, fans, scores and the wire blocks. The
 * fixture hands the logic a seeded generator, a clock that moves when a test moves it, and a log
 * kept in memory, so a run can be repeated exactly. Most tests write hands, melds and the offered
 * tile straight into the table state, set phase and chairs, and then query. Some queries change
 * state: asking for allowed actions moves the peng counters, and filling a round result books
 * silver, so the order of calls matters.
 */
#include "game/rules/LongCardLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/rules/RulesTestUtil.h"
#include "utility/base/Log.h"
#include "utility/base/System.h"

namespace lc {
namespace {

using test::Meld;

// Time stands still until a test changes tick, which counts milliseconds; that lets the time-out
// tests stop exactly on a limit and one millisecond past it.
struct FakeClock : ITableClock {
    std::uint32_t tick = 1000;
    std::uint32_t TickCount() override { return tick; }
    long long Seconds() override { return 1500000000; }
};

// Keeps the written lines in memory, so a test can count what a deal logged.
struct LogLines : ILogWriter {
    std::vector<std::string> lines;
    void WriteLine(const char* text) override { lines.emplace_back(text); }
};

class LogicTest : public testing::Test {
protected:
    CTableRandom rng{3};
    FakeClock clock;
    LogLines log;
    // Declared after the three helpers it points to: members are built in this order and destroyed
    // in reverse, so the logic goes first while generator, clock and log still exist.
    CLongCardLogic logic{&rng, &clock, &log};

    // Replaces the chair's hand by the counts (tile ids made up from the kinds).
    void SetHand(int chair, const std::vector<std::pair<int, int>>& kinds) {
        ChairRecord& r = logic.GetChairRecord(chair);
        // Counts and tile slots describe the same hand twice, so both are wiped before the new one
        // is written; -1 marks an empty slot.
        std::memset(r.handCounts, 0, sizeof r.handCounts);
        for (int& t : r.tiles) t = -1;
        int n = 0;
        for (auto [k, count] : kinds) {
            r.handCounts[k] = count;
            // Copy i of kind k gets the id k + 21 * i, so {2, 2} becomes the ids 2 and 23. With
            // kinds 0 to 20 and at most five copies the ids end at 20 + 84 = 104, the last tile.
            for (int i = 0; i < count; ++i) r.tiles[n++] = k + 21 * i;
        }
        // The seen and unseen tables are left as they were; a test that depends on them has to
        // mark the tiles itself.
        r.tileCount = n;
    }
    // Overwrites the first records and sets the count. Records behind the new count keep their old
    // contents, so the count has to be set together with them.
    void SetMelds(int chair, const std::vector<MeldRecord>& melds) {
        TableState& s = logic.GetTableState();
        int n = 0;
        for (const MeldRecord& m : melds) s.melds[chair][n++] = m;
        s.meldCount[chair] = n;
    }
    // Passing -1 for both values takes the offer off the table.
    void Offer(int tile, int chair) {
        logic.GetTableState().offeredTile = tile;
        logic.GetTableState().offeringChair = chair;
    }
    // Seats users 100, 101 and 102 on chairs 0 to 2 with 1000 silver each. The user is added first
    // because seating refers to it by id, and the move hands its ownership to the logic.
    void SeatAll() {
        for (int c = 0; c < kChairs; ++c) {
            auto u = std::make_unique<CTableUser>();
            u->userId = 100 + c;
            u->silver = 1000;
            logic.AddUser(std::move(u));
            logic.SeatPlayer(c, 100 + c);
        }
    }
    // Starts a game through the base's start check (which deals).
    void Start(int stakeBase = 0, bool stake = false, int baseValue = 2, int stakeFlags = 0x4) {
        // Players and their flags have to be in place before the start check reads them. The flags
        // are set just for games with a stake.
        SeatAll();
        if (stake)
            for (int c = 0; c < kChairs; ++c) logic.FirstFlags(c) = stakeFlags;
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(StartCheck(stakeBase, baseValue), START_OK);
    }
    // Returns the check's code instead of asserting it, so a test can start a second game on the
    // same table. Parameters not set here stay 0, and slots 11 and 12 hold the two ends of the int
    // range.
    int StartCheck(int stakeBase = 0, int baseValue = 2) {
        int p[kGameParams] = {};
        p[0] = stakeBase;
        p[10] = baseValue;
        p[11] = INT_MIN;
        p[12] = INT_MAX;
        p[13] = p[14] = 1000;
        int chair = -1;
        return logic.CheckStart(chair, p);
    }
    // Counts the fans of chair 1 winning on the offered tile (dealer: chair 0).
    RoundResultBlock Fans(const std::vector<std::pair<int, int>>& hand, const std::vector<MeldRecord>& melds, int tile) {
        // A full reset first, because one test calls this for several hands in a row and leftovers
        // of the last case would change the fans.
        logic.Reset(1);
        logic.SetFirstChair(0);
        SetHand(1, hand);
        SetMelds(1, melds);
        Offer(tile, 0);
        RoundResultBlock r;
        std::memset(&r, 0, sizeof r);
        // The winner has to be in the block before the count, since it names the chair whose hand
        // and melds are read; with -1 the count gives no fans.
        r.winner = 1;
        logic.CountFans(r);
        return r;
    }
};

TEST(Shuffle, OrdersByFallingKey) {
    CTableRandom r;
    int ids[5] = {0, 1, 2, 3, 4};
    // Seed 1 gives the keys 41, 3467, 1334, 1500 and 4169 (rand() mod 5000).
    ShuffleTiles(ids, 5, 1u, r);
    // Sorted by falling key: 4169 belongs to id 4, 3467 to id 1, 1500 to id 3, 1334 to id 2 and 41
    // to id 0.
    const int expected[5] = {4, 1, 3, 2, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ids[i], expected[i]);

    int a[kTileCount], b[kTileCount];
    for (int i = 0; i < kTileCount; ++i) a[i] = b[i] = i;
    // Seeding with the same number must give the same order, whatever the generator did before.
    ShuffleTiles(a, kTileCount, 99u, r);
    ShuffleTiles(b, kTileCount, 99u, r);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // There are as many slots as ids, so if every flag ends up set, no id was lost or doubled.
    bool seen[kTileCount] = {};
    for (int id : a) seen[id] = true;
    for (bool s : seen) EXPECT_TRUE(s);
    // An empty range and a null array must simply return; the test passes by getting past these
    // calls.
    ShuffleTiles(b, 0, r);
    ShuffleTiles(nullptr, 5, r);
}

// No reset is called here, so these values show what the constructor leaves: a full wall in id
// order, nothing offered, and five unseen copies of a kind.
TEST_F(LogicTest, ResetState) {
    EXPECT_EQ(logic.GetTableState().wallCount, 105);
    EXPECT_EQ(logic.GetTableState().offeredTile, -1);
    EXPECT_EQ(logic.GetTableState().value2008, -1);
    EXPECT_EQ(logic.GetTableState().melds[1][0].kinds[0], -1);
    EXPECT_EQ(logic.Wall()[104], 104);
    EXPECT_EQ(logic.Unseen(2, 20), 5);
    EXPECT_EQ(logic.GetChairRecord(2).chair, 2);
    EXPECT_EQ(logic.GetChairRecord(2).tiles[0], -1);
    EXPECT_EQ(logic.Avatars()[1], -1);
    EXPECT_EQ(logic.CountFreeChairs(), 0);
    EXPECT_EQ(logic.LastWinner(), -1);
    // Clearing a chair sets its avatar to 0, while the full reset leaves -1; the two must stay
    // distinct.
    logic.ClearChair(1);
    EXPECT_EQ(logic.Avatars()[1], 0);
    EXPECT_EQ(logic.GetTableBlockSize(), 6908);
    EXPECT_EQ(logic.GetGameEndRecordSize(), 1104);
}

TEST_F(LogicTest, RandomDealsKeepEveryTileAndHideHands) {
    int redeals = 0;
    for (int round = 0; round < 60; ++round) {
        // Gives each round its own tick, so the rounds do not repeat one deal.
        clock.tick = 1000 + 7919u * round;
        logic.Reset(0);
        logic.SetFirstChair(round % 3);
        const int first = logic.Deal();
        ASSERT_GE(first, 0);
        ASSERT_LT(first, 3);
        EXPECT_TRUE(logic.GetChairRecord(first).ready);
        // The 1 is the value Need() yields while option bit 0x8 is off; the chair that Deal()
        // returns must hold such a hand.
        EXPECT_TRUE(HasOpeningHand(logic.GetChairRecord(first).handCounts, 1));
        // Three hands of 20 leave 105 - 60 = 45. A redeal that did not put the tiles back first
        // would end lower.
        EXPECT_EQ(logic.GetTableState().wallCount, 45);  // also after a redeal
        EXPECT_EQ(logic.DrawIndex(), 60);
        redeals += logic.DealTries() > 1 ? 1 : 0;
        int count[kTileCount] = {};
        for (int c = 0; c < kChairs; ++c) {
            const ChairRecord& r = logic.GetChairRecord(c);
            ASSERT_EQ(r.tileCount, 20);
            int kinds[kKindCount] = {};
            for (int i = 0; i < 20; ++i) {
                // Tallies by id across the three hands; the undrawn wall from index 60 is added
                // below, and each of the 105 ids must then come out exactly once.
                ++count[r.tiles[i]];
                ++kinds[GetTileKind(r.tiles[i])];
                EXPECT_TRUE(logic.Seen(c, r.tiles[i]));
            }
            for (int k = 0; k < kKindCount; ++k) {
                EXPECT_EQ(kinds[k], r.handCounts[k]);
                // A chair has seen just its own hand after the deal, so of five copies it still
                // misses those it does not hold.
                EXPECT_EQ(logic.Unseen(c, k), 5 - kinds[k]);
            }
        }
        for (int i = 60; i < kTileCount; ++i) ++count[logic.Wall()[i]];
        for (int id = 0; id < kTileCount; ++id) ASSERT_EQ(count[id], 1) << "round " << round;

        std::vector<std::uint8_t> bytes(TableBlock::kWireSize);
        // Viewers -1 and 3 are no chairs, so they must find every hand hidden, as must a chair
        // that asks for the public view.
        for (int viewer : {0, 1, 2, -1, 3}) {
            for (int publicOnly : {0, 1}) {
                ASSERT_EQ(logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), viewer, publicOnly), 6908);
                TableBlock b;
                std::string error;
                ASSERT_TRUE(ReadTableBlock(bytes.data(), bytes.size(), b, &error)) << error;
                for (int c = 0; c < kChairs; ++c) {
                    const ChairRecord& r = b.chairs[c];
                    // The number of tiles stays visible to everybody; the ids, the counts per kind
                    // and the values derived from them are what gets blanked.
                    EXPECT_EQ(r.tileCount, 20);
                    if (c == viewer && !publicOnly) {
                        EXPECT_EQ(std::memcmp(&r, &logic.GetChairRecord(c), sizeof r), 0);
                        continue;
                    }
                    for (int t : r.tiles) ASSERT_EQ(t, -1);
                    for (int k : r.handCounts) ASSERT_EQ(k, 0);
                    EXPECT_EQ(r.ready + r.score + r.groups + r.allowed, 0);
                }
            }
        }
    }
    // Shows that some round did need a second shuffle; without that the checks above would say
    // nothing about redeals.
    EXPECT_GT(redeals, 0);
}

// Both tables have generators seeded with 3 and share one clock that stands still, so walls and
// numbers of tries must agree.
TEST_F(LogicTest, SameClockSameDeal) {
    CTableRandom rng2{3};
    CLongCardLogic other(&rng2, &clock, &log);
    logic.Deal();
    other.Deal();
    EXPECT_EQ(std::memcmp(logic.Wall(), other.Wall(), sizeof(int) * kTileCount), 0);
    EXPECT_EQ(logic.DealTries(), other.DealTries());
}

TEST_F(LogicTest, DealWithNobodyAbleToOpenStops) {
    // With no chair in play none can open, so Deal() runs to its limit of tries and keeps the last
    // shuffle.
    for (int c = 0; c < kChairs; ++c) logic.GetTableState().outOfPlay[c] = 1;
    EXPECT_EQ(logic.Deal(), logic.FirstChair());
    EXPECT_EQ(logic.DealTries(), kMaxDealTries);
    // One line for the whole deal, not one for each failed try.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(logic.GetTableState().wallCount, 45);
    // A dealer outside the chairs deals from chair 0.
    logic.SetFirstChair(7);
    EXPECT_EQ(logic.Deal(), 0);
    logic.SetFirstChair(-1);
    EXPECT_EQ(logic.Deal(), 0);
}

TEST_F(LogicTest, DrawAndSeen) {
    // The wall is still in id order, so the first draw gives tile 0, openly, and the second gives
    // tile 1, hidden. Just the open one reaches the shown list.
    EXPECT_EQ(logic.DrawTile(1, 1), 0);
    EXPECT_EQ(logic.DrawTile(1, 0), 1);
    EXPECT_EQ(logic.Shown(1)[0], 0);
    EXPECT_EQ(logic.Shown(1)[1], -1);
    EXPECT_EQ(logic.Unseen(1, 0), 4);
    // Tile 0 was marked when it was drawn. Marking it again must not lower the count a second
    // time, and ids outside 0 to 104 must change nothing.
    logic.MarkTileSeen(1, 0);
    logic.MarkTileSeen(1, 105);
    logic.MarkTileSeen(1, -1);
    EXPECT_EQ(logic.Unseen(1, 0), 4);
    EXPECT_EQ(logic.Unseen(1, 21), 0);
    EXPECT_EQ(logic.Unseen(1, -1), 0);
    EXPECT_TRUE(logic.Seen(1, 0));
    EXPECT_FALSE(logic.Seen(1, 105));
    EXPECT_FALSE(logic.Seen(1, INT_MIN));
    // Id 21 is the second copy of kind 0. It lowers chair 2's count for that kind from 5 to 4,
    // apart from what chair 1 has seen.
    logic.MarkTileSeen(2, 21);
    EXPECT_EQ(logic.Unseen(2, 0), 4);
    // Drawing for a chair that does not exist is refused, unlike the accessors, which clamp the
    // chair to a real one.
    EXPECT_EQ(logic.DrawTile(3, 0), -1);
    // A full hand takes no tile; a full shown list keeps its first 40 ids.
    std::vector<int> kept(logic.GetChairRecord(2).tiles, logic.GetChairRecord(2).tiles + kHandSlots);
    // A slot is free when it holds -1, so filling them with any id makes the hand full. The
    // refused draw must leave draw index and wall count alone, or a tile would be lost.
    for (int& t : logic.GetChairRecord(2).tiles) t = 7;
    EXPECT_EQ(logic.DrawTile(2, 1), -1);
    EXPECT_EQ(logic.DrawIndex(), 2);
    EXPECT_EQ(logic.GetTableState().wallCount, 103);
    std::copy(kept.begin(), kept.end(), logic.GetChairRecord(2).tiles);
    for (int i = 0; i < kHandSlots; ++i) logic.Shown(2)[i] = 7;
    // The tile is still drawn into the hand; it is just not added to the full shown list.
    EXPECT_EQ(logic.DrawTile(2, 1), 2);
    EXPECT_EQ(logic.Shown(2)[kHandSlots], -1);
    for (int i = 0; i < kHandSlots; ++i) logic.Shown(2)[i] = -1;
    // Deals out the remaining 102 tiles, 34 to each chair. Chair 1 already has two and ends with
    // 36, which still fits the 40 hand slots, so no draw is refused.
    for (int i = 3; i < kTileCount; ++i) logic.DrawTile(i % 3, 0);
    EXPECT_EQ(logic.GetTableState().wallCount, 0);
    EXPECT_EQ(logic.DrawTile(0, 0), -1);  // an empty wall changes nothing
    EXPECT_EQ(logic.GetTableState().wallCount, 0);

    // The public view shows the shown tiles packed from the front.
    std::vector<std::uint8_t> bytes(TableBlock::kWireSize);
    logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), 0, 0);
    TableBlock b;
    ASSERT_TRUE(ReadTableBlock(bytes.data(), bytes.size(), b));
    EXPECT_EQ(b.chairs[1].tiles[0], 0);
    EXPECT_EQ(b.chairs[1].tiles[1], -1);
    // The shown list has one tile, yet the count sent is that of the real hand.
    EXPECT_EQ(b.chairs[1].tileCount, logic.GetChairRecord(1).tileCount);
    EXPECT_GT(b.chairs[1].tileCount, 2);
    // A buffer below the block size gets the result 0.
    EXPECT_EQ(logic.FillTableBlock(bytes.data(), 100, 0, 0), 0);
}

TEST_F(LogicTest, AllowedActionsByPhase) {
    logic.SetCurrentChair(0);
    SetHand(0, {{0, 2}, {6, 1}});
    SetHand(1, {{2, 4}, {6, 1}});
    SetHand(2, {{3, 1}});
    logic.SetStatus(STATUS_RUNNING | STATUS_OPENING);
    // Opening adds 0x2000 to the pass bit 0x10, and just for the current chair. Chair 2 below is
    // current too, but its single tile does not open, so it gets 0.
    EXPECT_EQ(logic.GetAllowedActions(0), 0x2010);
    EXPECT_EQ(logic.GetAllowedActions(1), 0);
    logic.SetCurrentChair(2);
    EXPECT_EQ(logic.GetAllowedActions(2), 0);
    logic.SetStatus(STATUS_RUNNING | STATUS_STEAL);
    logic.SetCurrentChair(1);
    // The four tiles of kind 2 bring the steal bit 0x4000. Chair 0 has no four and is left with
    // 0x1010.
    EXPECT_EQ(logic.GetAllowedActions(1), 0x5010);
    logic.SetCurrentChair(0);
    EXPECT_EQ(logic.GetAllowedActions(0), 0x1010);
    EXPECT_EQ(logic.GetAllowedActions(1), 0);
    logic.SetStatus(STATUS_RUNNING | STATUS_THROW);
    EXPECT_EQ(logic.GetAllowedActions(0), 0x21000);
    EXPECT_EQ(logic.GetAllowedActions(1), 0);
    // A throw that wins: the meld score comes from the table state's value at 1988.
    SetHand(0, {{2, 2}});
    SetMelds(0, {Meld(kMeldPeng, {4, 25, 46}), Meld(kMeldPeng, {6, 27, 48}), Meld(kMeldPeng, {12, 33, 54}),
                 Meld(kMeldPeng, {13, 34, 55}), Meld(kMeldPeng, {15, 36, 57}), Meld(kMeldPeng, {17, 38, 59})});
    Offer(18, 1);
    logic.GetTableState().checkMeldScore[0] = 32;
    logic.SetFirstChair(0);
    EXPECT_EQ(logic.GetAllowedActions(0), 0x21000);  // 1 + 32 is short of the dealer's 34
    logic.SetFirstChair(1);
    // Bit 0x8 is the win. The value 33 has not changed; moving the deal to chair 1 lowers what
    // chair 0 needs below the dealer's 34.
    EXPECT_EQ(logic.GetAllowedActions(0), 0x21008);
    logic.GetTableState().outOfPlay[0] = 1;
    EXPECT_EQ(logic.GetAllowedActions(0), 0);
    // Chair 0 is put back in play before the query, so this 0 comes from the status and not from
    // outOfPlay.
    logic.SetStatus(0x40);
    logic.GetTableState().outOfPlay[0] = 0;
    EXPECT_EQ(logic.GetAllowedActions(0), 0);
}

TEST_F(LogicTest, AnswersToAnOfferedTile) {
    logic.SetStatus(STATUS_RUNNING | STATUS_ANSWER);
    logic.SetCurrentChair(1);
    // Id 23 is the second copy of kind 2, so the answers depend on how many of kind 2 a chair
    // holds.
    Offer(2 + 21, 0);  // a 板凳 from chair 0
    SetHand(0, {{2, 3}, {9, 1}});
    SetHand(1, {{2, 4}});
    SetHand(2, {{5, 5}, {7, 1}});
    EXPECT_EQ(logic.GetAllowedActions(0), 0x1002);  // three of the kind: kill and nothing else
    // Chair 1 is the current chair, yet the tu-huo bit 0x100 comes without the pass bit 0x10:
    // holding four of the offered kind leaves no choice to pass.
    EXPECT_EQ(logic.GetAllowedActions(1), 0x1100);  // four: tu-huo
    EXPECT_EQ(logic.GetAllowedActions(2), 0x1100);  // any five
    // A pair: peng once; the counter moves on every call.
    SetHand(2, {{2, 2}, {9, 1}, {11, 1}});
    // The peng bit 0x1 is given while the chair's counter for this kind is 0. The query itself
    // raises the counter, so the same question asked again no longer offers the peng.
    EXPECT_EQ(logic.GetAllowedActions(2), 0x1001);
    EXPECT_EQ(logic.PengChance(2, 2), 1);
    EXPECT_EQ(logic.GetAllowedActions(2), 0x1000);
    EXPECT_EQ(logic.PengChance(2, 2), 2);
    // Chi for the offering chair and the next chair in play (0 -> 2), not for chair 1.
    SetHand(1, {{2, 1}, {17, 1}, {9, 1}});
    SetHand(2, {{2, 1}, {17, 1}, {9, 1}});
    // Turns run 0, 2, 1, so chair 2 follows the offering chair and gets the chi bit 0x4. Chair 1
    // has the same hand but just the current chair's pass bit.
    EXPECT_EQ(logic.GetAllowedActions(2), 0x1004);
    EXPECT_EQ(logic.GetAllowedActions(1), 0x1010);
    logic.GetTableState().outOfPlay[2] = 1;
    EXPECT_EQ(logic.GetAllowedActions(1), 0x1014);  // now the next chair in play
    logic.GetTableState().outOfPlay[2] = 0;
    // A chair that has declared gets no action at all, even as the current chair with a chi open
    // to it.
    logic.GetChairRecord(1).declared = 1;
    EXPECT_EQ(logic.GetAllowedActions(1), 0);
    logic.GetChairRecord(1).declared = 0;
    // With nothing offered the bits that need a tile drop out; the current chair keeps its pass.
    Offer(-1, -1);
    EXPECT_EQ(logic.GetAllowedActions(1), 0x1010);
    EXPECT_EQ(logic.GetAllowedActions(2), 0x1000);
}

TEST_F(LogicTest, ChairsInPlayAndSteal) {
    // Play goes round by falling chair number, 0 to 2 to 1. Both nonzero values of outOfPlay skip
    // a chair, and -1 means nobody is left or the chair does not exist.
    EXPECT_EQ(logic.NextChairInPlay(0), 2);
    logic.GetTableState().outOfPlay[2] = 2;
    EXPECT_EQ(logic.NextChairInPlay(0), 1);
    logic.GetTableState().outOfPlay[1] = 1;
    logic.GetTableState().outOfPlay[0] = 1;
    EXPECT_EQ(logic.NextChairInPlay(0), -1);
    EXPECT_EQ(logic.NextChairInPlay(5), -1);

    // The dealer is out of play at first, so the steal phase hangs on chair 1 holding four of a
    // kind.
    logic.SetFirstChair(0);
    logic.SetStatus(STATUS_RUNNING | STATUS_OPENING);
    SetHand(1, {{4, 4}});
    logic.GetTableState().outOfPlay[1] = 0;
    EXPECT_EQ(logic.DecideStealPhase(), static_cast<int>(STATUS_RUNNING | STATUS_STEAL));
    // The call before changed the status, so the opening phase is set again for the next case.
    logic.SetStatus(STATUS_RUNNING | STATUS_OPENING);
    SetHand(1, {{4, 3}});
    EXPECT_EQ(logic.DecideStealPhase(), static_cast<int>(STATUS_RUNNING));
    // With the dealer back in play the steal phase comes although nobody holds four of a kind.
    logic.GetTableState().outOfPlay[0] = 0;
    EXPECT_EQ(logic.DecideStealPhase(), static_cast<int>(STATUS_RUNNING | STATUS_STEAL));
}

TEST_F(LogicTest, AllTriples) {
    SetHand(0, {{2, 3}, {5, 4}, {7, 2}});
    // The offered tile 7 turns the pair into a triple, and the four of kind 5 counts as well. Tile
    // 6 would leave a pair and a single, and -1 leaves the pair.
    EXPECT_TRUE(logic.IsAllTriplesWin(0, 7));
    EXPECT_FALSE(logic.IsAllTriplesWin(0, 6));
    EXPECT_FALSE(logic.IsAllTriplesWin(0, -1));
    // A chi is no triple, so one such meld spoils the win whatever the hand holds.
    SetMelds(0, {Meld(kMeldChi, {0, 21, 20})});
    EXPECT_FALSE(logic.IsAllTriplesWin(0, 7));
    EXPECT_FALSE(logic.IsAllTriplesWin(3, 7));
}

TEST(GameRequests, Codes) {
    struct Case { int code; bool want; };
    // The codes stand in neighbouring pairs around four edges: 323/324, 336/337, 338/339 and
    // 356/357 in the last three digits. The gap at 337 and 338 belongs to neither run.
    const Case cases[] = {{19840323, false}, {19840324, true}, {19840336, true}, {19840337, false},
                          {19840338, false}, {19840339, true}, {19840356, true}, {19840357, false}};
    for (const Case& c : cases) EXPECT_EQ(CLongCardLogic::IsGameRequest(c.code), c.want) << c.code;
}

TEST_F(LogicTest, WaitTimesFromSettings) {
    // A file that cannot be opened leaves the default waits in place.
    logic.SetSettingsPath("no-such-settings-file.ini");
    logic.StartDeal();
    EXPECT_EQ(logic.Wait(0), 20);
    EXPECT_EQ(logic.Wait(1), 10);
    EXPECT_EQ(logic.Wait(2), 40);
    EXPECT_EQ(logic.Wait(3), 20);
    const char* path = "rules_test_waits.ini";
    {
        std::ofstream f(path);
        // Also covers section names in another case and blanks around the equals sign; keys 5 and
        // 0 belong to other tables and must be passed over.
        f << "[throwwait]\n-1=15\n[PGCHWAIT]\n-1 = 7\n5=99\n[qipaiwait]\n0=3\n";
    }
    logic.SetSettingsPath(path);
    logic.StartDeal();
    EXPECT_EQ(logic.Wait(0), 15);
    EXPECT_EQ(logic.Wait(1), 7);
    EXPECT_EQ(logic.Wait(2), 40);  // only the key of the table number (-1) counts
    EXPECT_EQ(logic.Status(), static_cast<int>(STATUS_RUNNING | STATUS_OPENING));
    std::remove(path);
    std::vector<std::uint8_t> bytes(TableBlock::kWireSize);
    logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), 0, 0);
    EXPECT_EQ(LoadLe32(&bytes[64]), 15u);
    EXPECT_EQ(LoadLe32(&bytes[68]), 7u);
    EXPECT_EQ(static_cast<int>(LoadLe32(&bytes[56])), logic.GetCurrentChair());
    // Each chair's allowed actions and meld score are set by the deal's start.
    TableBlock b;
    ASSERT_TRUE(ReadTableBlock(bytes.data(), bytes.size(), b));
    EXPECT_EQ(b.chairs[0].allowed, logic.GetChairRecord(0).allowed);
    const int current = logic.GetCurrentChair();
    // The deal hands the first turn to a chair able to open, so the opening bit must be there
    // whatever was dealt.
    EXPECT_EQ(logic.GetChairRecord(current).allowed, 0x2010);
}

TEST_F(LogicTest, TimeOuts) {
    logic.SetStatus(STATUS_RUNNING | STATUS_OPENING);
    clock.tick = 10000;
    // Making a chair current stamps the start of its wait, so the clock has to be set to 10000
    // before this call.
    logic.SetCurrentChair(1);
    clock.tick = 10000 + 40000;
    // Exactly 40 seconds is still in time; the limit must be passed, which the next millisecond
    // does.
    EXPECT_FALSE(logic.IsTimedOut());
    clock.tick += 1;
    EXPECT_TRUE(logic.IsTimedOut());
    EXPECT_FALSE(logic.IsTimedOutWithGrace());
    // The grace adds 30 seconds to the 40 of the opening wait, so the limit here is 70.
    clock.tick = 10000 + 70001;
    EXPECT_TRUE(logic.IsTimedOutWithGrace());
    // Changing the phase does not restart the wait; the time still runs from 10000.
    logic.SetStatus(STATUS_RUNNING | STATUS_STEAL);
    clock.tick = 10000 + 20001;
    EXPECT_TRUE(logic.IsTimedOut());              // the pgch wait without the steal case
    EXPECT_FALSE(logic.IsTimedOutWithGrace());    // steal wait 20 + 30
    logic.SetStatus(STATUS_RUNNING | STATUS_THROW);
    EXPECT_TRUE(logic.IsTimedOut());
    clock.tick = 10000 + 19000;
    EXPECT_FALSE(logic.IsTimedOut());
}

TEST_F(LogicTest, BaseFanThresholds) {
    struct Case { int dealer, handKind, tile, value, baseFan; };
    // Melds worth 52; a red pair adds 2 and a red offered tile 1.
    const Case cases[] = {{0, 2, 17, 52, 2}, {1, 2, 17, 52, 2}, {1, 2, 18, 53, 2}, {1, 3, 17, 54, 3}};
    // The base fan is 1 plus one for each full ten above the least winning value. For chair 0 as
    // dealer, 52 gives (52 - 33) / 10 = 1, so 2. With chair 1 dealing it is measured from 34: 53
    // gives 19 / 10 = 1, still 2, and 54 gives 20 / 10 = 2, so 3. The 53 case tells the two limits
    // apart.
    for (const Case& c : cases) {
        logic.Reset(1);
        logic.SetFirstChair(c.dealer ? 1 : 0);
        SetHand(1, {{c.handKind, 2}});
        SetMelds(1, {Meld(kMeldTuHuo, {7, 28, 49, 70, 91}), Meld(kMeldKill, {20, 41, 62, 83}),
                     Meld(kMeldKill, {16, 37, 58, 79}), Meld(kMeldPeng, {4, 25, 46}), Meld(kMeldPeng, {6, 27, 48}),
                     Meld(kMeldPeng, {12, 33, 54})});
        Offer(c.tile, 0);
        logic.SetLastWinner(1);
        RoundResultBlock r;
        std::memset(&r, 0, sizeof r);
        r.winner = 1;
        logic.CountFans(r);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.baseFan, c.baseFan) << c.value << " dealer " << c.dealer;
        EXPECT_EQ(r.tuHuoFans, 1);
        EXPECT_EQ(r.redFans, 0);
        // The base fan plus one tu-huo fan, so 3 for a base fan of 2.
        EXPECT_EQ(r.totalFans, 1 + 1 + (c.baseFan - 1));
    }
}

TEST_F(LogicTest, RedAndColourFans) {
    logic.SetFirstChair(0);
    // All red: a peng of 人牌 (all-red kind), three 地牌 in the hand, a red pair completed.
    SetHand(1, {{0, 3}, {5, 2}, {20, 1}, {7, 2}});
    SetMelds(1, {Meld(kMeldPeng, {14, 35, 56})});
    // Id 68 is the fourth copy of kind 5; with the pair in the hand it makes three.
    Offer(5 + 21 * 3, 0);
    logic.SetLastWinner(1);
    RoundResultBlock r;
    std::memset(&r, 0, sizeof r);
    r.winner = 1;
    logic.CountFans(r);
    // Red fans: the peng 1, three of 地牌 1, the completed 幺四 pair 1.
    EXPECT_EQ(r.redFans, 3);
    EXPECT_EQ(r.noBlackFan, 1);
    EXPECT_EQ(r.allBlackFan, 0);
    EXPECT_EQ(r.allTriplesFan, 0);
    EXPECT_EQ(r.totalFans, 1 + 3 + 1);

    // The block is cleared so that the 0 below cannot be left over from the count before.
    std::memset(&r, 0, sizeof r);
    r.winner = -1;
    logic.CountFans(r);
    EXPECT_EQ(r.totalFans, 0);
}

TEST_F(LogicTest, FansOfEachKind) {
    const std::vector<MeldRecord> blackPengs = {
        Meld(kMeldPeng, {4, 25, 46}),  Meld(kMeldPeng, {6, 27, 48}),  Meld(kMeldPeng, {12, 33, 54}),
        Meld(kMeldPeng, {13, 34, 55}), Meld(kMeldPeng, {15, 36, 57}), Meld(kMeldPeng, {17, 38, 59})};
    // A red tu-huo is counted as three red fans and not as a tu-huo fan, so tuHuoFans stays 0 and
    // the red sum is 2 + 3 = 5.
    const std::vector<MeldRecord> redKillAndTuHuo = {Meld(kMeldKill, {0, 21, 42, 63}),
                                                     Meld(kMeldTuHuo, {14, 35, 56, 77, 98})};
    // The columns after the tile are the expected fans. The total is the base fan 1 plus the
    // others, so the all-triples hand gives 1 + 2 + 1 = 4.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> hand;
        std::vector<MeldRecord> melds;
        int tile, red, tuHuo, allTriples, noBlack, allBlack, total;
    };
    // None of these hands wins (value 0), so the base fan stays 1.
    const Case cases[] = {
        {"all black", {{2, 2}}, blackPengs, 19, 0, 0, 0, 0, 1, 2},
        {"all triples, four 幺四", {{2, 3}, {5, 4}, {7, 2}}, {}, 7, 2, 0, 1, 0, 0, 4},
        {"red kill 2, red tu-huo 3", {{2, 2}}, redKillAndTuHuo, 19, 5, 0, 0, 0, 0, 6},
        {"three 地牌", {{0, 3}, {2, 2}}, {}, 19, 1, 0, 0, 0, 0, 2},
        {"four 地牌", {{0, 4}, {2, 2}}, {}, 19, 2, 0, 0, 0, 0, 3},
        {"five 地牌", {{0, 5}, {2, 2}}, {}, 19, 0, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const RoundResultBlock r = Fans(c.hand, c.melds, c.tile);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.value, 0);
        EXPECT_EQ(r.baseFan, 1);
        EXPECT_EQ(r.redFans, c.red);
        EXPECT_EQ(r.tuHuoFans, c.tuHuo);
        EXPECT_EQ(r.allTriplesFan, c.allTriples);
        EXPECT_EQ(r.noBlackFan, c.noBlack);
        EXPECT_EQ(r.allBlackFan, c.allBlack);
        EXPECT_EQ(r.totalFans, c.total);
    }
}

TEST_F(LogicTest, AnswerPhaseHu) {
    // Chair 0: a pair of 板凳 and six pengs worth 32 at 1988 (as the throw test); the offered
    // 四六 wins with value 33, enough for a non-dealer, short of the dealer's 34.
    logic.SetStatus(STATUS_RUNNING | STATUS_ANSWER);
    SetHand(0, {{2, 2}});
    SetMelds(0, {Meld(kMeldPeng, {4, 25, 46}), Meld(kMeldPeng, {6, 27, 48}), Meld(kMeldPeng, {12, 33, 54}),
                 Meld(kMeldPeng, {13, 34, 55}), Meld(kMeldPeng, {15, 36, 57}), Meld(kMeldPeng, {17, 38, 59})});
    logic.GetTableState().checkMeldScore[0] = 32;
    // The wanted bits add up from 0x1000 for the phase, 0x8 for the win, 0x10 for the pass and 0x4
    // for the chi.
    struct Case { int dealer, current, offering, want; };
    const Case cases[] = {
        {1, 1, 2, 0x1008},  // hu
        {0, 1, 2, 0x1000},  // the dealer needs 34
        {1, 0, 2, 0x1018},  // the current chair may pass as well
        {1, 1, 0, 0x100C},  // the offering chair may chi
        {1, 2, 1, 0x100C},  // so may the chair after it
    };
    // Chair 0 follows chair 1 in turn order, but chair 1 follows chair 2. That is why an offer
    // from chair 2 gives chair 0 no chi, while one from chair 1 does.
    for (const Case& c : cases) {
        logic.SetFirstChair(c.dealer);
        logic.SetCurrentChair(c.current);
        Offer(18, c.offering);
        EXPECT_EQ(logic.GetAllowedActions(0), c.want) << c.dealer << " " << c.current << " " << c.offering;
    }
}

TEST_F(LogicTest, DealerChoice) {
    rng.Seed(1);  // 41, 18467, 6334: chairs 2, 2, 1
    EXPECT_EQ(logic.ChooseDealer(), 2);
    EXPECT_EQ(logic.ChooseDealer(), 2);
    EXPECT_EQ(logic.ChooseDealer(), 1);
    Start();
    ASSERT_EQ(logic.GameCounter(), 1);
    // Moves the dealer by hand after the first game, so the check below can tell keeping the chair
    // from drawing a new one.
    logic.SetFirstChair(1);
    ASSERT_EQ(StartCheck(), START_OK);  // the second deal keeps the dealer
    EXPECT_EQ(logic.GameCounter(), 2);
    EXPECT_EQ(logic.FirstChair(), 1);
    logic.SetFirstChair(0);
    // Once a game has been counted, the choice returns the present first chair and no longer
    // draws.
    EXPECT_EQ(logic.ChooseDealer(), 0);

    struct Case { int winner, dealer, next; };
    const Case cases[] = {{1, 0, 1}, {0, 2, 0}, {-1, 0, 2}, {-1, 1, 0}, {-1, 2, 1}};
    for (const Case& c : cases) {
        // A winner deals next. Without one the deal passes on by falling chair number, so 0 gives
        // 2, 2 gives 1, and 1 wraps to 0 or, in turn order, 1 is followed by 0.
        logic.SetLastWinner(c.winner);
        logic.SetFirstChair(c.dealer);
        EXPECT_EQ(logic.ChooseNextDealer(), c.next) << c.winner << " " << c.dealer;
    }
}

TEST_F(LogicTest, TableHeadAndTail) {
    std::vector<std::uint8_t> bytes(TableBlock::kWireSize);
    // Reads a signed value at a byte offset of the wire form, so the checks hold the layout itself
    // and not just the matching reader.
    auto at = [&](std::size_t off) { return static_cast<int>(LoadLe32(&bytes[off])); };
    clock.tick = 90000;
    ASSERT_EQ(logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), 0, 0), 6908);
    // Before any start: no deal, no start stamp, avatars -1 after the full reset.
    const int fresh[][2] = {{32, 0}, {36, 0}, {40, 0}, {44, 0}, {48, 0}, {80, -1}, {88, -1}, {92, 0}};
    for (const auto& f : fresh) EXPECT_EQ(at(f[0]), f[1]) << "offset " << f[0];
    EXPECT_EQ(bytes[0], 0);

    clock.tick = 1000;
    Start(5, true, 2, 0x4 | 0x4000);  // silver per unit 5 x 2^3 for holdings of 1000
    logic.SetFirstChair(2);
    logic.SetCurrentChair(1);
    logic.SetStatus(0x401);
    for (int c = 0; c < kChairs; ++c) {
        logic.Avatars()[c] = 7 + c;
        logic.LastSilver()[c] = c - 1;
        logic.TotalSilver()[c] = 10 * c - 5;
        logic.FurtherValues()[c] = 100 + c;
    }
    // The start was stamped at tick 1000, so 61500 ms have passed; offset 92 carries whole
    // seconds, 61.
    clock.tick = 1000 + 61500;
    ASSERT_EQ(logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), 1, 0), 6908);
    char id[32] = {};
    // Copies at most 31 characters into a zeroed buffer, so the end mark is kept; comparing 32
    // bytes then also checks that the rest of the field is zero.
    std::memcpy(id, logic.GameId(), 31);
    ASSERT_EQ(std::strlen(id), 30u);
    EXPECT_EQ(std::memcmp(&bytes[0], id, 32), 0);
    const int head[][2] = {{32, 1},  {36, 40}, {40, 2},  {44, 1},  {48, 1},  {52, 2},  {56, 1},  {60, 0x401},
                           {64, 20}, {68, 10}, {72, 40}, {76, 20}, {80, 7},  {84, 8},  {88, 9},  {92, 61},
                           {96, 0},  {6856, -1}, {6860, 0}, {6864, 1}, {6868, -5}, {6872, 5}, {6876, 15},
                           {6880, 100}, {6884, 101}, {6888, 102}, {6892, 0}};
    for (const auto& h : head) EXPECT_EQ(at(h[0]), h[1]) << "offset " << h[0];

    // The round reset clears the start flags and the silver values.
    logic.ResetRoundState();
    logic.FillTableBlock(bytes.data(), static_cast<int>(bytes.size()), 1, 0);
    for (int off : {32, 36, 40, 44, 48, 92, 6856, 6872, 6888}) EXPECT_EQ(at(off), 0) << "offset " << off;
    // The avatars outlive the round reset; just the values of the round are cleared.
    EXPECT_EQ(at(80), 7);
}

TEST_F(LogicTest, HugeFanCountsAreClamped) {
    Start();
    logic.SetFirstChair(0);
    // More fans than a real hand reaches: seven tu-huo of 地牌 (7 x 3 red fans, meld score
    // 7 x 16 = 112) and an empty hand, so no tile wins with groups 0 + 7 melds.
    const MeldRecord tuHuo = Meld(kMeldTuHuo, {0, 21, 42, 63, 84});
    SetMelds(1, {tuHuo, tuHuo, tuHuo, tuHuo, tuHuo, tuHuo, tuHuo});
    SetHand(1, {});
    Offer(-1, -1);
    logic.SetLastWinner(1);
    // Mode 1 is what lets the last winner count as the winner of this round; in mode 0 the result
    // has none.
    logic.SetGameMode(1);
    RoundResultBlock r;
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.value, 112);
    EXPECT_EQ(r.baseFan, 1 + 7);  // (112 - 33) / 10
    EXPECT_EQ(r.redFans, 21);
    EXPECT_EQ(r.allTriplesFan, 1);
    EXPECT_EQ(r.noBlackFan, 1);
    EXPECT_EQ(r.totalFans, 31);
    // x = 2^30: the winner's 2^31 does not fit.
    EXPECT_EQ(r.end.chairScores[1], INT_MAX);
    // A loser pays 2 to the power of fans - 1, here 2^30. The winner's sum from two losers would
    // be 2^31, one more than an int holds, so it stops at INT_MAX.
    EXPECT_EQ(r.end.chairScores[0], -(1 << 30));
    EXPECT_EQ(r.end.chairScores[2], -(1 << 30));
    // Twice -(2^30) is exactly INT_MIN, so this one still fits, while the winner's points are cut
    // off.
    EXPECT_EQ(r.end.scoreResults[0], INT_MIN);  // x points per unit 2
    EXPECT_EQ(r.end.scoreResults[1], INT_MAX);
    logic.GetTableState().outOfPlay[2] = 2;
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    // The payment of chair 2, 8 to each other chair, is added on top: chair 0 gains 8, chair 2
    // loses 16 more, and the winner stays at the limit.
    EXPECT_EQ(r.end.chairScores[0], -(1 << 30) + 8);
    EXPECT_EQ(r.end.chairScores[1], INT_MAX);
    EXPECT_EQ(r.end.chairScores[2], -(1 << 30) - 16);
}

TEST_F(LogicTest, ScoringAWin) {
    Start();
    ASSERT_EQ(logic.BaseMultiplier(), 2);
    logic.SetFirstChair(0);
    SetHand(1, {{2, 2}});
    SetMelds(1, {Meld(kMeldTuHuo, {7, 28, 49, 70, 91}), Meld(kMeldKill, {20, 41, 62, 83}),
                 Meld(kMeldKill, {16, 37, 58, 79}), Meld(kMeldPeng, {4, 25, 46}), Meld(kMeldPeng, {6, 27, 48}),
                 Meld(kMeldPeng, {12, 33, 54})});
    Offer(17, 0);
    logic.SetLastWinner(1);
    logic.SetGameMode(1);
    RoundResultBlock r;
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.winner, 1);
    EXPECT_EQ(r.totalFans, 3);
    // Three fans make 2^(3 - 1) = 4 from each loser, so the winner gets 8.
    EXPECT_EQ(r.end.chairScores[0], -4);
    EXPECT_EQ(r.end.chairScores[1], 8);
    EXPECT_EQ(r.end.chairScores[2], -4);
    EXPECT_EQ(r.end.scoreResults[1], 16);  // points per unit 2
    EXPECT_EQ(r.end.silverResults[1], 0);  // no silver per unit
    EXPECT_EQ(r.hands[1][0], 2);
    EXPECT_EQ(r.tileCounts[1], 2);

    // A chair in state 2 pays 8 to each other chair as well.
    logic.GetTableState().outOfPlay[2] = 2;
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    // Chair 0 has -4 + 8 = 4, the winner 8 + 8 = 16 and chair 2 -4 - 16 = -20; the three still sum
    // to 0.
    EXPECT_EQ(r.end.chairScores[0], 4);
    EXPECT_EQ(r.end.chairScores[1], 16);
    EXPECT_EQ(r.end.chairScores[2], -20);

    // No winner: only the state-2 payment; a win mode without a winner scores no win.
    logic.SetGameMode(0);
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.winner, -1);
    EXPECT_EQ(r.end.chairScores[1], 8);
    logic.SetGameMode(1);
    logic.SetLastWinner(-1);
    ASSERT_EQ(logic.FillGameResult(r, 0, 0), 1);
    EXPECT_EQ(r.winner, -1);
    EXPECT_EQ(r.end.chairScores[0], 8);
    EXPECT_EQ(r.end.chairScores[2], -16);

    std::vector<std::uint8_t> bytes(RoundResultBlock::kWireSize);
    ASSERT_EQ(logic.FillGameResult(bytes.data(), static_cast<int>(bytes.size()), 0, 0), 1);
    RoundResultBlock back;
    ASSERT_TRUE(ReadRoundResult(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.winner, -1);
    EXPECT_EQ(logic.FillGameResult(bytes.data(), 1103, 0, 0), 0);

    // The base's finish scores the present deal, not the last one filled.
    logic.GetTableState().outOfPlay[2] = 0;
    logic.SetLastWinner(1);
    const LevelNameMap names;
    GameEndRecord end;
    std::memset(&end, 0, sizeof end);
    ASSERT_EQ(logic.FinishGame(end, 0, 0, 1, names), 1);
    EXPECT_EQ(end.chairScores[0], -4);
    EXPECT_EQ(end.chairScores[1], 8);
    // No win and no chair in state 2 leaves nothing to pay.
    logic.SetGameMode(0);
    ASSERT_EQ(logic.FinishGame(end, 0, 0, 1, names), 1);
    for (int c = 0; c < kChairs; ++c) EXPECT_EQ(end.chairScores[c], 0);
}

TEST_F(LogicTest, SilverIsClamped) {
    Start(INT_MAX, true);
    // Raising a stake base of INT_MAX by the holdings cannot fit an int, so the multiplier stays
    // at the limit.
    ASSERT_EQ(logic.StakeMultiplier(), INT_MAX);
    GameEndRecord r;
    std::memset(&r, 0, sizeof r);
    r.chairScores[0] = 16;
    r.chairScores[1] = 4;
    r.chairScores[2] = -20;
    int points[8] = {}, silver[8] = {};
    logic.ConvertScores(r, 0, points, silver);
    // Both products, 16 and -20 times INT_MAX, leave the int range and stop at its two ends. The
    // points use their own factor of 2, so 4 becomes 8.
    EXPECT_EQ(silver[0], INT_MAX);
    EXPECT_EQ(silver[2], INT_MIN);
    EXPECT_EQ(points[1], 8);
}

TEST_F(LogicTest, SilverChangesTravel) {
    Start(5, true);
    ASSERT_EQ(logic.StakeMultiplier(), 40);  // 5 x 2^3 for holdings of 1000
    logic.SetFirstChair(0);
    logic.GetTableState().outOfPlay[2] = 2;
    logic.SetGameMode(0);
    std::vector<std::uint8_t> small(RoundResultBlock::kWireSize - 1);
    // The size has to be checked before the result is worked out, because working it out books
    // silver.
    EXPECT_EQ(logic.FillGameResult(small.data(), static_cast<int>(small.size()), 0, 0), 0);
    EXPECT_EQ(logic.TotalSilver()[2], 0);  // a refused fill books nothing
    RoundResultBlock r;
    logic.FillGameResult(r, 0, 0);
    // The scores 8 and -16 from chair 2's payment, times 40 silver per unit.
    EXPECT_EQ(r.end.silverResults[0], 320);
    EXPECT_EQ(r.end.silverResults[2], -640);
    // Filling again books the same round again: the last change is replaced, the total doubles to
    // -1280.
    logic.FillGameResult(r, 0, 0);
    EXPECT_EQ(logic.LastSilver()[2], -640);
    EXPECT_EQ(logic.TotalSilver()[2], -1280);
    logic.SetSkipFees(true);
    int rest[3], fees[3] = {};
    const int holdings[3] = {100, 100, 100};
    EXPECT_EQ(logic.CalcFees(holdings, rest, 0, fees), 0);

    clock.tick += 125000;  // 125 seconds since the start
    // The fill pattern makes bytes that a call does not write stand out.
    std::vector<std::uint8_t> base(116 * 3, 0xEE);
    // The qualified name calls the base's own version past the override, so both kinds of rows can
    // be compared.
    EXPECT_EQ(logic.CGameTableLogic::FillResultLines(r.end, 0, base.data()), 3);
    std::vector<std::uint8_t> rows(116 * 3, 0xEE);
    EXPECT_EQ(logic.FillPlayerResults(r.end, 0, rows.data()), 3);
    // Both versions must report the 125 seconds alike, with the minutes cut down to 2.
    for (const auto* lines : {&base, &rows}) {
        EXPECT_EQ(LoadLe32(&(*lines)[116 * 2 + 36]), 2u);    // minutes played
        EXPECT_EQ(LoadLe32(&(*lines)[116 * 2 + 40]), 125u);  // seconds played
    }
    EXPECT_EQ(LoadLe32(&rows[116 * 2]), 102u);
    EXPECT_EQ(LoadLe32(&rows[116 * 2 + 4]), 0xEEEEEEEEu);  // int 1 is left alone
    EXPECT_EQ(LoadLe32(&rows[116 * 2 + 12]), 2u);
    EXPECT_EQ(LoadLe32(&rows[116 * 2 + 60]), 1u);           // nobody won
    EXPECT_EQ(static_cast<int>(LoadLe32(&rows[116 * 2 + 68])), -640);
    logic.ResetRoundState();
    EXPECT_EQ(logic.TotalSilver()[2], 0);
}

TEST_F(LogicTest, EvaluationFillsTheChairRecord) {
    SetHand(0, {{0, 5}, {14, 5}, {5, 4}, {20, 4}, {7, 2}});
    for (int k = 0; k < kKindCount; ++k) {
        // Marks the copies of every kind as seen, so no tile can still improve the hand and the
        // values come from what it holds now.
        for (int i = 0; i < 5; ++i) logic.MarkTileSeen(0, k + 21 * i);  // nothing left to come
    }
    EXPECT_EQ(logic.EvaluateHandPotential(0), 1);
    const ChairRecord& r = logic.GetChairRecord(0);
    EXPECT_EQ(r.valueSoFar, 16 + 16 + 12 + 12);
    EXPECT_EQ(r.extra, 4);  // the fives still count as two groups each
    // The two fives and two fours are the four groups; the pair of kind 7 is not one.
    EXPECT_EQ(r.meldGroups, 4);
    EXPECT_EQ(r.melds[2].value, 12);
    EXPECT_EQ(r.unseen[7], 0);
    // A chair out of play is not evaluated and gets 0.
    logic.GetTableState().outOfPlay[0] = 1;
    EXPECT_EQ(logic.EvaluateHandPotential(0), 0);
}

TEST(DailyLog, RulesLinesGoToTheDailyLog) {
    SetLogFolder("");
    InitLog("RulesLogTest", LOG_LINE_END | LOG_TO_FILE);
    LogTime now = ::GetLocalLogTime();
    const std::string path = GetLogFilePath(now);
    // An older file of the same day could already hold the line, so it is removed before the
    // write.
    std::remove(path.c_str());
    DailyLogWriter().WriteLine("rules line 42");
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("rules line 42"), std::string::npos);
    // Closed before the removal, since Windows does not delete a file that is still open this way.
    f.close();
    std::remove(path.c_str());
    TermLog();
}

}  // namespace
}  // namespace lc
