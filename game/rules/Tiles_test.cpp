/*
 * Checks the tile table, grouping, group counting, action tests, meld scores and win values
 * against results worked out by hand. Hands are written as kind and count pairs, while tile
 * arguments are ids, and an id from 0 to 20 equals its kind. Grouping is tested through exact
 * records in ExpectGroups, through tile conservation on random hands and through equality with the
 * plain reference form. The random tests use fixed seeds, so a failing round comes back on the
 * next run.
 */
#include "game/rules/Tiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/rules/RulesTestUtil.h"

namespace lc {
namespace {

using test::Counts;
using test::Group;
using test::Meld;

TEST(Tiles, KindTable) {
    struct Row { int points, red, colour; };
    // A second copy of the table, so a change to a row of kKinds has to be made here as well.
    const Row rows[kKindCount] = {{2, 2, 1}, {3, 1, 0}, {4, 0, 2}, {4, 1, 0},  {5, 0, 2},  {5, 5, 1}, {6, 0, 2},
                                  {6, 4, 0}, {6, 1, 0}, {7, 0, 2}, {7, 4, 0},  {7, 1, 0},  {8, 0, 2}, {8, 0, 2},
                                  {8, 8, 1}, {9, 0, 2}, {9, 4, 0}, {10, 0, 2}, {10, 4, 0}, {11, 0, 2}, {12, 6, 0}};
    std::vector<std::string> names;
    for (int k = 0; k < kKindCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(GetKindPoints(k), rows[k].points);
        EXPECT_EQ(GetKindRedPips(k), rows[k].red);
        EXPECT_EQ(GetKindColour(k), rows[k].colour);
        EXPECT_EQ(std::strlen(GetKindName(k)), 4u);  // two GBK characters
        names.push_back(GetKindName(k));
    }
    // Catches a name entered twice, which the length check would let through.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
    // Spelled as bytes so that the expected value does not depend on how the compiler encodes a
    // literal.
    EXPECT_EQ(std::string(GetKindName(0)), "\xB5\xD8\xC5\xC6");   // 地牌 in GBK
    EXPECT_EQ(std::string(GetKindName(20)), "\xCC\xEC\xC5\xC6");  // 天牌
}

TEST(Tiles, IdsAndOutOfRange) {
    EXPECT_EQ(GetTileKind(104), 20);
    for (int id : {5, 26, 47, 68, 89}) {
        EXPECT_EQ(GetTileKind(id), 5);
        EXPECT_EQ(GetTilePoints(id), 5);
        EXPECT_EQ(GetTileRedPips(id), 5);
    }
    // The -1 from GetTileKind runs on into the kind lookups, which is why bad tiles and bad kinds
    // share their fallbacks.
    for (int bad : {-1, 105, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetTileKind(bad), -1);
        EXPECT_EQ(GetTilePoints(bad), -1);
        EXPECT_EQ(GetTileRedPips(bad), 0);
    }
    for (int bad : {-1, 21, INT_MIN}) {
        EXPECT_EQ(GetKindPoints(bad), -1);
        EXPECT_EQ(GetKindRedPips(bad), 0);
        EXPECT_EQ(GetKindColour(bad), 0);
        EXPECT_STREQ(GetKindName(bad), "");
    }
}

// kinds lists only the filled slots; ExpectGroups expects -1 in the rest.
struct Expected { int type, count, value; std::vector<int> kinds; };

void ExpectGroups(const Counts& hand, const std::vector<Expected>& want) {
    Counts copy = hand;
    MeldRecord records[kKindCount];
    const int n = GroupHandIntoMelds(copy, records);
    // A wrong number ends the helper before want[i] could be read past its end. ASSERT leaves only
    // this function, so the calling test goes on to its next hand.
    ASSERT_EQ(n, static_cast<int>(want.size()));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].type, want[i].type);
        EXPECT_EQ(records[i].count, want[i].count);
        EXPECT_EQ(records[i].value, want[i].value);
        for (int s = 0; s < kRecordSlots; ++s) {
            const int k = s < static_cast<int>(want[i].kinds.size()) ? want[i].kinds[s] : -1;
            EXPECT_EQ(records[i].kinds[s], k);
            EXPECT_EQ(records[i].tiles[s], -1);
        }
    }
    // Grouping consumes its input, so nothing may be left of these hands, and the records past n
    // must still be cleared.
    for (int k = 0; k < kKindCount; ++k) EXPECT_EQ(copy.c[k], 0);
    for (int i = n; i < kKindCount; ++i) EXPECT_EQ(records[i].type, 0);
}

