/*
 * Checks the deal-time hand evaluation from its parts up to the whole: record scores, completing a
 * pair, pre-grouping, the two search orders, trimming, then full evaluations with their log lines.
 * Hands and unseen tiles are given as kind and count pairs, and kinds left out count as zero.
 * CHandSearch copies the peng counters when it is built, so each test makes its own searcher with
 * the counters it needs. Besides the records found, several tests check which unseen tiles a call
 * used up, since later groups can only use what is left.
 */
#include "game/rules/HandSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rules/RulesTestUtil.h"

namespace lc {
namespace {

using test::Counts;
using test::Meld;

// Copies each line into a string, so a test can compare the text after the call that wrote it has
// returned.
struct LogLines : ILogWriter {
    std::vector<std::string> lines;
    void WriteLine(const char* text) override { lines.emplace_back(text); }
};

MeldRecord Rec(int type, int k0, int k1 = 0, int k2 = 0, int mark = 0) { return SearchRecord(type, k0, k1, k2, mark); }

void ExpectRecord(const MeldRecord& r, int type, int k0, int k1, int k2, int mark) {
    EXPECT_EQ(r.type, type);
    EXPECT_EQ(r.kinds[0], k0);
    EXPECT_EQ(r.kinds[1], k1);
    EXPECT_EQ(r.kinds[2], k2);
    EXPECT_EQ(r.kinds[3], mark);
}

TEST(HandSearch, ScoreGroups) {
    // A counter above zero lowers a triple's score: kind 14 drops from 8 to 3 and kind 2 from 4 to
    // 0.
    Counts peng{{14, 1}, {2, 1}};
    CHandSearch plain(Counts{}, nullptr), counted(peng, nullptr);
    const MeldRecord red3[] = {Rec(3, 14)}, black3[] = {Rec(3, 2)}, triple[] = {Rec(10, 0, 0, 20), Rec(10, 2, 2, 17)},
                     other[] = {Rec(1, 14), Rec(2, 14)};
    EXPECT_EQ(plain.ScoreGroups(red3, 1), 8);
    EXPECT_EQ(counted.ScoreGroups(red3, 1), 3);
    EXPECT_EQ(plain.ScoreGroups(black3, 1), 4);
    EXPECT_EQ(counted.ScoreGroups(black3, 1), 0);
    EXPECT_EQ(plain.ScoreGroups(triple, 2), 3);
    EXPECT_EQ(plain.ScoreGroups(other, 2), 0);
}

TEST(HandSearch, CanCompleteTriple) {
    struct Case { Counts H, U, peng; int kind; bool want; };
    // The first four cases change one condition at a time: kind 2 must be held twice, have a tile
    // to come and have a zero counter.
    const Case cases[] = {
        {Counts{{2, 2}}, Counts{{2, 1}}, Counts{}, 2, true},
        {Counts{{2, 2}}, Counts{{2, 1}}, Counts{{2, 1}}, 2, false},
        {Counts{{2, 2}}, Counts{}, Counts{}, 2, false},
        {Counts{{2, 1}}, Counts{{2, 1}}, Counts{}, 2, false},
        {Counts{{9, 2}, {10, 1}, {11, 1}}, Counts{{9, 1}, {10, 2}, {11, 2}}, Counts{}, 9, true},
        // Two complementary singles that could still be paired: not worth a triple.
        {Counts{{2, 2}, {17, 1}, {18, 1}}, Counts{{2, 1}, {17, 2}, {18, 1}}, Counts{}, 2, false},
        // A complementary pair with tiles to come is left to the search and not counted.
        {Counts{{2, 2}, {17, 2}, {18, 1}}, Counts{{2, 1}, {17, 1}, {18, 1}}, Counts{}, 2, true},
        // Singles with nothing to come take the kind's own tile still to come, only once.
        {Counts{{2, 2}, {17, 1}, {18, 1}}, Counts{{2, 1}}, Counts{}, 2, true},
        {Counts{{2, 2}, {17, 1}, {18, 1}}, Counts{{2, 2}}, Counts{}, 2, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        CHandSearch s(c.peng, nullptr);
        EXPECT_EQ(s.CanCompleteTriple(c.kind, c.H, c.U), c.want) << "case " << i++;
    }
}

TEST(HandSearch, PreGroupTriples) {
    CHandSearch s(Counts{}, nullptr);
    // The pair of kind 0 takes its one tile to come. The singles 11 and 10 are then completed by
    // another 11, which leaves one of the two unseen.
    Counts H{{0, 2}, {11, 1}, {10, 1}}, U{{0, 1}, {11, 2}};
    MeldRecord R[kSearchRecords] = {};
    s.PreGroupTriples(H, U, R);
    ExpectRecord(R[0], 3, 0, 0, 0, 0);
    ExpectRecord(R[1], 10, 11, 10, 11, 0);
    EXPECT_EQ(CHandSearch::CountRecords(R), 2);
    EXPECT_EQ(H.c[0] + H.c[10] + H.c[11], 0);
    EXPECT_EQ(U.c[0], 0);
    EXPECT_EQ(U.c[11], 1);

    // All three tiles are held here, so the record gets mark -1 and nothing is needed from the
    // empty U2.
    Counts H2{{9, 1}, {10, 1}, {11, 1}}, U2{};
    MeldRecord R2[kSearchRecords] = {};
    s.PreGroupTriples(H2, U2, R2);
    ExpectRecord(R2[0], 10, 11, 10, 9, -1);
    EXPECT_EQ(CHandSearch::CountRecords(R2), 1);
}

TEST(HandSearch, LevelSearchOrders) {
    CHandSearch s(Counts{}, nullptr);
    // The same tiles give different answers by order. Counting groups first uses 18 and 2 to
    // finish both pairs; scoring first spends the 2 on a triple of kind 2, which ScoreGroups
    // values at 4.
    const Counts H{{2, 2}, {17, 2}}, U{{2, 1}, {18, 1}};
    MeldRecord byCount[kLevelRecords], byScore[kLevelRecords];
    s.SearchLevelByCount(4, H, U, byCount);
    s.SearchLevelByScore(4, H, U, byScore);
    ExpectRecord(byCount[0], 10, 2, 2, 18, 0);
    ExpectRecord(byCount[1], 10, 17, 17, 2, 0);
    EXPECT_EQ(byCount[2].type, 0);
    ExpectRecord(byScore[0], 3, 2, 0, 0, 0);
    EXPECT_EQ(byScore[1].type, 0);
    EXPECT_EQ(H.c[2], 2);  // the inputs are searched on copies
}

TEST(HandSearch, RedSwapsAndTrim) {
    CHandSearch s(Counts{}, nullptr);
    MeldRecord R[kSearchRecords] = {};
    R[0] = Rec(10, 14, 14, 6, -1);
    R[1] = Rec(10, 6, 6, 13, -1);
    EXPECT_EQ(s.CountRedSwaps(R, 0), 2);
    ExpectRecord(R[1], 10, 6, 6, 13, -1);  // counted on a copy
    EXPECT_EQ(s.CountRedSwaps(R, 1), 0);

    // Both records hold a black 6 first and a 6 is still to come: they merge into a triple.
    MeldRecord merged[kSearchRecords];
    std::memcpy(merged, R, sizeof merged);
    Counts U{{6, 1}};
    // The merge uses up the unseen 6, and the 4 returned is the score of the new black triple.
    EXPECT_EQ(s.TrimGroups(merged, 1, 2, U), 4);
    ExpectRecord(merged[0], 3, 6, 0, 0, 0);
    EXPECT_EQ(CHandSearch::CountRecords(merged), 1);
    EXPECT_EQ(U.c[6], 0);

    // Without a 6 to come the cheapest record (no red tile) goes.
    Counts none{};
    EXPECT_EQ(s.TrimGroups(R, 1, 2, none), 2);
    ExpectRecord(R[0], 10, 14, 14, 6, -1);
    EXPECT_EQ(R[1].type, 0);

    MeldRecord empty[kSearchRecords] = {};
    // With no records to trim the result is 0, even though the caller claims to have one.
    EXPECT_EQ(s.TrimGroups(empty, 0, 1, none), 0);
}

TEST(HandSearch, EvaluateStrongHand) {
    HandSearchInput in = {};
    // Twenty tiles: two kinds held five times, two held four times and a pair. The four large
    // groups are worth 16 each, so 64 is already past the target of 33.
    const Counts hand{{0, 5}, {14, 5}, {5, 4}, {20, 4}, {7, 2}};
    std::memcpy(in.hand, hand.c, sizeof in.hand);
    for (int k = 0; k < kKindCount; ++k) in.unseen[k] = 5 - hand.c[k];
    CHandSearch s(in.pengChance, nullptr);
    HandPotential out;
    EXPECT_EQ(s.EvaluateHandPotential(in, out), 1);
    EXPECT_EQ(out.target, 33);
    EXPECT_EQ(out.meldGroups, 4);
    EXPECT_EQ(out.valueSoFar, 64);
    EXPECT_EQ(out.groups, 1);
    EXPECT_EQ(out.score, 8);
    EXPECT_EQ(out.extra, 6);
    const int kinds[] = {0, 14, 5, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.melds[i].kinds[0], kinds[i]);
        EXPECT_EQ(out.melds[i].value, 16);
    }
    EXPECT_EQ(out.melds[4].type, 0);
    EXPECT_EQ(out.unseen[7], 3);
}

TEST(HandSearch, EvaluateWithTableMelds) {
    const MeldRecord melds[] = {Meld(kMeldPeng, {14, 35, 56}), Meld(kMeldKill, {0, 21, 42, 63})};
    HandSearchInput in = {};
    in.hand[2] = 2;
    in.hand[17] = 1;
    in.melds = melds;
    in.meldCount = 2;
    in.dealer = true;
    CHandSearch s(in.pengChance, nullptr);
    HandPotential out;
    EXPECT_EQ(s.EvaluateHandPotential(in, out), 0);
    // The dealer needs one more than the 33 of the other chairs. The table melds alone give 20,
    // and the three tiles left in hand cannot make up the rest.
    EXPECT_EQ(out.target, 34);
    EXPECT_EQ(out.meldGroups, 2);
    EXPECT_EQ(out.valueSoFar, 20);
    EXPECT_EQ(out.groups, 1);
    EXPECT_EQ(out.score, 0);
    EXPECT_EQ(out.melds[1].type, kMeldKill);
}

TEST(HandSearch, WorstBuiltHandStaysInBudget) {
    // The costliest hand found by a search over hands and unseen counts.
    const Counts hand{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2},
                      {16, 2}, {18, 1}};
    const int unseen[kKindCount] = {5, 2, 2, 4, 4, 3, 3, 0, 0, 5, 4, 2, 3, 3, 3, 3, 3, 0, 3, 0, 1};
    HandSearchInput in = {};
    std::memcpy(in.hand, hand.c, sizeof in.hand);
    std::memcpy(in.unseen, unseen, sizeof in.unseen);
    LogLines log;
    CHandSearch s(in.pengChance, &log);
    HandPotential out;
    s.EvaluateHandPotential(in, out);
    EXPECT_FALSE(s.BudgetHit());
    EXPECT_GT(s.NodesVisited(), 10000);
    EXPECT_TRUE(log.lines.empty());