TEST(Grouping, OrderOfGroups) {
    // Fives, fours, threes, pairs, each in kind order; red kinds are worth twice.
    ExpectGroups(Counts{{0, 5}, {2, 2}, {7, 4}, {14, 3}, {1, 2}},
                 {{5, 5, 20, {0, 0, 0, 0, 0}}, {4, 4, 16, {7, 7, 7, 7}}, {3, 3, 12, {14, 14, 14}},
                  {2, 2, 8, {1, 1}}, {2, 2, 4, {2, 2}}});
    // 0 and 20 are both red, giving 1 + 2 = 3. Kind 6 is black, so its pair with 14 gives 2.
    ExpectGroups(Counts{{0, 1}, {6, 1}, {14, 1}, {20, 1}}, {{10, 2, 3, {0, 20}}, {10, 2, 2, {6, 14}}});
    ExpectGroups(Counts{{6, 1}, {7, 1}, {14, 1}}, {{10, 2, 3, {7, 14}}, {1, 1, 0, {6}}});
    // The redder partner wins; a red single of equal points replaces the black member, which is
    // paired again.
    ExpectGroups(Counts{{2, 1}, {17, 1}, {18, 1}}, {{10, 2, 2, {2, 18}}, {1, 1, 0, {17}}});
    // 2 pairs with 18, the red 3 replaces 2, and 2 is then paired again with 17, where both
    // members are black and the value is 1.
    ExpectGroups(Counts{{2, 1}, {3, 1}, {17, 1}, {18, 1}}, {{10, 2, 3, {3, 18}}, {10, 2, 1, {2, 17}}});
    // 9 takes 10, the redder of its two partners, then 11 replaces the black 9 in slot 0. That is
    // why the kinds are not in rising order.
    ExpectGroups(Counts{{9, 1}, {10, 1}, {11, 1}}, {{10, 2, 3, {11, 10}}, {1, 1, 0, {9}}});
}

TEST(Grouping, KeepsEveryTileOfRandomHands) {
    std::mt19937 gen(7);
    for (int round = 0; round < 2000; ++round) {
        Counts hand{};
        // t advances only when a tile is added, so each hand has exactly 20 tiles and at most five
        // of a kind.
        for (int t = 0; t < 20;) {
            const int k = static_cast<int>(gen() % kKindCount);
            if (hand.c[k] < 5) {
                ++hand.c[k];
                ++t;
            }
        }
        Counts copy = hand;
        MeldRecord records[kKindCount];
        const int n = GroupHandIntoMelds(copy, records);
        int back[kKindCount] = {};
        // Reads just count slots of each record, because the unused ones hold -1 and would index
        // before the array.
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < records[i].count; ++s) ++back[records[i].kinds[s]];
        for (int k = 0; k < kKindCount; ++k) ASSERT_EQ(back[k], hand.c[k]) << "round " << round;
    }
}

// The fast grouping gives the reference's records and leaves the same counts, on hands of every
// size (and on counts no hand has).
TEST(Grouping, FastFormEqualsTheReference) {
    std::mt19937 gen(11);
    for (int round = 0; round < 20000; ++round) {
        int hand[kKindCount];
        const unsigned top = round % 10 == 0 ? 8 : 6;  // now and then counts past 5
        for (int& c : hand) {
            const unsigned r = gen() % 16;
            // Of 16 values, 7 give no tile and 5 give a single, so the pairing and swapping of
            // singles gets plenty of work. The other 4 draw a count below top.
            c = r < 7 ? 0 : r < 12 ? 1 : static_cast<int>(gen() % top);
        }
        // Neither form groups a negative count, so both must leave it in place.
        if (round % 50 == 0) hand[gen() % kKindCount] = -1;
        int fastCounts[kKindCount], plainCounts[kKindCount];
        std::copy(hand, hand + kKindCount, fastCounts);
        std::copy(hand, hand + kKindCount, plainCounts);
        MeldRecord fast[kKindCount], plain[kKindCount];
        const int n = GroupHandIntoMelds(fastCounts, fast);
        // This call also fills plain and plainCounts, so the comparisons below have to come after
        // it.
        ASSERT_EQ(n, GroupHandIntoMeldsReference(plainCounts, plain)) << "round " << round;
        // Compares the whole arrays, unused records included. This works bytewise because
        // MeldRecord is 14 int32 with no padding.
        ASSERT_EQ(std::memcmp(fast, plain, sizeof fast), 0) << "round " << round;
        ASSERT_EQ(std::memcmp(fastCounts, plainCounts, sizeof fastCounts), 0) << "round " << round;
    }
}

TEST(Counting, PairGroups) {
    // An added of -1 matches no kind, so no three is split. With 2 added, 2 2 2, 17 and 18 18 give
    // one single and one pair on each side, hence two groups. Without it the 2s drop out and 17
    // has no pair to join.
    struct Case { Counts counts; int level, added, want; };
    const Case cases[] = {
        {Counts{{2, 2}, {3, 2}, {17, 2}}, 4, -1, 2},
        {Counts{{2, 2}, {17, 2}}, 4, -1, -1},
        {Counts{{2, 2}, {17, 1}}, 4, -1, 1},
        {Counts{}, 4, -1, 0},
        // Three pairs each side at level 6 is not matched by the rule (kept as the game has it).
        {Counts{{6, 2}, {7, 2}, {8, 2}, {12, 2}, {13, 2}, {14, 2}}, 6, -1, -1},
        // Three of the added kind count as a single and a pair; three of another are ignored.
        {Counts{{2, 3}, {17, 1}, {18, 2}}, 4, 2, 2},
        {Counts{{2, 3}, {17, 1}, {18, 2}}, 4, -1, -1},
        {Counts{{20, 1}, {0, 2}}, 12, -1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CountPairGroups(c.counts, c.level, c.added), c.want);
    // Kind 2 supplies both the level, 4, and the added kind.
    EXPECT_EQ(CountLevelGroups(Counts{{2, 3}, {17, 1}, {18, 2}}, 2), 2);
    EXPECT_EQ(CountLevelGroups(Counts{}, 21), -1);
}

TEST(Counting, GroupsBesideSevens) {
    // The three sevens pass the check but are not in the result, which counts only 2 2 17.
    EXPECT_EQ(CountGroupsBesideSevens(Counts{{2, 2}, {17, 1}, {9, 2}, {10, 1}}, 2), 1);
    // One seven left over fails the hand, although 2 2 17 would group.
    EXPECT_EQ(CountGroupsBesideSevens(Counts{{2, 2}, {17, 1}, {9, 1}}, 2), -1);
    EXPECT_EQ(CountGroupsBesideSevens(Counts{{9, 3}}, 2), 0);  // three of a seven are not counted
    EXPECT_EQ(CountGroupsBesideSevens(Counts{}, -1), -1);
}

TEST(Counting, WinGroups) {
    const MeldRecord pair9[] = {Group(kGroupPair, {9, 9})};
    EXPECT_EQ(CountWinGroups(9, pair9, 1), 1);   // by the sevens rule, not also as a triple
    EXPECT_EQ(CountWinGroups(10, pair9, 1), 1);
    // Without a tile, two sevens remain, and 2 is not a multiple of 3.
    EXPECT_EQ(CountWinGroups(-1, pair9, 1), -1);
    const MeldRecord pair2[] = {Group(kGroupPair, {2, 2}), Group(kGroupFour, {5, 5, 5, 5})};
    EXPECT_EQ(CountWinGroups(2, pair2, 2), 2);
    EXPECT_EQ(CountWinGroups(17, pair2, 2), 2);
    // Kind 16 has 9 points and would need a pair of 5 points. The four of kind 5 is a finished
    // group and is not broken up for it.
    EXPECT_EQ(CountWinGroups(16, pair2, 2), -1);
    const MeldRecord bad[] = {Group(kGroupSingle, {21}), Group(kGroupComplement, {-1, 40})};
    // Kinds 21, -1 and 40 must be skipped before they index the counts. Nothing is left then, and
    // that is 0 groups, not a failure.
    EXPECT_EQ(CountWinGroups(-1, bad, 2), 0);
}

TEST(Actions, CanChiTile) {
    struct Case { std::vector<MeldRecord> records; int tile, want; };
    const Case cases[] = {
        {{Group(kGroupComplement, {0, 20})}, 20, 1},
        {{Group(kGroupPair, {2, 2})}, 17, 1},
        {{Group(kGroupPair, {17, 17})}, 17, 0},
        {{Group(kGroupSingle, {2}), Group(kGroupSingle, {17})}, 2, 1},
        {{Group(kGroupSingle, {2})}, 2, 0},
        {{Group(kGroupSingle, {10})}, 9, 0},
        {{Group(kGroupSingle, {10}), Group(kGroupSingle, {11})}, 9, 1},
        {{Group(kGroupPair, {9, 9})}, 9, 0},
        {{Group(kGroupPair, {9, 9})}, 10, 1},
        {{Group(kGroupComplement, {0, 20})}, -1, 0},
        {{Group(kGroupComplement, {0, 20})}, 105, 0},
    };
    // The last two cases hold a complement that would accept tile 20, so their 0 comes from the
    // bad tile id alone.
    for (const Case& c : cases) {
        EXPECT_EQ(CanChiTile(c.tile, c.records.data(), static_cast<int>(c.records.size())), c.want) << c.tile;
    }
}

TEST(Actions, ValidTriples) {
    struct Case { int k0, k1, k2, want; };
    // The equal kinds stand in different places because any two of the three may match. 0, 20, 19
    // contains a sum of 14 but no equal kinds. A seven is tried in the first and the last place,
    // as the first kind picks the branch.
    const Case cases[] = {{9, 9, 9, 0},   {9, 9, 10, 1}, {11, 10, 9, 1}, {0, 0, 20, 1}, {0, 20, 19, 0},
                          {2, 2, 18, 1},  {2, 3, 17, 0}, {2, 2, 2, 0},   {0, 0, 9, 0},  {9, 0, 0, 0},
                          {-1, 0, 0, 0},  {0, 0, 21, 0}, {17, 2, 17, 1}};
    for (const Case& c : cases) EXPECT_EQ(IsValidTriple(c.k0, c.k1, c.k2), c.want) << c.k0 << c.k1 << c.k2;
}

TEST(Actions, HandTests) {
    EXPECT_TRUE(HasOpeningHand(Counts{{5, 4}}, 2));  // four of an all-red kind score 4
    EXPECT_TRUE(HasOpeningHand(Counts{{0, 2}}, 1));
    EXPECT_FALSE(HasOpeningHand(Counts{{0, 2}}, 2));
    // A black kind scores only the 1 given for a four.
    EXPECT_TRUE(HasOpeningHand(Counts{{2, 4}}, 1));
    EXPECT_FALSE(HasOpeningHand(Counts{{2, 4}}, 2));
    // Kind 7 has red pips but is not all red, so its pair scores nothing.
    EXPECT_FALSE(HasOpeningHand(Counts{{2, 3}, {7, 2}}, 1));
    // The search goes by kind, so the five of kind 1 comes before the four of kind 3.
    EXPECT_EQ(FindKindOfFour(Counts{{3, 4}, {1, 5}}), 1);
    EXPECT_EQ(FindKindOfFour(Counts{{3, 3}}), -1);

    const MeldRecord five[] = {Group(kGroupFive, {0, 0, 0, 0, 0})};
    EXPECT_TRUE(HasFourOrFiveForTile(7, five, 1));  // any five answers, whatever the tile
    EXPECT_FALSE(HasFourOrFiveForTile(-1, five, 1));
    const MeldRecord four[] = {Group(kGroupFour, {7, 7, 7, 7}), Group(kGroupThree, {8, 8, 8}),
                               Group(kGroupPair, {2, 2})};
    // 28 is the second copy of kind 7, as 29 is of 8 and 23 of 2, so these matches go by kind and
    // not by id.
    EXPECT_TRUE(HasFourOrFiveForTile(28, four, 3));
    EXPECT_FALSE(HasFourOrFiveForTile(8, four, 3));
    EXPECT_TRUE(HasTripleOfTileKind(29, four, 3));
    EXPECT_FALSE(HasTripleOfTileKind(7, four, 3));
    EXPECT_TRUE(HasPairOfTileKind(23, four, 3));
    EXPECT_FALSE(HasPairOfTileKind(INT_MIN, four, 3));
}

TEST(Melds, ScoresAndColours) {
    EXPECT_EQ(GetMeldScore(Meld(kMeldPeng, {14, 35, 56})), 8);
    EXPECT_EQ(GetMeldScore(Meld(kMeldKill, {2, 23, 44, 65})), 6);
    EXPECT_EQ(GetMeldScore(Meld(kMeldTuHuo, {20, 41, 62, 83, 104})), 16);
    // A chi scores one for each red tile, here kinds 0, 0 and 20.
    EXPECT_EQ(GetMeldScore(Meld(kMeldChi, {0, 21, 20})), 3);
    EXPECT_EQ(GetMeldScore(Meld(kMeldChi, {2, 23, 17})), 0);
    EXPECT_EQ(GetMeldScore(Meld(7, {14, 35, 56})), 0);
    // The first tile alone decides the doubling, and -1 is not red, so the red 14 in third place
    // changes nothing.
    EXPECT_EQ(GetMeldScore(Meld(kMeldPeng, {-1, 105, 14})), 4);
    EXPECT_EQ(GetMeldColour(Meld(kMeldPeng, {2, 23, 44})), 1);
    EXPECT_EQ(GetMeldColour(Meld(kMeldChi, {2, 23, 18})), 2);
    EXPECT_EQ(GetMeldColour(Meld(kMeldChi, {0, 21, 20})), 0);
    EXPECT_EQ(GetMeldColour(Group(0, {})), 1);
    // Invalid kinds count neither as red nor as black, which leaves one red kind and the result 0.
    EXPECT_EQ(GetMeldColour(Group(kMeldPeng, {21, -1, 0})), 0);
}

TEST(Value, HandValue) {
    const int none[kKindCount] = {};
    int peng2[kKindCount] = {};
    peng2[2] = 1;
    struct Case { Counts hand; int tile; const int* peng; int want; };
    // Tile 21 is a second copy of kind 0. Its red pair gives 2 and the step to a three adds 6,
    // which makes 8; beside one tile of the kind it adds just 1. In the first case the black pair
    // of 6 adds nothing.
    const Case cases[] = {
        {Counts{{14, 5}, {2, 4}, {0, 2}, {6, 2}}, -1, none, 16 + 6 + 2},
        {Counts{{14, 3}, {2, 3}, {7, 1}}, -1, none, 8 + 4 + 1},
        {Counts{{2, 2}}, 2, none, 4},         // the pair becomes a triple
        {Counts{{2, 2}}, 2, peng2, 0},        // not after a peng chance of that kind
        {Counts{{0, 2}}, 21, none, 2 + 6},
        {Counts{{0, 1}}, 21, none, 1 + 1},
        {Counts{{2, 2}, {9, 1}}, 2, none, 0},  // the rest does not group
        {Counts{{2, 2}}, 105, none, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetHandValue(c.tile, c.hand, c.peng), c.want);
}

TEST(Value, CheckWin) {
    const int none[kKindCount] = {};
    const Counts hand{{2, 2}};  // with a 17 this is one group
    // Kinds 2 and 17 are black and add nothing, so the value is the meld score alone and the next
    // calls hit the limits of 33 and 34 exactly.
    EXPECT_EQ(CheckWin(false, 17, hand, 6, 33, none), 33);
    EXPECT_EQ(CheckWin(true, 17, hand, 6, 33, none), 0);
    EXPECT_EQ(CheckWin(true, 17, hand, 6, 34, none), 34);
    EXPECT_EQ(CheckWin(false, 17, hand, 5, 40, none), 0);   // six groups in all
    EXPECT_EQ(CheckWin(false, 16, hand, 6, 40, none), 0);   // no grouping
    EXPECT_EQ(hand.c[2], 2);                                // the caller's counts are kept
    // A full hand: fives and fours of red kinds and a pair that the tile completes.
    const Counts full{{0, 5}, {14, 5}, {5, 4}, {20, 4}, {7, 2}};
    // Tile 28 is kind 7. Its three, the two fives and the two fours are five groups, and two melds
    // make seven; the value is 64.
    EXPECT_EQ(CheckWin(false, 28, full, 2, 0, none), 16 + 16 + 12 + 12 + 2 + 6);
}

}  // namespace
}  // namespace lc