    CHandSearch cut(in.pengChance, &log, 5);
    cut.EvaluateHandPotential(in, out);
    EXPECT_TRUE(cut.BudgetHit());
    // The search may run slightly past its budget before it stops, and ten extra nodes are
    // accepted here.
    EXPECT_LE(cut.NodesVisited(), 5 + 10);
    // The full run above logged nothing, so this line comes from the cut search, and it is written
    // once for the whole evaluation. With no melds, the needs printed are still the full 7 groups
    // and 33 points.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "手牌搜索达到节点上限5，needkan=7，needpoint=33。");
}

TEST(HandSearch, FullRecordsAreLogged) {
    LogLines log;
    CHandSearch s(Counts{}, &log);
    Counts H{{0, 2}}, U{{0, 1}};
    MeldRecord R[kSearchRecords];
    // Every slot is taken, so the triple of kind 0 finds no free record.
    for (MeldRecord& r : R) r = Rec(1, 3);
    s.PreGroupTriples(H, U, R);
    ASSERT_EQ(log.lines.size(), 1u);
    // Each digit is the count of one kind, from kind 0 on the left to kind 20 on the right.
    EXPECT_EQ(log.lines[0],
              "拦截到抛出错误。手牌：200000000000000000000，外面：100000000000000000000，needkan=0，needpoint=0。");
    EXPECT_EQ(H.c[0], 2);  // nothing taken for the record that did not fit
}

}  // namespace
}  // namespace lc
